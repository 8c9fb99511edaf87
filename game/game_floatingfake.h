#pragma once
#include "game/game_floatingobject.h"

class spr_sprite;

// A decoy powerup showing itself: the skin's decoy picture rising from its cell.
class game_floatingfake : public game_floatingobject {
public:
    static constexpr int startlife = 30;

    game_floatingfake(game_grid* grid, spr_sprite* sprite) : game_floatingobject(grid, startlife), sprite(sprite) {}

    spr_sprite* sprite;

    int init(vga_manager* vga) override;
    // Centred on the cell at the picture's size.
    void layout() override;
    void draw(int frametime) override;
};
