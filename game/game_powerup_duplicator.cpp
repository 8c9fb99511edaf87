#include "game/game_powerup_duplicator.h"
#include "game/game_gridplayer.h"
#include "game/game_piece.h"

// Kinds only: owners and the other fields of the next piece's cells stay. A drop piece may be
// of another size for a moment; cells outside the current piece are left as they are.
void game_powerup_duplicator::apply(game_gridplayer& target) {
    const game_piece& current = target.getcurrentpiece();
    game_piece& next = target.getnextpiece();
    for (int r = 0; r < next.getrows(); ++r)
        for (int c = 0; c < next.getcolumns(); ++c)
            if (const game_ball* from = current.getcell(c, r)) next.getcell(c, r)->kind = from->kind;
    say("Piece Duplicated.");
}
