/*
 * Builds the results screen of a network game and answers its controls. init must succeed first,
 * since the other methods look up controls that the window file brings. fillresults then makes the
 * rows from the team list; they point at the players and results there instead of copying them, so
 * statistics that closure_statsexchange::apply writes later are reached through the same pointers.
 * Rows of other computers' players start out waiting, and computerleft ends the wait for those
 * whose owner is gone. A row gets the crown as it is made, so setcrown has to come before
 * fillresults.
 */
#include "frontend/closure_mplayerdesktop.h"

#include <memory>
#include <vector>

#include "engine/cns/cns_console.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/net/net_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/closure_gamesummarywin.h"
#include "frontend/closure_playerlistitem.h"
#include "frontend/closure_statsexchange.h"
#include "frontend/state_closure.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"

namespace {

// The comparison ignores case, and a null window matches no name, so oncommand need not test its
// sender.
bool mplayerdesktopnamed(const gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

} // namespace

int closure_mplayerdesktop::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    // Any result but 0 is a failure here; a positive one is turned into -1 so that the caller
    // still sees a negative value.
    if (rc != 0) {
        uti_log(3, "\nclosure_mplayerdesktop::init: %s does not load (%d).", windowfile, rc);
        return rc < 0 ? rc : -1;
    }
    // The order of the names must stay that of closure_playerlistitem::column, because drawcell
    // chooses what to draw by the column's index.
    if (gui_fancylistbox* list = getlist(); list && list->getcolumncount() == 0) {
        const char* const names[4] = {"Place", "Portrait", "Player", "Statistics"};
        for (int i = 0; i < 4; ++i) list->addcolumn(names[i], columnwidths[i]);
    }
    if (vga_manager* vga = getdisplay()) setrect(vga->getscreenrect());
    setmovable(false);
    setframegrab(0);
    m_chat = std::make_unique<chatbox>("IDC_CHAT_LIST", "IDC_CHAT_TEXT");
    m_chat->setroot(this);
    m_chat->setnetwork(m_app.getnetmanager());
    return 0;
}

gui_fancylistbox* closure_mplayerdesktop::getlist() const {
    gui_window* c = getchild("IDC_LIST");
    // The type is compared before the static_cast, so a window of that name but another kind
    // counts as no list at all.
    return c && c->gettype() == GUI_TYPE_FANCYLISTBOX ? static_cast<gui_fancylistbox*>(c) : nullptr;
}

closure_playerlistitem* closure_mplayerdesktop::findrow(const plat::Guid& player) const {
    gui_fancylistbox* list = getlist();
    for (int i = 0; list && i < list->getitemcount(); ++i)
        if (auto* row = dynamic_cast<closure_playerlistitem*>(list->getitem(i)); row && row->getguid() == player)
            return row;
    return nullptr;
}

void closure_mplayerdesktop::computerleft(int id) {
    gui_fancylistbox* list = getlist();
    game_teamlist& teams = m_app.getteamlist();
    for (int i = 0; list && i < list->getitemcount(); ++i) {
        auto* row = dynamic_cast<closure_playerlistitem*>(list->getitem(i));
        // Rows of this computer's players are received from the start, so they are passed over
        // here. If computer 3 owns two players and the statistics of one are in, only the other
        // row changes to "Left the game".
        if (!row || row->isreceived() || !row->getplayer() || teams.getownerid(*row->getplayer()) != id) continue;
        row->setleft(true);
        row->freecache();
        list->setdirty(gui_repaintframes);
    }
}

int closure_mplayerdesktop::fillresults(bool send) {
    gui_fancylistbox* list = getlist();
    if (!list) return 0;
    // The old rows go first, so that a second call does not list the players twice. A pointer that
    // findrow returned earlier must not be used after this.
    list->clear();
    list->layout();
    game_teamlist& teams = m_app.getteamlist();
    std::vector<game_player*> players;
    for (int i = 0; game_player* p = teams.getplayer(i); ++i) players.push_back(p);
    std::vector<bool> listed(players.size(), false);
    net_manager* net = m_app.getnetmanager();
    // A session without players would make every owner look absent, so rows are marked as left
    // only while the session has some.
    const bool insession = net && !net->getplayers().empty();
    auto add = [&](size_t i, int rank) {
        game_player& p = *players[i];
        auto row = std::make_unique<closure_playerlistitem>();
        row->setguid(p.guid);
        const game_team* team = p.grid ? p.grid->getteam() : nullptr;
        row->setteamname(team ? team->name : uti_string());
        row->setplayername(p.name);
        row->setresult(&p.result);
        row->setrank(rank);
        // Another computer's player has no file here: its portrait comes with its statistics.
        row->setfilename(p.remote ? uti_string() : p.playerfile);
        row->loadrecord();
        row->setreceived(!p.remote);
        // A computer already out of the session sends nothing any more.
        row->setleft(p.remote && insession && net->getplayerindex(teams.getownerid(p)) < 0);
        row->setplayer(&p);
        row->setcrown(m_crown);
        list->additem(std::move(row));
        if (list->getitemcount() == 1) list->selectitem(0);
        listed[i] = true;
    };
    const int count = int(players.size());
    // One pass per place keeps equal places in team-list order and steps over gaps. With ranks 2,
    // 1, 1, 0 the second and third players come first with place 1, then the first with place 2;
    // the last fits no place and gets 3 + 1 = 4 below.
    for (int place = 1; place <= count; ++place)
        for (size_t i = 0; i < players.size(); ++i)
            if (!listed[i] && players[i]->result.rank == place) add(i, place);
    // A player whose rank matches no place is still one of the game's.
    for (size_t i = 0; i < players.size(); ++i)
        if (!listed[i]) add(i, list->getitemcount() + 1);
    list->layout();
    if (send) closure_statsexchange::sendlocalresults(teams, net);
    return list->getitemcount();
}

int closure_mplayerdesktop::oncommand(gui_window* sender, int code, int) {
    fsm_statemachine* states = m_app.getstatemachine();
    if (mplayerdesktopnamed(sender, "IDC_TITLESCREEN")) {
        m_app.enterscreen(m_app.gettitlescreen());
    } else if (mplayerdesktopnamed(sender, "IDC_TEAMCONFIG")) {
        if (states && getstate()) getstate()->goteamconfig();
    } else if (mplayerdesktopnamed(sender, "IDC_EXIT")) {
        // Out at once; nothing of the results screen is kept.
        if (cns_console* console = m_app.getconsole()) console->setquitrequested(true);
        m_app.stop(0);
    } else if (mplayerdesktopnamed(sender, "IDC_LIST") && code == GUI_CMD_SELECTEDAGAIN && getstate()) {
        gui_fancylistbox* list = getlist();
        auto* row = list ? dynamic_cast<closure_playerlistitem*>(list->getselecteditem()) : nullptr;
        const game_player* p = row ? row->getplayer() : nullptr;
        closure_gamesummarywin* summary = getstate()->getsummary();
        // A local player's summary may name its player file, and the fourth argument is true only
        // if there is such a file and the game is not unstored. A remote player has no file to
        // name, and its summary opens only once its statistics are in.
        const bool unstored = p && getstate()->isunstored(p);
        if (summary && p && !p->remote)
            summary->setgame(p->name, p->playerfile, &p->result, p->playerfile.getlength() > 0 && !unstored, unstored);
        else if (summary && p && row->isreceived())
            summary->setgame(p->name, uti_string(), row->getresult(), false);
    }
    return 0;
}
