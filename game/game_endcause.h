#pragma once
#include <cstdint>

// How a grid's game came to its end, as this computer saw it. Kept in the result of the game
// just played, for its summary; neither stored nor sent.
enum game_endcause : int32_t {
    game_endcause_none = 0, // still playing, or ended on another computer
    game_endcause_exit,     // a ball landed on an exit space: the level is won
    game_endcause_stuckout, // a piece was placed sticking out above the grid
    game_endcause_time,     // the time limit ran out
    game_endcause_pieces,   // every piece of the piece limit was placed
    game_endcause_score,    // the team reached the score limit
    game_endcause_quit,     // the players quit from the in-game menu
};
