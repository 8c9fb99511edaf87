#pragma once
#include "game/game_gfxobject.h"

// An effect that rises a tenth of a cell per frame for a number of frames of life.
class game_floatingobject : public game_gfxobject {
public:
    game_floatingobject(game_grid* grid, int life) : game_gfxobject(grid), life(life) {}

    int32_t life; // frames

    // Up by 100/1000 cell and one frame of life less; dies once its life was below 2.
    void tick() override;
};
