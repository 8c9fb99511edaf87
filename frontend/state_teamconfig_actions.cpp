/*
 * Edits the tree of teams, grids and players in m_teams and tells the other computers about it. An
 * edit made here changes the tree and announces a message. The message handlers add with remote
 * true, which changes the tree without announcing the new object, so that nothing echoes round the
 * session. Removal works upwards: a grid that loses its last player goes, and so does a team that
 * loses its last grid. The tree can also be replayed as messages to one computer.
 */
#include <memory>
#include "engine/kjm/kjm_controlset.h"
#include "engine/uti/uti_log.h"
#include "frontend/game_playerfile.h"
#include "frontend/net_message_teamcfg_addgrid.h"
#include "frontend/net_message_teamcfg_addplayer.h"
#include "frontend/net_message_teamcfg_addteam.h"
#include "frontend/net_message_teamcfg_removegrid.h"
#include "frontend/net_message_teamcfg_removeplayer.h"
#include "frontend/net_message_teamcfg_removeteam.h"
#include "frontend/net_message_teamcfg_setready.h"
#include "frontend/net_message_teamcfg_setteamrules.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg_owner.h"
#include "frontend/teamcfg_payloadreader.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_gridpowerup.h"
#include "game/game_teamlist.h"

namespace {

// The GUID an object takes: the one given, or a fresh one in this computer's name.
plat::Guid takeguid(const plat::Guid& given, int localid) {
    // A zero GUID asks for a new one. Remote adds pass the GUID of the message, which refusenew
    // has found not to be zero, so both computers know the object by the same GUID.
    return given.is_zero() ? teamcfg_makeguid(localid) : given;
}

// A name as the other computers take it.
uti_string boundedname(const uti_string& name) {
    return name.getlength() > teamcfg_payloadreader::maxtext ? name.left(teamcfg_payloadreader::maxtext) : name;
}

} // namespace

// Returns null when this computer has its full number of teams, the list gives no team, or the
// skin does not load. The team is in the list before its skin is loaded, so a failure has to take
// it out again.
game_team* state_teamconfig::addteam(const uti_string& name, const uti_string& skinfile, const plat::Guid& guid,
                                     bool remote) {
    if (!remote && !maymake(kind_team)) return nullptr;
    game_team* team = m_teams.addteam();
    if (!team) return nullptr;
    team->name = boundedname(name);
    team->remote = remote;
    team->guid = takeguid(guid, getlocalid());
    // Another computer's team keeps its place here even when its skin is not on this computer.
    const int loaded = remote ? team->loadskinordefault(skinfile) : team->loadskin(skinfile);
    if (loaded < 0) {
        // Out before the box, whose frames run this state again.
        takeout(team);
        m_hooks->messagebox("Error: can't load skin for this team.");
        return nullptr;
    }
    if (!remote) {
        // The message is filled from the team rather than from the arguments, since the name may
        // have been cut and the GUID made here.
        net_message_teamcfg_addteam m;
        m.team = team->guid;
        m.name = team->name;
        m.skinfile = team->getskinfile();
        announce(m);
    }
    checkstillready();
    return team;
}

game_grid* state_teamconfig::addgrid(game_team* team, const game_rules* rules, const plat::Guid& guid, bool remote) {
    if (!team || !rules || (!remote && !maymake(kind_grid))) return nullptr;
    game_grid* grid = team->addgrid();
    if (!grid) return nullptr;
    grid->rules.copy(*rules);
    grid->guid = takeguid(guid, getlocalid());
    grid->attach(team);
    grid->remote = remote;
    // The owner is read from the GUID, not taken from the sender: a grid of computer 3 that the
    // host passes on still belongs to 3.
    m_teams.setownerid(grid->guid, teamcfg_ownerof(grid->guid));
    if (!remote) {
        net_message_teamcfg_addgrid m;
        m.grid = grid->guid;
        m.team = team->guid;
        m.rules.copy(grid->rules);
        announce(m);
    }
    checkstillready();
    return grid;
}

