#pragma once

// Where a player is in its piece's life cycle; stored and sent as a plain int32.
enum game_playerstate : int {
    game_playerstate_waiting = 0,  // for a new piece, until the grid is at rest
    game_playerstate_falling = 1,  // the piece is falling
    game_playerstate_landed = 2,   // the piece landed; the landing countdown runs
    game_playerstate_finished = 3, // the game is over for this player
};
