/*
 * Runs a bought change on its target player and supplies derived powerups with a colour count and
 * a message line on the buyer's grid.
 */
#include "game/game_piecepowerup.h"
#include "engine/uti/uti_string.h"
#include "game/game_grid.h"
#include "game/game_gridplayer.h"

void game_piecepowerup::applytopiece(game_gridplayer* target) {
    if (target) apply(*target);
}

int game_piecepowerup::colours(const game_gridplayer& target) const {
    const game_grid* g = target.getgrid() ? target.getgrid() : grid;
    // Without either grid, one colour.
    return g ? g->rules.getcolours() : 1;
}

void game_piecepowerup::say(const char* what) const {
    if (!grid) return;
    uti_string text;
    text.format("%s: %s", getname(), what);
    grid->addmessageline(text);
}
