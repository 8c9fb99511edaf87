#pragma once
#include <cstdint>

namespace plat {

// The display's own fixed text face: 5 x 8 glyphs (row 7 is the descender row) on a 6-pixel
// advance, covering printable ASCII; every other byte shows as a box.
class TextFace {
public:
    static constexpr int glyph_width = 5;
    static constexpr int height = 8;
    static constexpr int advance = 6;
    // Eight rows; bit 0x80 is the leftmost column.
    static const uint8_t* glyph(unsigned char c);
};

} // namespace plat
