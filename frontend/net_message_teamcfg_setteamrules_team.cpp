/*
 * Fills a rules message from a live team, its grid 0 standing for the whole team.
 */
#include "frontend/net_message_teamcfg_setteamrules.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_team.h"

void net_message_teamcfg_setteamrules::setfromteam(const game_team& source) {
    team = source.guid;
    if (const game_grid* first = source.getgrid(0)) rules.copy(first->rules);
}
