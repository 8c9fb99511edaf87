/*
 * Turns a configuration message into one readable line for the chat box and the log. The message's
 * type picks the wording, and the GUIDs in it are looked up in m_teams to find names. The lookup
 * makes the moment of the call matter: a removal has to be logged while its object is still in the
 * tree, and a grid or player once its parent is there.
 */
#include "engine/net/net_manager.h"
#include "engine/net/net_message_createplayerorgroup.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/uti/uti_log.h"
#include "frontend/net_message_teamcfg_addgrid.h"
#include "frontend/net_message_teamcfg_addplayer.h"
#include "frontend/net_message_teamcfg_addteam.h"
#include "frontend/net_message_teamcfg_removegrid.h"
#include "frontend/net_message_teamcfg_removeplayer.h"
#include "frontend/net_message_teamcfg_removeteam.h"
#include "frontend/net_message_teamcfg_setteamrules.h"
#include "frontend/state_teamconfig.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_gridpowerup.h"
#include "game/game_teamlist.h"

namespace {

// The team a grid belongs to; null when the grid (or its team) is not there.
const game_team* teamof(const game_grid* grid) { return grid ? grid->getteam() : nullptr; }

} // namespace

// Gives the sender's name in the session. The result is empty without a network or when the
// session has no name for the sender, except that this computer's own messages then read
// "(local)".
uti_string state_teamconfig::sendername(const net_message& m) const {
    net_manager* net = getnetwork();
    uti_string name = net ? net->getplayername(m.getfrom()) : uti_string();
    // A message of this computer before it has a network player.
    if (name.getlength() == 0 && m.getfrom() == getlocalid()) name = "(local)";
    return name;
}

// A message that carries its own name, such as a new team's, can be logged before the object
// exists. Where a GUID has to be looked up and is not found, line stays empty.
void state_teamconfig::logmessage(const net_message& message) {
    const uti_string sender = sendername(message);
    uti_string line;
    if (auto* m = dynamic_cast<const net_message_teamcfg_removeteam*>(&message)) {
        if (const game_team* t = m_teams.findteambyguid(m->team))
            line.format("Team \"%s\" was removed by %s.", t->name.c_str(), sender.c_str());
    } else if (auto* m = dynamic_cast<const net_message_teamcfg_removegrid*>(&message)) {
        if (const game_team* t = teamof(m_teams.findgridbyguid(m->grid)))
            line.format("A grid was removed from team \"%s\" by %s.", t->name.c_str(), sender.c_str());
    } else if (auto* m = dynamic_cast<const net_message_teamcfg_removeplayer*>(&message)) {
        if (const game_player* p = m_teams.findplayerbyguid(m->player))
            line.format("Player \"%s\" was removed by %s.", p->name.c_str(), sender.c_str());
    } else if (auto* m = dynamic_cast<const net_message_teamcfg_addteam*>(&message)) {
        line.format("Team \"%s\" added by %s.", m->name.c_str(), sender.c_str());
    } else if (auto* m = dynamic_cast<const net_message_teamcfg_addgrid*>(&message)) {
        if (const game_team* t = m_teams.findteambyguid(m->team))
            line.format("Grid added to team \"%s\" by %s.", t->name.c_str(), sender.c_str());
    } else if (auto* m = dynamic_cast<const net_message_teamcfg_addplayer*>(&message)) {
        if (const game_team* t = teamof(m_teams.findgridbyguid(m->grid)))
            line.format("Player \"%s\" added to team \"%s\" by %s.", m->name.c_str(), t->name.c_str(), sender.c_str());
    } else if (auto* m = dynamic_cast<const net_message_teamcfg_setteamrules*>(&message)) {
        if (const game_team* t = m_teams.findteambyguid(m->team))
            line.format("Rules for team \"%s\" changed by %s.", t->name.c_str(), sender.c_str());
    } else if (auto* m = dynamic_cast<const net_message_createplayerorgroup*>(&message)) {
        // The name comes from the message, because the joining computer is logged before it enters
        // the network's player list.
        line.format("Computer \"%s\" joined!", m->getname().c_str());
    } else if (auto* m = dynamic_cast<const net_message_destroyplayerorgroup*>(&message)) {
        line.format("Computer \"%s\" left!", m->getname().c_str());
    }
    // Empty for a type without wording, such as setready, and for a GUID that was not found.
    if (line.getlength() == 0) return;
    // The log keeps what the chat box shows, so that a run can be followed afterwards.
    uti_log(6, "\nstate_teamconfig: %s", line.c_str());
    m_screen->addtext(line);
}
