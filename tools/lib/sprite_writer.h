#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"

namespace mtools {

// One frame of a sprite file: W x H pixels 0x00BBGGRR, top row first.
struct SpriteFrame {
    int32_t width = 0, height = 0;
    int32_t xoffset = 0, yoffset = 0;
    int32_t delay = 0;
    int32_t rect[4] = {0, 0, 0, 0};
    int16_t transparency = 100;
    uint32_t colourkey = 0;
    std::vector<uint32_t> pixels;

    SpriteFrame() = default;
    // A frame filled with one colour (the key colour, 0, by default).
    SpriteFrame(int32_t w, int32_t h, uint32_t fill = 0);
    uint32_t& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Writes a sprite stream ("BRXS161"): the magic, the frame count, the file flag byte, 15
// reserved bytes, then per frame a 50-byte header and its pixels.
class SpriteWriter {
public:
    static const char* magic(); // "BRXS161"

    // The frame's index.
    int add(SpriteFrame frame);
    size_t count() const { return frames_.size(); }
    const SpriteFrame& frame(size_t i) const { return frames_[i]; }
    SpriteFrame& frame(size_t i) { return frames_[i]; }
    void set_file_flags(uint8_t f) { file_flags_ = f; }

    // False when a frame's pixel count does not match its size.
    bool valid() const;
    Bytes bytes() const;
    void append_to(Bytes& out) const;
    // Writes to a temporary file beside the path and renames it into place.
    bool save(const std::string& path) const;

private:
    std::vector<SpriteFrame> frames_;
    uint8_t file_flags_ = 0;
};

} // namespace mtools
