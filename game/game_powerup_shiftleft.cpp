#include "game/game_powerup_shiftleft.h"
#include "game/game_grid.h"

// Exchanging neighbours from the left end moves every ball one column left and the first one to
// the right end; each powerup object follows its ball.
void game_powerup_shiftleft::apply() {
    const int row = cell->row;
    const int width = grid->getcolumns();
    if (!grid->getcell(0, row)) return;
    for (int c = 0; c + 1 < width; ++c) grid->getcell(c, row)->swapball(*grid->getcell(c + 1, row));
    for (int c = 0; c < width; ++c) grid->getcell(c, row)->markredraw();
}