// A remote player is a name and a GUID in a grid; no player file is read for it. A local one also
// gets its controls, and is announced after init so that the message has its final name. The two
// player limits are checked here for local adds, and in apply for remote ones.
game_player* state_teamconfig::addplayer(game_grid* grid, const uti_string& name, const uti_string& playerfile,
                                         const plat::Guid& guid, bool remote) {
    if (!grid || (!remote && !maymake(kind_player))) return nullptr;
    if (!remote && static_cast<int>(grid->players.size()) >= maxplayerspergrid) {
        uti_log(3, "\nstate_teamconfig::addplayer: the grid has %d players already.", maxplayerspergrid);
        return nullptr;
    }
    // The others would refuse it, and no game starts with it.
    if (!remote && m_teams.countplayers() >= maxplayers) {
        uti_log(3, "\nstate_teamconfig::addplayer: the game has %d players already.", maxplayers);
        return nullptr;
    }
    auto* player = static_cast<game_player*>(grid->addplayer(std::make_unique<game_player>()));
    if (!player) return nullptr;
    const uti_string bounded = boundedname(name);
    player->attach(grid);
    player->name = bounded;
    player->playerfile = playerfile;
    player->remote = remote;
    player->guid = takeguid(guid, getlocalid());
    m_teams.setownerid(player->guid, teamcfg_ownerof(player->guid));
    if (!remote) {
        // The controls are the player file's selected set (none when the file does not load).
        game_playerfile file;
        if (file.load(playerfile) < 0)
            uti_log(3, "\nstate_teamconfig::addplayer: cannot load player file %s.", playerfile.c_str());
        const kjm_controlset none;
        const kjm_controlset* selected = file.profile.getselectedcontrolset();
        player->init(grid, playerfile, bounded, selected ? *selected : none); // init clears the name first
        // The player file is not in the message: the other computers learn the name and leave
        // playerfile empty.
        net_message_teamcfg_addplayer m;
        m.player = player->guid;
        m.grid = grid->guid;
        m.name = player->name;
        announce(m);
    }
    checkstillready();
    return player;
}

// Counts by the owner in the GUIDs, as refusenew does on the other computers, so a local add stops
// where they would begin to refuse. kind is also the index into kinds, so the words must stay in
// the order of the kind values.
bool state_teamconfig::maymake(int kind) const {
    if (countowned(getlocalid(), kind) < maxperowner) return true;
    static const char* const kinds[] = {"teams", "grids", "players"};
    uti_log(3, "\nstate_teamconfig: this computer has %d %s already.", maxperowner, kinds[kind]);
    return false;
}

void state_teamconfig::takeout(game_team* team) { m_teams.removeteam(team); }

// Removes a team of this computer; an unknown or remote one gives -1 and changes nothing. One
// message stands for the whole team, with none for its grids and players.
int state_teamconfig::removeteam(const plat::Guid& named) {
    const plat::Guid guid = named; // the caller's may live in the team
    game_team* team = m_teams.findteambyguid(guid);
    if (!team || team->remote) return -1;
    takeout(team);
    // Logged after the team went: no line.
    net_message_teamcfg_removeteam m;
    m.team = guid;
    announce(m);
    return 0;
}

// Serves local edits and received messages alike: the grid's own remote flag decides whether its
// removal is announced. If the team is left empty it goes too, and a local team is announced even
// when the grid was another computer's.
void state_teamconfig::removegrid(const plat::Guid& named) {
    const plat::Guid guid = named; // the caller's may live in the grid
    game_grid* grid = m_teams.findgridbyguid(guid);
    if (!grid) return;
    if (!grid->remote) {
        net_message_teamcfg_removegrid m;
        m.grid = guid;
        announce(m);
    }
    game_team* team = grid->getteam();
    if (!team) return;
    team->removegrid(grid);
    if (team->countgrids() > 0) return;
    // Read while the team still exists, because the message is built after takeout.
    const bool local = !team->remote;
    const plat::Guid teamguid = team->guid;
    takeout(team);
    if (local) {
        net_message_teamcfg_removeteam m;
        m.team = teamguid;
        announce(m);
    }
}

