/*
 * Gives the non-powerup balls around the cell short random countdowns; the null test covers
 * positions that yield no cell.
 */
#include "game/game_powerup_bomb.h"
#include "engine/uti/uti_random.h"
#include "game/game_grid.h"

void game_powerup_bomb::apply() {
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            game_ball* b = grid->getcell(cell->column + dc, cell->row + dr);
            if (b && !game_ispowerupkind(b->kind)) b->explodecountdown = uti_random(10) + 5;
        }
    }
}
