#include "game/game_powerup_homogenizer.h"
#include "engine/uti/uti_random.h"
#include "game/game_gridplayer.h"
#include "game/game_piece.h"

// Acts on the next piece, although its description names the current one.
void game_powerup_homogenizer::apply(game_gridplayer& target) {
    const int colour = uti_random(colours(target)) + 1;
    game_piece& piece = target.getnextpiece();
    for (int r = 0; r < piece.getrows(); ++r) {
        for (int c = 0; c < piece.getcolumns(); ++c) {
            game_ball* b = piece.getcell(c, r);
            if (!b->isempty()) b->kind = colour;
        }
    }
    say("Piece Homogenized.");
}
