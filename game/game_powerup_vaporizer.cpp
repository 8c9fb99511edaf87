/*
 * Sets the alpha of the target's current piece to 0.
 */
#include "game/game_powerup_vaporizer.h"
#include "game/game_gridplayer.h"
#include "game/game_piece.h"

void game_powerup_vaporizer::apply(game_gridplayer& target) { target.getcurrentpiece().setalpha(0); }
