/*
 * Turns the state's teams and the player files into two list boxes and shows the buttons that fit
 * the selected row. The rows are copies: a rebuild clears a list, makes new rows from the source
 * and finds the old selection again by file name, or by kind and guid. refreshlists runs both
 * rebuilds and then the buttons, which depend on the tree's selection. The teams themselves stay
 * in the state, and startproblems reads them there, not from the rows.
 */
#include "frontend/teamcfg_desktop.h"

#include <string>

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg_hooks.h"
#include "frontend/teamcfg_playerlistitem.h"
#include "frontend/teamcfg_teamlistitem.h"
#include "frontend/title_desktop.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_types.h"

teamcfg_desktop::teamcfg_desktop(state_teamconfig& state, teamcfg_hooks& hooks)
    : m_state(state), m_hooks(hooks), m_chat("IDC_CHAT_LIST", "IDC_CHAT_TEXT"), m_countdown(state),
      m_newteam(state, *this) {
    // The chat's controls are this desktop's, also before it is the GUI's desktop.
    m_chat.setroot(this);
    m_chat.setnetwork(state.getnetwork());
}

teamcfg_desktop::~teamcfg_desktop() {
    // The embedded windows go before this window's own children list does.
    if (m_countdown.getparent()) m_countdown.getparent()->removechild(&m_countdown);
    // The windows are members, so they die after this body and before the base class; a parent
    // that still listed one would hold a dangling pointer. The window's own parent is asked, since
    // it need not be this desktop.
    if (m_newteam.getparent()) m_newteam.getparent()->removechild(&m_newteam);
    if (m_rules.getparent()) m_rules.getparent()->removechild(&m_rules);
}

int teamcfg_desktop::init() {
    gui_fancywindow::init();
    m_newteam.init();
    m_countdown.init();
    m_rules.init();
    const int rc = loadpack(windowfile);
    if (rc != 0) {
        uti_log(3, "\nteamcfg_desktop::init: %s does not load (%d).", windowfile, rc);
        // Any result but 0 is a failure and leaves here negative: -5 stays -5, 2 becomes -1.
        return rc < 0 ? rc : -1;
    }
    if (vga_manager* vga = getdisplay()) setrect(vga->getscreenrect());
    setmovable(false);
    setframegrab(0);
    return 0;
}

gui_fancylistbox* teamcfg_desktop::getteamlist() const {
    return dynamic_cast<gui_fancylistbox*>(getchild(teamlistname));
}

gui_fancylistbox* teamcfg_desktop::getplayerlist() const {
    return dynamic_cast<gui_fancylistbox*>(getchild(playerlistname));
}

// The list owns the row, so the pointer is good until the list is next cleared. Null stands for no
// list, no selection or a row of another type.
teamcfg_teamlistitem* teamcfg_desktop::getselectedrow() const {
    gui_fancylistbox* list = getteamlist();
    return list ? dynamic_cast<teamcfg_teamlistitem*>(list->getselecteditem()) : nullptr;
}

uti_string teamcfg_desktop::getselectedfile() const {
    gui_fancylistbox* list = getplayerlist();
    auto* row = list ? dynamic_cast<teamcfg_playerlistitem*>(list->getselecteditem()) : nullptr;
    return row ? row->getfilename() : uti_string();
}

void teamcfg_desktop::show(const char* control, bool on) {
    if (gui_window* w = getchild(control)) {
        w->sethidden(!on);
        w->setdirty(gui_repaintframes);
    }
}

void teamcfg_desktop::messagebox(const char* text) { m_hooks.messagebox(text); }

void teamcfg_desktop::showrowbuttons() {
    const teamcfg_teamlistitem* row = getselectedrow();
    // -1 matches no kind, so without a selection all five buttons are hidden. A team row shows
    // remove team and create grid, a grid row remove grid and add player, a player row just remove
    // player.
    const int kind = row ? row->getkind() : -1;
    show("IDC_REMOVETEAM", kind == teamcfg_teamlistitem::kind_team);
    show("IDC_REMOVEGRID", kind == teamcfg_teamlistitem::kind_grid);
    show("IDC_REMOVEPLAYER", kind == teamcfg_teamlistitem::kind_player);
    show("IDC_CREATEGRID", kind == teamcfg_teamlistitem::kind_team);
    show("IDC_ADDPLAYER", kind == teamcfg_teamlistitem::kind_grid);
}

