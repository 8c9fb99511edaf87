/*
 * Keeps the teams of a game and answers for them: nested walks over teams, grids and players count
 * them, find one by running index, GUID or rank, and take the grids through waiting, intro, pause
 * and resume. What the application must supply goes through hooks_, which a quiet default keeps
 * from being null. Teams and the menu, summary and chat windows are owned here; the score and
 * statistics windows, desktop and scoreboard are borrowed pointers from setsystemwindows. Owner
 * ids sit in a map by GUID, so getownerid needs no walk.
 */
#include "game/game_teamlist.h"
#include <algorithm>
#include "engine/net/net_manager.h"
#include "engine/uti/uti_log.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_player.h"
#include "game/game_powerupfactory.h"
#include "game/game_scoreboard.h"
#include "game/game_soundslot.h"
#include "game/game_team.h"
#include "gui/gui_manager.h"
#include "gui/gui_window.h"

namespace {

// One default object shared by all lists. Being a static local it is made on first use and
// outlives any list made later, so code here calls hooks_ without a null test.
game_teamlisthooks& nohooks() {
    static game_teamlisthooks hooks;
    return hooks;
}

// Null for a player of another class, so each caller tests the result before it reads a field.
game_player* asplayer(game_gridplayer* p) { return dynamic_cast<game_player*>(p); }

} // namespace

game_teamlist::game_teamlist() : hooks_(&nohooks()) {}

// The windows leave the desktop and go first, while the teams still exist.
game_teamlist::~game_teamlist() {
    destroywindows();
    clear();
}

void game_teamlist::sethooks(game_teamlisthooks* hooks) { hooks_ = hooks ? hooks : &nohooks(); }

void game_teamlist::createwindows() {
    windows_ = hooks_->makewindows();
    // checkgameend returns at once while this is set, so a new game has to clear it.
    gameended_ = 0;
}

void game_teamlist::destroywindows() {
    // A window on the desktop leaves it before it goes.
    gui_manager* gui = game_getengine().gui;
    // Only a window whose parent is the current desktop is removed from it; one that was never
    // shown, or hangs elsewhere, is just deleted below.
    for (gui_window* w : {windows_.menu.get(), windows_.summary.get(), windows_.chat.get()})
        if (w && gui && gui->getdesktop() && w->getparent() == gui->getdesktop()) gui->removewindow(w);
    // Assigning an empty set deletes the windows, and the getters give null from then on. A second
    // call therefore finds nothing to do.
    windows_ = game_gamewindows();
}

// Stores the pointers without owning them, so whoever deletes the windows must pass nulls here.
// CreateSystemWindows gives its score window twice, as a window and as the scoreboard.
void game_teamlist::setsystemwindows(gui_window* score, gui_window* stat, gui_window* desktop, game_scoreboard* board) {
    scorewindow_ = score;
    statwindow_ = stat;
    gamedesktop_ = desktop;
    scoreboard_ = board;
}

// ---- teams ----

game_team* game_teamlist::addteam() {
    try {
        auto team = std::make_unique<game_team>();
        // The team knows its list before it enters the vector, so no team in teams_ lacks its way
        // back to the list.
        team->setlist(this);
        teams_.push_back(std::move(team));
    } catch (...) {
        uti_log(3, "\ngame_teamlist::addteam: caught exception.");
        return nullptr;
    }
    return teams_.back().get();
}

std::unique_ptr<game_team> game_teamlist::removeteam(game_team* team) {
    for (auto it = teams_.begin(); it != teams_.end(); ++it)
        if (it->get() == team) {
            // Ownership is moved out before the erase, which would otherwise delete the team. The
            // walk ends here, so the iterator the erase invalidates is not used again.
            std::unique_ptr<game_team> out = std::move(*it);
            teams_.erase(it);
            // The team now belongs to the caller and may outlive the list, so it must not keep a
            // pointer to it.
            out->setlist(nullptr);
            return out;
        }
    return nullptr;
}

void game_teamlist::clear() {
    teams_.clear();
    // The ids go with the teams, so a GUID that comes back in a later game starts at 0 until
    // setownerid is called for it.
    owners_.clear();
}

game_team* game_teamlist::getteam(int index) const {
    return index >= 0 && index < countteams() ? teams_[static_cast<size_t>(index)].get() : nullptr;
}

// ---- counts and tests ----

int game_teamlist::countplayers() const {
    int n = 0;
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids()) n += static_cast<int>(g->players.size());
    return n;
}

