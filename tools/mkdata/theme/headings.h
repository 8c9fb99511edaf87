#pragma once
#include <string>
#include <vector>

#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/canvas.h"

namespace theme {

// Large text as a picture: a vertical gradient inside the letters, a dark outline that keeps
// keyed edges clean on any background, and a drop shadow.
struct HeadingLook {
    int size = 32;
    bool bold = true;
    Colour top = Colour::of(hex(0xFFE08A));
    Colour bottom = Colour::of(accent);
    int outline = 2;
    Colour outline_colour = Colour::of(panel_dark);
    int shadow = 2;
};
Canvas heading_canvas(const std::string& utf8, const HeadingLook& look);

// The credits roll's section headings, by file name ("credits_title.s16", "credits_art.s16",
// ...): the title in the largest size, the sections below it. Unknown names give nothing.
mtools::SpriteWriter credits_heading(const std::string& file);
// Every credits heading file name, in the roll's order.
std::vector<std::string> credits_heading_files();

} // namespace theme
