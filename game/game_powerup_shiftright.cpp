#include "game/game_powerup_shiftright.h"
#include "game/game_grid.h"

// The mirror image of the left shift: from the right end, so the last ball comes round to
// column 0.
void game_powerup_shiftright::apply() {
    const int row = cell->row;
    const int width = grid->getcolumns();
    if (!grid->getcell(0, row)) return;
    for (int c = width - 1; c > 0; --c) grid->getcell(c, row)->swapball(*grid->getcell(c - 1, row));
    for (int c = 0; c < width; ++c) grid->getcell(c, row)->markredraw();
}
