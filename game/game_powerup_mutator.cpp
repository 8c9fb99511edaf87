/*
 * Rebuilds the next piece in two passes, a wipe and then a separate draw per cell.
 */
#include "game/game_powerup_mutator.h"
#include "engine/uti/uti_random.h"
#include "game/game_gridplayer.h"
#include "game/game_piece.h"

void game_powerup_mutator::apply(game_gridplayer& target) {
    game_piece& piece = target.getnextpiece();
    const int n = colours(target);
    // Without this wipe, cells the draw below skips would keep their old balls.
    for (int r = 0; r < piece.getrows(); ++r)
        for (int c = 0; c < piece.getcolumns(); ++c) piece.getcell(c, r)->kind = game_ballkind_empty;
    for (int r = 0; r < piece.getrows(); ++r)
        for (int c = 0; c < piece.getcolumns(); ++c)
            if (uti_random(2) == 1) piece.setrandomball(target.asowner(), c, r, n);
}
