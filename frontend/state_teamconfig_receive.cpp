/*
 * Takes messages from the network queue and applies them to the team configuration, or drops them
 * with a logged reason. drain feeds receive, which checks the sender and picks the apply for the
 * type. The apply functions for configuration objects check that the object or its parent exists
 * and that the sender may touch it, then change the tree and refresh the lists. That right rests
 * on the owner held in the object's GUID, compared with the sender, with exceptions for a host
 * that passes on what others have made.
 */
#include <cctype>
#include <memory>
#include <string>
#include "engine/net/net_manager.h"
#include "engine/net/net_message_chat.h"
#include "engine/net/net_message_createplayerorgroup.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/net/net_message_maker.h"
#include "engine/uti/uti_log.h"
#include "frontend/net_message_teamcfg_addgrid.h"
#include "frontend/net_message_teamcfg_addplayer.h"
#include "frontend/net_message_teamcfg_addteam.h"
#include "frontend/net_message_teamcfg_removegrid.h"
#include "frontend/net_message_teamcfg_removeplayer.h"
#include "frontend/net_message_teamcfg_removeteam.h"
#include "frontend/net_message_teamcfg_setready.h"
#include "frontend/net_message_teamcfg_setteamrules.h"
#include "frontend/net_message_teamcfg_startgame.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg_netmessageid.h"
#include "frontend/teamcfg_owner.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_gridpowerup.h"
#include "game/game_teamlist.h"

