#pragma once
#include "game/game_gfxobject.h"

// An effect that rises a tenth of a cell per reference frame for a number of them of life.
class game_floatingobject : public game_gfxobject {
public:
    game_floatingobject(game_grid* grid, int life) : game_gfxobject(grid), life(life) {}

    int32_t life; // reference frames

    // A step for each of the frame's reference frames while it lives.
    void tick(int frames) override;

protected:
    // One reference frame: up by 100/1000 cell and one of life less; dies once its life was
    // below 2.
    virtual void step();
};
