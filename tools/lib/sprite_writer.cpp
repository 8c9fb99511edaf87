/*
 * Lays frames held in memory out as one sprite byte stream. The layout lives in append_to, which
 * adds to the end of the caller's buffer so that the stream can sit inside a larger file such as a
 * font; bytes and save both go through it. None of them calls valid, so a caller that needs
 * consistent frames asks first.
 */
#include "tools/lib/sprite_writer.h"

#include <cstring>

#include "platform/core/byte_order.h"

namespace mtools {

// A negative side counts as 0 for the pixels but stays in width or height, where valid() refuses
// it.
SpriteFrame::SpriteFrame(int32_t w, int32_t h, uint32_t fill)
    : width(w), height(h), pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), fill) {}

const char* SpriteWriter::magic() { return "BRXS161"; }

int SpriteWriter::add(SpriteFrame frame) {
    frames_.push_back(std::move(frame));
    return int(frames_.size()) - 1;
}

bool SpriteWriter::valid() const {
    for (const SpriteFrame& f : frames_)
        if (f.width <= 0 || f.height <= 0 || f.pixels.size() != size_t(f.width) * size_t(f.height)) return false;
    return true;
}

void SpriteWriter::append_to(Bytes& out) const {
    put_bytes(out, magic(), 7);
    put_int(out, int32_t(frames_.size()));
    out.push_back(file_flags_);
    out.insert(out.end(), 15, 0);
    // The header is 20 bytes for five integers, 16 for rect, 2 for transparency, 4 for the key and
    // 8 zeros: 50.
    for (const SpriteFrame& f : frames_) {
        put_int(out, f.width);
        put_int(out, f.height);
        put_int(out, f.xoffset);
        put_int(out, f.yoffset);
        put_int(out, f.delay);
        for (int32_t v : f.rect) put_int(out, v);
        uint8_t transparency[2];
        plat::store_le16(transparency, uint16_t(f.transparency));
        out.insert(out.end(), transparency, transparency + 2);
        put_int(out, int32_t(f.colourkey));
        out.insert(out.end(), 8, 0);
        for (uint32_t p : f.pixels) put_int(out, int32_t(p));
    }
}

Bytes SpriteWriter::bytes() const {
    Bytes out;
    append_to(out);
    return out;
}

bool SpriteWriter::save(const std::string& path) const { return write_file_atomically(path, bytes()); }

} // namespace mtools