void teamcfg_desktop::fillplayers() {
    gui_fancylistbox* list = getplayerlist();
    if (!list) return;
    // Copied out before clear() destroys the row it comes from.
    const uti_string selected = getselectedfile();
    list->clear();
    list->layout();
    title_fillplayerlist(*list, [] {
        auto row = std::make_unique<teamcfg_playerlistitem>();
        row->setsource(teamcfg_playerlistitem::localsource);
        return row;
    });
    // The player's choice stays through the rebuild.
    for (int i = 0; i < list->getitemcount(); ++i) {
        auto* row = dynamic_cast<teamcfg_playerlistitem*>(list->getitem(i));
        if (row && selected.getlength() > 0 && row->getfilename() == selected) {
            list->selectitem(i);
            break;
        }
    }
    list->layout();
    list->setdirty(gui_repaintframes);
}

void teamcfg_desktop::filltree() {
    gui_fancylistbox* list = getteamlist();
    if (!list) return;
    const teamcfg_teamlistitem* was = getselectedrow();
    // Guid and kind are copied here because clear() destroys the row that was points to; the
    // pointer must not be used after it.
    const plat::Guid selected = was ? was->getguid() : plat::Guid{};
    const int selectedkind = was ? was->getkind() : -1;
    list->clear();
    auto append = [&](teamcfg_teamlistitem::rowkind kind, const plat::Guid& guid, const uti_string& text) {
        auto row = std::make_unique<teamcfg_teamlistitem>(m_state, kind, guid);
        row->setcolumntext(0, text);
        list->additem(std::move(row));
    };
    const game_teamlist& teams = m_state.getteams();
    for (int t = 0; t < teams.countteams(); ++t) {
        const game_team* team = teams.getteam(t);
        append(teamcfg_teamlistitem::kind_team, team->guid, team->name);
        // Numbering starts again in each team: two teams with two grids each show Grid 1, Grid 2,
        // Grid 1, Grid 2.
        int index = 0;
        for (const auto& grid : team->getgrids()) {
            uti_string text;
            text.format("Grid %d", ++index);
            append(teamcfg_teamlistitem::kind_grid, grid->guid, text);
            for (const auto& p : grid->players) {
                // static_cast checks nothing, so the entries in a grid's players have to be
                // game_player objects.
                const auto* player = static_cast<const game_player*>(p.get());
                append(teamcfg_teamlistitem::kind_player, player->guid, player->name);
            }
        }
    }
    // The row the player had chosen stays chosen while it is there.
    for (int i = 0; selectedkind >= 0 && i < list->getitemcount(); ++i) {
        auto* row = dynamic_cast<teamcfg_teamlistitem*>(list->getitem(i));
        if (row && row->getkind() == selectedkind && row->getguid() == selected) {
            list->selectitem(i);
            break;
        }
    }
    list->layout();
    list->setdirty(gui_repaintframes);
}

void teamcfg_desktop::refreshlists() {
    fillplayers();
    filltree();
    // Last, because it reads the selection as filltree left it.
    showrowbuttons();
    setdirty(gui_repaintframes);
}

void teamcfg_desktop::showcountdown(bool on) {
    if (on) {
        // Beside the screen's controls, which keep the input: Ready still stops it.
        gui_manager* gui = gui_manager::get();
        if (gui && gui->opendialog(m_countdown, false, this) == 0) m_countdown.center();
    } else if (m_countdown.getparent() == this) {
        // The parent test lets showcountdown(false) be called when the window is not up. Removal
        // just detaches the member, which can be opened again.
        removechild(&m_countdown);
    }
    setdirty(gui_repaintframes);
}

void teamcfg_desktop::showok() { show("IDC_OK", true); }

// The checks are independent, so several can fail together: with no teams at all, the messages for
// too few players and for no local grid both come back. An empty result means that nothing here
// stands against a start.
std::vector<uti_string> teamcfg_desktop::startproblems() const {
    std::vector<uti_string> problems;
    const game_teamlist& teams = m_state.getteams();
    const int players = teams.countplayers();
    const int localgrids = teams.countlocalgrids();
    if (players < minplayers) problems.emplace_back("You must have at least 2 players to start a multiplayer game.");
    if (players > maxplayers) problems.emplace_back("You cannot have more than 4 players.");
    if (localgrids < 1) problems.emplace_back("You need at least one grid on this computer to play.");
    if (localgrids > maxlocalgrids) problems.emplace_back("You can't have more than 4 grids on this computer.");
    int index = 0;
    for (int t = 0; t < teams.countteams(); ++t)
        for (const auto& grid : teams.getteam(t)->getgrids()) {
            ++index;
            // Other computers' grids are passed over. A grid of this computer needs one local
            // player; players of other computers on it do not count.
            if (grid->remote || grid->countlocalplayers() > 0) continue;
            uti_string text;
            text.format("Grid %d must have at least 1 player on this computer.", index);
            problems.push_back(text);
        }
    return problems;
}
