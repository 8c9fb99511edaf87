#pragma once
#include "game/game_gfxobject.h"

class spr_sprite;

// One of the skin's explosion animations played once over a cell.
class game_explosion : public game_gfxobject {
public:
    game_explosion(game_grid* grid, spr_sprite* sprite) : game_gfxobject(grid), sprite(sprite) {}

    spr_sprite* sprite;
    int32_t frame = 0; // milliseconds of the animation shown

    // Erasers of three times the picture's size.
    int init(vga_manager* vga) override;
    // Dies once the animation has run its length, which its time tells in every frame.
    void tick(int frames) override;
    // Twice the picture's size at the grid's image scale, centred on the cell.
    void layout() override;
    // The frame at its time, stretched; the time runs on by the frame time.
    void draw(int frametime) override;
};
