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

    int init(vga_manager* vga) override;
    // Centred on the cell, shifted by the wobble.
    void layout() override;
    // A random frame, at twice its life percent opaque.
    void draw(int frametime) override;

protected:
    // A floating object's rise and life, and the wobble a pixel the way it goes; the way turns
    // now and then.
    void step() override;
};
