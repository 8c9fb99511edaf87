#pragma once
#include "game/game_gfxobject.h"

class game_ball_images;

// A fragment of an exploded ball, thrown up and falling out of the grid.
class game_ballshrapnel : public game_gfxobject {
public:
    game_ballshrapnel(game_grid* grid, game_ball_images* images, int size)
        : game_gfxobject(grid), images(images), size(size) {}

    game_ball_images* images;
    int32_t size;                   // 1..20: size / 40 of a cell
    int32_t kind = 0;               // of the exploded ball
    int32_t xspeed = 0, yspeed = 0; // 1/1000 cell per reference frame

    // Erasers of half a ball's size.
    int init(vga_manager* vga) override;
    // For each of the frame's reference frames while it lives: falls faster; dies once its
    // cell's top-left lies outside the grid, else moves on.
    void tick(int frames) override;
    void draw(int frametime) override;
    // Size / 40 of the cell's rectangle, centred on it.
    void layout() override;
};
