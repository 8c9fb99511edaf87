#pragma once

// What a grid's per-frame step does.
enum game_gridstate : int {
    game_gridstate_playing = 0,
    game_gridstate_finished = 1, // the 6000 ms game-over sequence runs
    game_gridstate_intro = 4,    // the 6000 ms start sequence runs
    game_gridstate_paused = 5,   // the state before the pause is kept aside
    game_gridstate_attract = 6,  // arcade demonstration
    game_gridstate_netsetup = 7, // network game set up, not started
    game_gridstate_waiting = 8,  // waiting for every grid of the game to wait
};
