#include "game/game_powerup_shiftdown.h"
#include <algorithm>
#include "game/game_grid.h"

void game_powerup_shiftdown::apply() {
    const int column = cell->column;
    const int bottomrow = grid->getrows() - 1;
    game_ball* bottom = grid->getcell(column, bottomrow);
    if (!bottom || bottom->kind == game_ballkind_shiftdown) return;
    int top = bottomrow; // the first row from the top that holds a ball
    for (int r = 0; r < bottomrow; ++r) {
        if (!grid->getcell(column, r)->isempty()) {
            top = r;
            break;
        }
    }
    game_ball* target = grid->getcell(column, std::max(top - 2, 0));
    // A column filled to the top has no room: the ball would overwrite another and lose it.
    if (target == bottom || !target->isempty()) return;
    target->copyball(*bottom);
    target->yoffset = 0;
    target->markredraw();
    // The whole ball has moved, its powerup link with it: the bottom cell keeps nothing of it.
    bottom->clearball();
    bottom->markredraw();
}
