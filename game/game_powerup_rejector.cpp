/*
 * Empties the current piece in place by changing kinds only, so its size and the cells' other
 * fields stay.
 */
#include "game/game_powerup_rejector.h"
#include "game/game_gridplayer.h"
#include "game/game_piece.h"

void game_powerup_rejector::apply(game_gridplayer& target) {
    game_piece& piece = target.getcurrentpiece();
    for (int r = 0; r < piece.getrows(); ++r)
        for (int c = 0; c < piece.getcolumns(); ++c) piece.getcell(c, r)->kind = game_ballkind_empty;
    say("Piece Rejected.");
}