int game_teamlist::countlocalplayers() const {
    int n = 0;
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids()) n += g->countlocalplayers();
    return n;
}

int game_teamlist::countgrids() const {
    int n = 0;
    for (const auto& t : teams_) n += t->countgrids();
    return n;
}

int game_teamlist::countlocalgrids() const {
    int n = 0;
    for (const auto& t : teams_) n += t->countlocalgrids();
    return n;
}

// One flag that is not set, on a team, grid or player, decides the answer. A player that is not a
// game_player counts as not ready, and a list without teams is ready.
bool game_teamlist::allready() const {
    for (const auto& t : teams_) {
        if (!t->ready) return false;
        for (const auto& g : t->getgrids()) {
            if (!g->ready) return false;
            for (const auto& p : g->players) {
                const game_player* player = asplayer(p.get());
                if (!player || !player->ready) return false;
            }
        }
    }
    return true;
}

bool game_teamlist::hasremoteplayers() const {
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids())
            for (const auto& p : g->players)
                if (p->remote) return true;
    return false;
}

bool game_teamlist::isplayerfileused(const uti_string& path) const {
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids())
            for (const auto& p : g->players) {
                const game_player* player = asplayer(p.get());
                if (player && player->playerfile == path) return true;
            }
    return false;
}

// ---- finders ----

game_player* game_teamlist::getplayer(int index) const {
    // The index shrinks by the size of each grid passed. With grids of two and three players,
    // index 3 skips the first grid, becomes 1 and gives the second player of the second grid. A
    // player of another class still takes up an index but gives null.
    if (index < 0) return nullptr;
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids()) {
            const int n = static_cast<int>(g->players.size());
            if (index < n) return asplayer(g->players[static_cast<size_t>(index)].get());
            index -= n;
        }
    return nullptr;
}

game_grid* game_teamlist::getgrid(int index) const {
    if (index < 0) return nullptr;
    for (const auto& t : teams_) {
        // Whole teams are skipped by their number of grids, so what is left of the index is a
        // position within this team.
        if (index < t->countgrids()) return t->getgrid(index);
        index -= t->countgrids();
    }
    return nullptr;
}

game_team* game_teamlist::findteambyguid(const plat::Guid& guid) const {
    for (const auto& t : teams_)
        if (t->guid == guid) return t.get();
    return nullptr;
}

game_grid* game_teamlist::findgridbyguid(const plat::Guid& guid) {
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids())
            if (g->guid == guid) return g.get();
    return nullptr;
}

game_player* game_teamlist::findplayerbyguid(const plat::Guid& guid) {
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids())
            for (const auto& p : g->players) {
                game_player* player = asplayer(p.get());
                if (player && player->guid == guid) return player;
            }
    return nullptr;
}

// rankplayers gives every player a different place, so at most one matches after a recalcranks;
// before that several may share a rank and the first is returned.
game_player* game_teamlist::findplayerbyrank(int rank) const {
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids())
            for (const auto& p : g->players) {
                game_player* player = asplayer(p.get());
                if (player && player->result.rank == rank) return player;
            }
    return nullptr;
}

// One local player is enough to make the grid the local one, even when others on it are remote.
game_grid* game_teamlist::getlocalgrid() const {
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids())
            for (const auto& p : g->players)
                if (!p->remote) return g.get();
    return nullptr;
}

game_player* game_teamlist::getlocalplayer() const {
    game_grid* grid = getlocalgrid();
    // Takes the front player whatever its remote flag says. On a grid shared with another machine
    // this may be a remote player, which is why handon passes on whether the player is local.
    return grid && !grid->players.empty() ? asplayer(grid->players.front().get()) : nullptr;
}

// ---- the flow of a game ----

void game_teamlist::startgrids() {
    if (hooks_->arcade()) return;
    // Only this machine's grids are set to waiting. A remote grid keeps its state, and the check
    // below starts nobody while one is neither waiting nor finished.
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids())
            if (!g->remote) g->setstate(game_gridstate_waiting);
    checkallwaiting();
    gameended_ = 0;
}

