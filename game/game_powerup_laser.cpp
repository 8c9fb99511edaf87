/*
 * Arms its whole row, powerup balls and empty cells included, with separately drawn countdowns.
 */
#include "game/game_powerup_laser.h"
#include "engine/uti/uti_random.h"
#include "game/game_grid.h"

void game_powerup_laser::apply() {
    for (int c = 0; c < grid->getcolumns(); ++c)
        if (game_ball* b = grid->getcell(c, cell->row)) b->explodecountdown = uti_random(10) + 5;
}
