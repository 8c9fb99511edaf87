/*
 * Runs the results screen after a network game. While it is up, process takes the session's
 * messages from the net manager, passing each first to apply, which updates the desktop and the
 * team list, and then to hold, which stores in m_held those meant for the team configuration. The
 * way out hangs on m_keepteams: goteamconfig sets it, and uninit then hands the held messages back
 * and rebuilds the teams, or else empties the team list. The GUI manager owns the desktop, so
 * m_desktop is a borrowed pointer that must be cleared whenever the desktop goes.
 */
#include "frontend/state_closure.h"

#include <memory>

#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/kjm/kjm_controlset.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_message_chat.h"
#include "engine/net/net_message_createplayerorgroup.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/closure_mplayerdesktop.h"
#include "frontend/closure_playerlistitem.h"
#include "frontend/closure_statsexchange.h"
#include "frontend/game_playerfile.h"
#include "frontend/net_message_closure_stats.h"
#include "frontend/teamcfg_owner.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_rules.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_types.h"

state_closure::state_closure(app_application& app) : m_app(app) {}

state_closure::~state_closure() = default;

void state_closure::fadeout(float level) { m_app.fadeoutstep(level); }

void state_closure::fadein(float level) { m_app.fadeinstep(level); }

void state_closure::init() {
    uti_log(6, "\nstate_closure::init():  Entered...");
    m_keepteams = false;
    m_held.clear();
    spr_setloadcontext("State Closure");
    spr_manager* sprites = m_app.getsprmanager();
    m_crown = sprites ? sprites->loadsprite(crownfile, 0, &fio_globalarchive()) : nullptr;
    auto desktop = std::make_unique<closure_mplayerdesktop>(m_app);
    desktop->init();
    gui_manager* gui = m_app.getguimanager();
    if (gui) {
        if (gui_window* old = gui->getdesktop()) old->removeallchildren();
        gui->setclearscreen(1);
    }
    desktop->setstate(this);
    desktop->setcrown(m_crown);
    desktop->fillresults(true);
    // The raw pointer is taken before the move below, which leaves the unique_ptr null.
    m_desktop = desktop.get();
    if (gui) gui->setdesktop(std::move(desktop));
    m_summary = std::make_unique<closure_gamesummarywin>(m_app);
    m_summary->setup(false);
    m_summary->setstate(this);
    // The game's end kept each local player's result; what it could not keep is said once the
    // screen is up, and its summary still offers the score to the high scores.
    m_notices.clear();
    // m_unstored stays filled after this, since isunstored searches it until uninit clears it.
    for (const app_unstoredgame& g : m_unstored) m_notices.add(closure_gamesummarywin::notstoredtext(g.why));
    if (snd_manager* snd = m_app.getsndmanager()) snd->playmusic(music);
}

void state_closure::uninit() {
    uti_log(6, "\nstate_closure::uninit() called.");
    m_unstored.clear();
    m_notices.clear();
    // The rows point into the team list: they go first.
    m_desktop = nullptr;
    if (gui_manager* gui = m_app.getguimanager()) {
        if (gui_window* desktop = gui->getdesktop()) desktop->removeallchildren();
        gui->setdesktop(nullptr);
    }
    m_summary.reset();
    net_manager* net = m_app.getnetmanager();
    // The held messages go back to the net manager for the configuration to take; on any other way
    // out the clear below deletes them.
    if (m_keepteams && net) net->putback(std::move(m_held));
    m_held.clear();
    if (m_keepteams)
        readyagain();
    else
        m_app.getteamlist().clear();
    m_keepteams = false;
    // The desktop was given this sprite, so it is deleted only after the desktop has been taken
    // down.
    if (m_crown)
        if (spr_manager* sprites = m_app.getsprmanager()) sprites->deletesprite(m_crown);
    m_crown = nullptr;
}

// Unlike uninit, this deletes no sprite and leaves the teams and held messages alone. With m_crown
// null a later uninit skips deletesprite, and with m_desktop null apply ignores what still comes
// in.
void state_closure::toolboxstopping() {
    m_desktop = nullptr;
    m_summary.reset();
    m_crown = nullptr;
}

// The teams are kept only when enterscreen returns true; otherwise a later uninit empties the
// list.
void state_closure::goteamconfig() { m_keepteams = m_app.enterscreen(m_app.getteamconfig()); }

