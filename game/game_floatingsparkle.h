#pragma once
#include "game/game_floatingobject.h"

class spr_sprite;

// A sparkle that rises, wobbles sideways and fades: a powerup at work.
class game_floatingsparkle : public game_floatingobject {
public:
    static constexpr int startlife = 50;

    game_floatingsparkle(game_grid* grid, spr_sprite* sprite, int direction)
        : game_floatingobject(grid, startlife), sprite(sprite), direction(static_cast<uint8_t>(direction != 0)) {}

    spr_sprite* sprite;
    int32_t wobble = 0;    // pixels sideways
    uint8_t direction = 0; // 0 to the right, 1 to the left
    int32_t wobbling = 1;  // pixels the wobble is still to move by: one a reference frame, and
                           // one for the frame it came in

    int init(vga_manager* vga) override;
    // Centred on the cell, shifted by the wobble, which then moves on by a pixel for each
    // reference frame since the last layout, the way turning now and then.
    void layout() override;
    // A random frame, at twice its life percent opaque.
    void draw(int frametime) override;

protected:
    void step() override;
};