namespace {

// A skin another computer names is opened here from the game's folder: only the bare file name
// of a skin ("paper.skn"), never a path, an archive member or a name of the title archive.
bool isskinname(const uti_string& name) {
    const std::string s = name.c_str();
    // More than four characters means at least one before the extension: "a.skn" passes, ".skn"
    // does not. Case does not matter to the extension, so "PAPER.SKN" passes as well.
    if (s.size() <= 4 || s[0] == '.') return false;
    // The cast keeps bytes from 0x80 up out of the control character test; as negative chars they
    // would count as below 0x20.
    for (char c : s)
        if (c == '/' || c == '\\' || c == '|' || c == '~' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    std::string ext = s.substr(s.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".skn";
}

} // namespace

// Empties the queue, one message at a time, until it is empty or the game has started. m_draining
// keeps a second drain out while a message is being applied: a message box opened on the way runs
// this state's frames, and a nested drain would apply later messages in the middle of an earlier
// one.
void state_teamconfig::drain() {
    net_manager* net = getnetwork();
    if (!net || m_draining) return;
    m_draining = true;
    // The others' first in-game messages may follow the start in the queue: they stay there.
    while (!m_started) {
        net_message* raw = net->takemessage();
        if (!raw) break;
        std::unique_ptr<net_message> m(raw);
        receive(*m);
    }
    m_draining = false;
}

int state_teamconfig::drop(const net_message& m, const char* why) const {
    uti_log(3, "\nstate_teamconfig::process: dropped %s from player %d: %s.", m.getclassname().c_str(), m.getfrom(),
            why);
    return dropped;
}

// True for the other computers of the session only: id 0, an unknown id and this computer's own
// player all give false.
bool state_teamconfig::issessionplayer(int id) const {
    net_manager* net = getnetwork();
    if (!net || id == 0) return false;
    const int i = net->getplayerindex(id);
    return i >= 0 && !net->getplayers()[static_cast<size_t>(i)].m_local;
}

bool state_teamconfig::isknownguid(const plat::Guid& guid) const {
    return m_teams.findteambyguid(guid) || m_teams.findgridbyguid(guid) || m_teams.findplayerbyguid(guid);
}

// Ownership comes from each object's own GUID, so a grid counts for its maker even inside another
// computer's team. Each comparison adds 0 or 1.
int state_teamconfig::countowned(int owner, int kind) const {
    int n = 0;
    for (int t = 0; t < m_teams.countteams(); ++t) {
        const game_team* team = m_teams.getteam(t);
        if (kind == kind_team) n += teamcfg_ownerof(team->guid) == owner;
        for (const auto& grid : team->getgrids()) {
            if (kind == kind_grid) n += teamcfg_ownerof(grid->guid) == owner;
            for (const auto& p : grid->players)
                if (kind == kind_player) n += teamcfg_ownerof(static_cast<game_player*>(p.get())->guid) == owner;
        }
    }
    return n;
}

// Returns why a new object is refused, or null when it may be made. Say the host is 1: computer 2
// may add objects of owner 2, and 1 may add those of 1 or 2, but 2 may not add one of owner 3. An
// object in this computer's own name is refused even from the host, because issessionplayer is
// false for it.
const char* state_teamconfig::refusenew(const net_message& m, const plat::Guid& guid, int kind) const {
    const int owner = teamcfg_ownerof(guid);
    if (guid.is_zero()) return "a zero GUID";
    if (isknownguid(guid)) return "the GUID is taken";
    // Its own objects, or (from the host, passing the configuration on) another computer's.
    if (owner != m.getfrom() && m.getfrom() != hostid()) return "an object in another computer's name";
    if (!issessionplayer(owner)) return "an object of no other computer of the session";
    if (countowned(owner, kind) >= maxperowner) return "too many objects of one computer";
    return nullptr;
}

const char* state_teamconfig::refusechange(const net_message& m, const plat::Guid& guid) const {
    return teamcfg_ownerof(guid) == m.getfrom() ? nullptr : "the object is not the sender's";
}

int state_teamconfig::receive(const net_message& m) {
    // The session's own reports come from the session; everything else from a computer of it.
    if (auto* c = dynamic_cast<const net_message_createplayerorgroup*>(&m)) return apply(*c);
    if (auto* c = dynamic_cast<const net_message_destroyplayerorgroup*>(&m)) return apply(*c);
    if (auto* c = dynamic_cast<const net_message_chat*>(&m)) return apply(*c);
    // Nothing else the configuration uses (the first in-game messages, late statistics).
    const int id = net_message_maker::getidformessage(&m);
    // The configuration's ids are taken as one unbroken range, so a new configuration message
    // needs an id inside it. Messages outside the range are ignored without a log line.
    if (id < teamcfg_netmessageid_addteam || id > teamcfg_netmessageid_startgame) return applied;
    if (!issessionplayer(m.getfrom())) return drop(m, "the sender is no other computer of the session");
    if (auto* c = dynamic_cast<const net_message_teamcfg_addteam*>(&m)) return apply(*c);
    if (auto* c = dynamic_cast<const net_message_teamcfg_addgrid*>(&m)) return apply(*c);
    if (auto* c = dynamic_cast<const net_message_teamcfg_addplayer*>(&m)) return apply(*c);
    if (auto* c = dynamic_cast<const net_message_teamcfg_removeteam*>(&m)) return apply(*c);
    if (auto* c = dynamic_cast<const net_message_teamcfg_removegrid*>(&m)) return apply(*c);
    if (auto* c = dynamic_cast<const net_message_teamcfg_removeplayer*>(&m)) return apply(*c);
    if (auto* c = dynamic_cast<const net_message_teamcfg_setteamrules*>(&m)) return apply(*c);
    if (auto* c = dynamic_cast<const net_message_teamcfg_setready*>(&m)) return apply(*c);
    // The cast is unchecked and relies on the lines above having taken the other types in the
    // range. A new type needs its own line before this one.
    return apply(static_cast<const net_message_teamcfg_startgame&>(m));
}

int state_teamconfig::apply(const net_message_teamcfg_addteam& m) {
    if (const char* why = refusenew(m, m.team, kind_team)) return drop(m, why);
    // A bad skin name does not drop the team, since the grids and players that follow name it as
    // their parent and would be dropped after it.
    uti_string skin = m.skinfile;
    if (!isskinname(skin)) {
        // The name is not opened; the team keeps its place with the default skin.
        uti_log(3,
                "\nstate_teamconfig::process: the skin of team \"%s\" from player %d is no skin's bare file name; "
                "%s is used.",
                m.name.c_str(), m.getfrom(), game_team::defaultskin);
        skin = game_team::defaultskin;
    }
    logmessage(m);
    addteam(m.name, skin, m.team, true);
    m_screen->refreshlists();
    return applied;
}

int state_teamconfig::apply(const net_message_teamcfg_addgrid& m) {
    game_team* team = m_teams.findteambyguid(m.team);
    if (!team) return drop(m, "no team has the GUID");
    if (const char* why = refusenew(m, m.grid, kind_grid)) return drop(m, why);
    logmessage(m);
    addgrid(team, &m.rules, m.grid, true);
    m_screen->refreshlists();
    return applied;
}

int state_teamconfig::apply(const net_message_teamcfg_addplayer& m) {
    game_grid* grid = m_teams.findgridbyguid(m.grid);
    if (!grid) return drop(m, "no grid has the GUID");
    if (const char* why = refusenew(m, m.player, kind_player)) return drop(m, why);
    if (static_cast<int>(grid->players.size()) >= maxplayerspergrid) return drop(m, "the grid is full");
    // Nobody could remove it here, and the game would not start with it.
    if (m_teams.countplayers() >= maxplayers) return drop(m, "the game has 4 players already");
    logmessage(m);
    addplayer(grid, m.name, uti_string(), m.player, true);
    m_screen->refreshlists();
    return applied;
}

int state_teamconfig::apply(const net_message_teamcfg_removeteam& m) {
    game_team* team = m_teams.findteambyguid(m.team);
    if (!team) return drop(m, "no team has the GUID");
    if (const char* why = refusechange(m, m.team)) return drop(m, why);
    logmessage(m);
    // takeout is called directly because removeteam refuses remote teams and would announce the
    // removal. The log line comes first, while the team's name can still be found.
    takeout(team);
    m_screen->refreshlists();
    return applied;
}

int state_teamconfig::apply(const net_message_teamcfg_removegrid& m) {
    if (!m_teams.findgridbyguid(m.grid)) return drop(m, "no grid has the GUID");
    if (const char* why = refusechange(m, m.grid)) return drop(m, why);
    logmessage(m);
    removegrid(m.grid);
    m_screen->refreshlists();
    return applied;
}

int state_teamconfig::apply(const net_message_teamcfg_removeplayer& m) {
    if (!m_teams.findplayerbyguid(m.player)) return drop(m, "no player has the GUID");
    if (const char* why = refusechange(m, m.player)) return drop(m, why);
    logmessage(m);
    removeplayer(m.player);
    m_screen->refreshlists();
    return applied;
}

int state_teamconfig::apply(const net_message_teamcfg_setteamrules& m) {
    game_team* team = m_teams.findteambyguid(m.team);
    if (!team) return drop(m, "no team has the GUID");
    if (const char* why = refusechange(m, m.team)) return drop(m, why);
    logmessage(m);
    // The right to change rules goes with the team: grids that other computers added to it get the
    // new rules too.
    for (const auto& grid : team->getgrids()) grid->rules.copy(m.rules);
    m_screen->refreshlists();
    return applied;
}

int state_teamconfig::apply(const net_message_teamcfg_setready& m) {
    // Ready flags are set on teams and on grids (a grid's for its players).
    if (!m_teams.findteambyguid(m.object) && !m_teams.findgridbyguid(m.object))
        return drop(m, "no team or grid has the GUID");
    // The host passes on the flags others have set with the configuration; this computer's own
    // are its own.
    const bool passedon = m.isready() && m.getfrom() == hostid() && teamcfg_ownerof(m.object) != getlocalid();
    // With host 1, a ready flag from 1 for a grid of computer 3 is taken on computer 2, although
    // refusechange objects. The same message with the flag off is dropped, as only 3 may take its
    // flag back.
    if (const char* why = refusechange(m, m.object); why && !passedon) return drop(m, why);
    setready(m.object, m.isready());
    m_screen->refreshlists();
    return applied;
}

// Sets the countdown to the host's time. Times from 0 to countdownstart, both included, are
// accepted, and the host itself takes none.
int state_teamconfig::apply(const net_message_teamcfg_startgame& m) {
    if (hosting() || m.getfrom() != hostid()) return drop(m, "the countdown is the host's");
    if (m.msleft < 0 || m.msleft > countdownstart) return drop(m, "a time the countdown cannot have");
    // Someone is not ready here (a change the host had not seen yet when it sent this).
    if (!m_running) return drop(m, "the countdown does not run here");
    m_msleft = m.msleft;
    updatecountdown();
    return applied;
}

// A computer the session knows already is dropped here, so it is not sent the configuration a
// second time. Only the host sends it, which is also the one sender from whom the newcomer accepts
// other computers' objects.
int state_teamconfig::apply(const net_message_createplayerorgroup& m) {
    if (m.isgroup()) return applied;
    net_manager* net = getnetwork();
    if (!net || m.getplayerid() == 0 || net->getplayerindex(m.getplayerid()) >= 0)
        return drop(m, "a player the session has already");
    logmessage(m);
    net_player player;
    player.setfrommessage(m);
    net->addplayer(player);
    if (hosting()) sendconfiguration(player.m_id);
    return applied;
}

int state_teamconfig::apply(const net_message_destroyplayerorgroup& m) {
    if (m.isgroup()) return applied;
    logmessage(m);
    net_manager* net = getnetwork();
    if (net) net->removeplayer(m.getplayerid());
    removeowner(m.getplayerid());
    m_screen->refreshlists();
    return applied;
}

int state_teamconfig::apply(const net_message_chat& m) {
    net_manager* net = getnetwork();
    uti_log(6, "\nstate_teamconfig: chat from %s: %s", net ? net->getplayername(m.getfromplayer()).c_str() : "?",
            m.gettext().c_str());
    m_screen->receivechat(m);
    return applied;
}

// Clears out what a computer that left had made. Each removal may take a grid and a team along and
// shift the indexes, so the search starts again from 0 after it. For an owner with one grid of two
// players, the first pass takes one player, the second takes the other and with it the grid, and
// the third finds nothing and ends the loop.
void state_teamconfig::removeowner(int owner) {
    if (owner == 0 || owner == getlocalid()) return;
    // Players first (a grid that loses its last one goes, and a team its last grid, each
    // announced by its own computer as ever), then grids, then teams with whatever is left.
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; game_player* p = m_teams.getplayer(i); ++i) {
            if (teamcfg_ownerof(p->guid) != owner) continue;
            removeplayer(p->guid);
            again = true;
            break;
        }
    }
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; game_grid* g = m_teams.getgrid(i); ++i) {
            if (teamcfg_ownerof(g->guid) != owner) continue;
            removegrid(g->guid);
            again = true;
            break;
        }
    }
    // Runs from the end, so that taking out team t leaves the indexes still to be visited as they
    // are.
    for (int t = m_teams.countteams() - 1; t >= 0; --t)
        if (game_team* team = m_teams.getteam(t); teamcfg_ownerof(team->guid) == owner) takeout(team);
}
