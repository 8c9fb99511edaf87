#pragma once
#include <cstdint>
#include <string>

#include "tools/lib/sprite_writer.h"

namespace mtools {

// Writes a font file ("BRXFNT1"): the magic, a 256-byte map from byte values to glyph frame
// index + 1 (0 = the default frame), the default frame index, the space width, then a complete
// sprite stream of the glyphs.
class FontWriter {
public:
    static const char* magic(); // "BRXFNT1"

    // Appends a glyph frame for byte c (replacing any earlier mapping); the frame's index, or
    // -1 when 255 frames are taken already.
    int add_glyph(unsigned char c, SpriteFrame glyph);
    // Maps byte c to an existing frame.
    void map(unsigned char c, int frame);
    void set_default_frame(uint8_t f) { default_frame_ = f; }
    void set_space_width(uint8_t w) { space_width_ = w; }

    uint8_t map_entry(unsigned char c) const { return map_[c]; }
    uint8_t default_frame() const { return default_frame_; }
    uint8_t space_width() const { return space_width_; }
    const SpriteWriter& sprite() const { return sprite_; }
    SpriteWriter& sprite() { return sprite_; }

    Bytes bytes() const;
    bool save(const std::string& path) const;

private:
    uint8_t map_[256] = {};
    uint8_t default_frame_ = 0;
    uint8_t space_width_ = 0;
    SpriteWriter sprite_;
};

} // namespace mtools
