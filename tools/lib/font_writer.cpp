#include "tools/lib/font_writer.h"

namespace mtools {

const char* FontWriter::magic() { return "BRXFNT1"; }

int FontWriter::add_glyph(unsigned char c, SpriteFrame glyph) {
    // The map stores index + 1 in a byte, so frame 254 is the last one a byte can name.
    if (sprite_.count() >= 255) return -1;
    int index = sprite_.add(std::move(glyph));
    map_[c] = uint8_t(index + 1);
    return index;
}

void FontWriter::map(unsigned char c, int frame) { map_[c] = uint8_t(frame < 0 || frame > 254 ? 0 : frame + 1); }

Bytes FontWriter::bytes() const {
    Bytes out;
    put_bytes(out, magic(), 7);
    put_bytes(out, map_, sizeof map_);
    out.push_back(default_frame_);
    out.push_back(space_width_);
    sprite_.append_to(out);
    return out;
}

bool FontWriter::save(const std::string& path) const { return write_file_atomically(path, bytes()); }

} // namespace mtools