namespace {

// What the next configuration keeps of a team, a grid and a player of the game.
struct keptplayer {
    uti_string name, playerfile;
    plat::Guid guid;
    bool remote;
};
struct keptgrid {
    game_rules rules;
    plat::Guid guid;
    bool remote;
    std::vector<keptplayer> players;
};
struct keptteam {
    uti_string name, skinfile;
    plat::Guid guid;
    bool remote;
    // Held by pointer, so a growing vector moves pointers and not the rules records themselves.
    std::vector<std::unique_ptr<keptgrid>> grids;
};

// Puts one kept player into a fresh grid and registers the owner that teamcfg_ownerof gives for
// its GUID. A remote player is finished after that; a local one is also initialised from its
// player file.
void addplayer(game_teamlist& teams, game_grid& grid, const keptplayer& k) {
    auto* p = static_cast<game_player*>(grid.addplayer(std::make_unique<game_player>()));
    if (!p) return;
    p->attach(&grid);
    p->name = k.name;
    p->playerfile = k.playerfile;
    p->remote = k.remote;
    p->guid = k.guid;
    teams.setownerid(p->guid, teamcfg_ownerof(p->guid));
    if (k.remote) return;
    // A local player comes from its file, with the control set selected there.
    game_playerfile file;
    // A failed load is only logged: the player still joins under its kept name, with the empty
    // control set if the profile has none selected.
    if (file.load(k.playerfile) < 0) uti_log(3, "\nstate_closure: cannot load player file %s.", k.playerfile.c_str());
    const kjm_controlset none;
    const kjm_controlset* selected = file.profile.getselectedcontrolset();
    p->init(&grid, k.playerfile, k.name, selected ? *selected : none);
}

} // namespace

// Works in two passes, because clear takes away the very objects being read: the first copies what
// is worth keeping, the second builds new objects from the copies. A team with two grids of one
// player each becomes one keptteam holding two keptgrids of one keptplayer, and then a new team of
// the same shape.
void state_closure::readyagain() {
    // The next configuration gets fresh teams, grids and players with the same names, skins,
    // rules and GUIDs (so that every computer still knows them): nothing of the game that was
    // played stays in them, and nobody is ready.
    game_teamlist& teams = m_app.getteamlist();
    std::vector<keptteam> kept;
    for (int t = 0; game_team* team = teams.getteam(t); ++t) {
        keptteam& k = kept.emplace_back();
        k.name = team->name, k.skinfile = team->getskinfile(), k.guid = team->guid, k.remote = team->remote;
        for (const auto& grid : team->getgrids()) {
            auto g = std::make_unique<keptgrid>();
            g->rules.copy(grid->rules);
            g->guid = grid->guid, g->remote = grid->remote;
            // A player of another type than game_player is passed over and does not reach the next
            // configuration.
            for (const auto& player : grid->players)
                if (const auto* p = dynamic_cast<const game_player*>(player.get()))
                    g->players.push_back({p->name, p->playerfile, p->guid, p->remote != 0});
            k.grids.push_back(std::move(g));
        }
    }
    teams.clear();
    for (const keptteam& k : kept) {
        game_team* team = teams.addteam();
        if (!team) continue;
        team->name = k.name, team->guid = k.guid, team->remote = k.remote;
        // A remote team may fall back to a default skin, while a local one must load its own.
        if ((k.remote ? team->loadskinordefault(k.skinfile) : team->loadskin(k.skinfile)) < 0) {
            uti_log(3, "\nstate_closure: the skin %s of team \"%s\" does not load; the team is left out.",
                    k.skinfile.c_str(), k.name.c_str());
            // This comes before any grid is added, so no grid, player or owner entry has been made
            // for the team yet.
            teams.removeteam(team);
            continue;
        }
        for (const auto& g : k.grids) {
            game_grid* grid = team->addgrid();
            if (!grid) continue;
            grid->rules.copy(g->rules);
            grid->guid = g->guid;
            grid->attach(team);
            grid->remote = g->remote;
            // The owner is entered under the GUID, so the kept GUID has to be in place first.
            teams.setownerid(grid->guid, teamcfg_ownerof(grid->guid));
            for (const keptplayer& p : g->players) addplayer(teams, *grid, p);
        }
    }
}

