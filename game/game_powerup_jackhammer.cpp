/*
 * Walks its column from row 0 down, drawing a separate countdown for each cell.
 */
#include "game/game_powerup_jackhammer.h"
#include "engine/uti/uti_random.h"
#include "game/game_grid.h"

void game_powerup_jackhammer::apply() {
    for (int r = 0; r < grid->getrows(); ++r)
        if (game_ball* b = grid->getcell(cell->column, r)) b->explodecountdown = uti_random(10) + 5;
}
