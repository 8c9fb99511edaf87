#include "game/game_powerup_blockerrow.h"
#include "game/game_grid.h"

void game_powerup_blockerrow::apply() {
    for (int c = 0; c < grid->getcolumns(); ++c) {
        game_ball* b = grid->getcell(c, 0);
        if (!b) return;
        // An empty cell may still carry a countdown a bomb or laser left in it; its blocker is a
        // fresh ball, not one that goes off by itself.
        if (b->isempty()) b->clearball();
        b->kind = game_ballkind_black;
        b->markredraw();
    }
}
