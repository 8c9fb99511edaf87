#pragma once
#include <string>

#include "tools/mkdata/theme/canvas.h"

namespace theme {

// Text drawn larger than "system.fnt" can: headings, titles, big numbers. Rendered from a
// Debian font with FreeType, anti-aliased, onto a canvas.
struct TextStyle {
    int size = 24; // pixel size
    bool bold = true;
    Colour colour = Colour::of(text);
    // A soft drop shadow under the text (0 = none), offset down and right.
    int shadow = 2;
    Colour shadow_colour = Colour::of(panel_dark, 0.8f);
    // An outline around every glyph (0 = none); keeps keyed headings clean on any background.
    int outline = 0;
    Colour outline_colour = Colour::of(panel_dark);
};

// Width and height (ascender + descender) of a line of UTF-8 text in the style.
struct TextSize {
    int width = 0, height = 0, ascender = 0;
};
TextSize measure_text(const std::string& utf8, const TextStyle& style);

// Draws the line with its top-left corner at (x, y).
void draw_text(Canvas& canvas, int x, int y, const std::string& utf8, const TextStyle& style);

// A canvas just large enough for the line, its shadow and outline.
Canvas text_canvas(const std::string& utf8, const TextStyle& style);

} // namespace theme