// Moves the message into m_held when it returns true; on false the caller still owns it. The
// prefix test covers every message whose class name starts with net_message_teamcfg_, so a new one
// named that way is held without a change here.
bool state_closure::hold(std::unique_ptr<net_message>& message) {
    // The team configuration applies these itself; here they would be lost.
    const bool forteamconfig = dynamic_cast<const net_message_createplayerorgroup*>(message.get()) ||
                               dynamic_cast<const net_message_destroyplayerorgroup*>(message.get()) ||
                               message->getclassname().find("net_message_teamcfg_") == 0;
    if (!forteamconfig) return false;
    // Tested before the push: with 1024 waiting, the 1025th is logged and dropped, and the earlier
    // ones keep their order.
    if (m_held.size() >= heldmost) {
        uti_log(3, "\nstate_closure: too many messages for the team configuration; %s dropped.",
                message->getclassname().c_str());
        return false;
    }
    m_held.push_back(std::move(message));
    return true;
}

// Compares player file names with the list from setunstored; null and remote players get false
// without a search.
bool state_closure::isunstored(const game_player* player) const {
    if (!player || player->remote) return false;
    for (const app_unstoredgame& g : m_unstored)
        if (g.playerfile == player->playerfile) return true;
    return false;
}

int state_closure::process() {
    gui_manager* gui = m_app.getguimanager();
    // The box runs frames of its own, this process among them: the messages are still taken.
    if (gui) m_notices.tellnext("state_closure");
    if (gui) gui->process(1);
    net_manager* net = m_app.getnetmanager();
    if (!net) return 0;
    while (net_message* m = net->takemessage()) {
        // The wrapper deletes the message at the end of each turn unless hold has moved it away.
        std::unique_ptr<net_message> message(m);
        // apply must come first, as hold may leave the pointer null. A computer's departure needs
        // both: it is shown here and kept for the configuration.
        apply(*message);
        hold(message);
    }
    return 0;
}

// Only reads the message, so process can still hold it afterwards, even when there is no desktop
// to show it on.
void state_closure::apply(const net_message& message) {
    if (!m_desktop) return;
    if (const auto* chat = dynamic_cast<const net_message_chat*>(&message)) {
        if (chatbox* box = m_desktop->getchat()) box->receive(*chat);
    } else if (const auto* gone = dynamic_cast<const net_message_destroyplayerorgroup*>(&message)) {
        // Only a player going means that a computer has left; a group going changes nothing here.
        if (gone->isgroup()) return;
        uti_string line;
        line.format("Computer \"%s\" left!", gone->getname().c_str());
        if (chatbox* box = m_desktop->getchat()) box->addtext(line);
        m_desktop->computerleft(gone->getplayerid());
        // When it was the host, what this computer sent last may have gone with it: the ends of
        // its grids, for those still playing, and its statistics.
        game_teamlist& teams = m_app.getteamlist();
        teams.resend();
        closure_statsexchange::sendlocalresults(teams, m_app.getnetmanager());
    } else if (dynamic_cast<const net_message_closure_stats*>(&message)) {
        applystats(message);
    }
}

// The cast relies on apply having checked the type. Statistics for a player without a row are
// ignored before they touch the team list, and any outcome but applied leaves the row as it was.
void state_closure::applystats(const net_message& message) {
    const auto& stats = static_cast<const net_message_closure_stats&>(message);
    closure_playerlistitem* row = m_desktop->findrow(stats.player);
    if (!row) return;
    game_teamlist& teams = m_app.getteamlist();
    uti_string portrait;
    if (closure_statsexchange::apply(teams, stats, &portrait) != closure_statsexchange::applied) return;
    game_player* p = teams.findplayerbyguid(stats.player);
    // The row gets a pointer to the result inside the team list, not a copy, which is why uninit
    // removes the rows before it clears or rebuilds the teams.
    row->setresult(&p->result);
    row->setreceived(true);
    row->loadrecord();
    if (game_playerfile* record = row->getrecord()) {
        // The portrait that came with the statistics must be named before loadportrait runs.
        record->setportraitfile(portrait);
        if (spr_manager* sprites = m_app.getsprmanager()) record->loadportrait(*sprites);
    }
    // What the row cached predates the new result, so it is dropped before the repaint is asked
    // for.
    row->freecache();
    if (gui_fancylistbox* list = m_desktop->getlist()) list->setdirty(gui_repaintframes);
    m_desktop->setdirty(gui_repaintframes);
}

int state_closure::render() { return m_app.commonrender(); }