// Can climb the whole tree: removing the one local player of a local team's one local grid
// announces the player, then the grid, then the team.
void state_teamconfig::removeplayer(const plat::Guid& named) {
    const plat::Guid guid = named; // the caller's may live in the player
    game_player* player = m_teams.findplayerbyguid(guid);
    if (!player) return;
    if (!player->remote) {
        net_message_teamcfg_removeplayer m;
        m.player = guid;
        announce(m);
    }
    game_grid* grid = player->grid;
    if (!grid) return;
    grid->removeplayer(player);
    if (grid->players.empty()) removegrid(grid->guid);
}

void state_teamconfig::setteamrules(game_team* team, const game_rules& rules) {
    if (!team) return;
    for (const auto& grid : team->getgrids()) grid->rules.copy(rules);
    if (team->remote) return;
    net_message_teamcfg_setteamrules m;
    m.setfromteam(*team);
    announce(m);
}

// The GUID may be a team's or a grid's; a player's matches nothing, as players take the flag of
// their grid. A match on a local object is announced once, while a flag received for a remote
// object is stored and goes no further. The countdown starts as soon as allready agrees.
void state_teamconfig::setready(const plat::Guid& guid, bool ready) {
    if (!ready) stopcountdown();
    bool announced = false;
    for (int t = 0; t < m_teams.countteams(); ++t) {
        game_team* team = m_teams.getteam(t);
        if (team->guid == guid) {
            team->ready = ready;
            announced = announced || !team->remote;
            continue;
        }
        for (const auto& grid : team->getgrids()) {
            if (grid->guid != guid) continue;
            grid->ready = ready;
            for (const auto& p : grid->players) static_cast<game_player*>(p.get())->ready = ready;
            announced = announced || !grid->remote;
        }
    }
    if (announced) {
        net_message_teamcfg_setready m;
        m.object = guid;
        m.ready = ready ? 1 : 0;
        announce(m);
    }
    if (m_teams.allready()) startcountdown();
}

void state_teamconfig::setreadyall(bool ready) {
    for (int t = 0; t < m_teams.countteams(); ++t) {
        game_team* team = m_teams.getteam(t);
        if (!team->remote) setready(team->guid, ready);
        for (const auto& grid : team->getgrids())
            if (!grid->remote) setready(grid->guid, ready);
    }
    m_screen->refreshlists();
    if (!ready) m_screen->showok();
}

// Parents go before children, since the receiver drops a grid whose team it does not know and a
// player whose grid it does not know. Objects of other computers are sent as well; refusenew
// accepts those from the host alone.
void state_teamconfig::sendconfiguration(int receiver) {
    // The ready flags go too: those set before the computer joined were announced before it
    // could hear them, and a computer that thinks somebody is not ready never follows the
    // countdown into the game. A grid's flag, which is its players' as well, follows them.
    const auto sendready = [&](const plat::Guid& guid) {
        net_message_teamcfg_setready setready;
        setready.object = guid;
        setready.ready = 1;
        sendto(setready, receiver);
    };
    for (int t = 0; t < m_teams.countteams(); ++t) {
        const game_team* team = m_teams.getteam(t);
        net_message_teamcfg_addteam addteam;
        addteam.team = team->guid;
        addteam.name = team->name;
        addteam.skinfile = team->getskinfile();
        sendto(addteam, receiver);
        if (team->ready) sendready(team->guid);
        for (const auto& grid : team->getgrids()) {
            net_message_teamcfg_addgrid addgrid;
            addgrid.grid = grid->guid;
            addgrid.team = team->guid;
            addgrid.rules.copy(grid->rules);
            sendto(addgrid, receiver);
            for (const auto& p : grid->players) {
                const auto* player = static_cast<const game_player*>(p.get());
                net_message_teamcfg_addplayer addplayer;
                addplayer.player = player->guid;
                addplayer.grid = grid->guid;
                addplayer.name = player->name;
                sendto(addplayer, receiver);
            }
            // Sent after the players because the receiver's setready copies the flag to the
            // players the grid has at that moment.
            if (grid->ready) sendready(grid->guid);
        }
    }
}
