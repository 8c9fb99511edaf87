/*
 * Rerolls the next piece by the rules of the target's own grid, else the powerup's grid, else with
 * single-ball percentage 0.
 */
#include "game/game_powerup_creator.h"
#include "game/game_grid.h"
#include "game/game_gridplayer.h"
#include "game/game_piece.h"

void game_powerup_creator::apply(game_gridplayer& target) {
    const game_grid* g = target.getgrid() ? target.getgrid() : grid;
    const int singleball = g ? g->rules.singleballpercent : 0;
    target.getnextpiece().newrandom(target.asowner(), colours(target), singleball);
    say("Piece Recreated.");
}