void game_teamlist::checkallwaiting() {
    if (hooks_->arcade()) return;
    // A grid whose game has ended before the start (its computer left) holds nobody back. A
    // grid paused by the menu counts as the state it goes back to, and goes back to the intro:
    // the others start without it, and nothing would ask again once the menu closed.
    const auto unpaused = [](const game_grid& g) { return g.state == game_gridstate_paused ? g.savedstate : g.state; };
    // The whole list is checked before any grid changes: starting grids in this loop would leave
    // some in the intro when a later one turned out not to be waiting.
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids())
            if (const int s = unpaused(*g); s != game_gridstate_waiting && s != game_gridstate_finished) return;
    // Example: with one grid waiting, one paused over waiting and one finished, the first enters
    // the intro now, the second will when it resumes, and the third is left alone.
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids()) {
            if (unpaused(*g) != game_gridstate_waiting) continue;
            if (g->state == game_gridstate_paused)
                g->savedstate = game_gridstate_intro;
            else
                g->setstate(game_gridstate_intro);
        }
}

void game_teamlist::pause(bool on) {
    // The sound is played once, by the team of the local grid, and not once for each grid paused
    // below.
    game_grid* local = getlocalgrid();
    // Where the others play on, nothing stops: nothing to announce.
    if (local && local->getteam() && !networkactive())
        local->getteam()->getsounds().play(on ? game_soundslot_paused : game_soundslot_resumed);
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids()) {
            if (on)
                g->pause();
            else
                g->resume();
        }
}

void game_teamlist::closemenu() {
    // Comes before the desktop test, so the game resumes even when there is no desktop to take the
    // menu from.
    pause(false);
    gui_manager* gui = game_getengine().gui;
    gui_window* desktop = gui ? gui->getdesktop() : nullptr;
    if (!desktop) return;
    // The menu only leaves the desktop; windows_ still owns it, so it can be shown again.
    if (windows_.menu && windows_.menu->getparent() == desktop) desktop->removechild(windows_.menu.get());
    desktop->setdirty(3);
}

// Asks the first grid of each team and no other; a team without grids counts as not running.
// checkgameend uses this with false, to let the game-over sequences finish.
bool game_teamlist::anyrunning(bool immediate) const {
    for (const auto& t : teams_) {
        const game_grid* first = t->getgrid(0);
        if (first && first->isrunning(immediate)) return true;
    }
    return false;
}

// ---- the session of the grids ----

int game_teamlist::gametype() { return game_getengine().gametype; }

bool game_teamlist::arcade() { return hooks_->arcade(); }

// A network game played on one computer (local multiplayer) has no session: the manager holds no
// player of this computer, since only an open session creates one.
bool game_teamlist::networkactive() {
    // Needs both the network game type and a local player in the manager. pause relies on it to
    // stay silent while the other machines play on.
    const net_manager* net = getnetwork();
    return gametype() == game_gametype_network && net && net->findfirstlocalplayer();
}

bool game_teamlist::highdetail() { return hooks_->highdetail(); }

// Compares addresses with the one grid getlocalgrid finds, so a second grid played on this
// computer is not the local one here.
bool game_teamlist::islocalgrid(const game_grid& grid) { return getlocalgrid() == &grid; }

// The pointers are borrowed from the teams: they must not be deleted, and they do not outlive a
// clear or the deletion of a removed team.
std::vector<game_grid*> game_teamlist::grids() {
    std::vector<game_grid*> out;
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids()) out.push_back(g.get());
    return out;
}

void game_teamlist::playsound(game_grid& grid, int slot) {
    if (grid.getteam()) grid.getteam()->getsounds().play(slot);
}

std::unique_ptr<game_gridpowerup> game_teamlist::createpowerup(int kind) { return game_powerupfactory(kind); }

void game_teamlist::countpowerup(game_grid&, int kind) {
    // There is no scoreboard until setsystemwindows has been given one; what is used before then
    // goes uncounted.
    if (scoreboard_) scoreboard_->addstat(kind);
}

void game_teamlist::countball(game_grid&, int kind) {
    // Balls and powerups go through the same addstat, so their kinds share one range of numbers.
    if (scoreboard_) scoreboard_->addstat(kind);
}

int game_teamlist::getownerid(const game_grid& grid) {
    // Uses find because the map's index operator would add an entry for every GUID asked about.
    auto it = owners_.find(grid.guid);
    return it == owners_.end() ? 0 : it->second;
}

int game_teamlist::getownerid(const game_player& player) {
    // Grids and players share this one map, each under its own GUID, so a player's id must be set
    // separately from its grid's.
    auto it = owners_.find(player.guid);
    return it == owners_.end() ? 0 : it->second;
}
