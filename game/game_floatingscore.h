#pragma once
#include "game/game_floatingobject.h"

class spr_font;

// The points a ball paid, rising from where it exploded.
class game_floatingscore : public game_floatingobject {
public:
    static constexpr int startlife = 20;

    game_floatingscore(game_grid* grid, spr_font* font, int value)
        : game_floatingobject(grid, startlife), font(font), value(value) {}

    spr_font* font;
    int32_t value;

    // Erasers as wide as "88888" and one line high.
    int init(vga_manager* vga) override;
    // Cut to the text's width and the font's height.
    void layout() override;
    void draw(int frametime) override;
};
