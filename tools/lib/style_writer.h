#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "tools/lib/sprite_writer.h"

namespace mtools {

// One style image record: width, height, first frame, last frame, draw mode (int32 each:
// 0 tile, 1 stretch, 2 centre, 3 plain), then the flag, horizontal and vertical alignment
// (one byte each: 0 start, 1 centre, 2 end), 13 reserved bytes and the picture's name.
struct StyleImage {
    int32_t width = 0, height = 0;
    int32_t first = 0, last = 0;
    int32_t mode = 0;
    uint8_t flag = 0, halign = 0, valign = 0;
    std::string file; // an entry of the style pack, a "~\" name, or "" for no picture
};

// The three forms of the style entry: 9 pieces without properties, 9 with, 12 with.
enum class StyleVersion { v1_0, v1_1, v1_2 };

// Writes a window style: the entry "winedit.tmp" (the 28-byte magic of its version, the
// properties of the versioned forms as an int32 count and name/value strings, then each piece
// as two image records, the unpainted second set's first) and the style pack that holds it
// with the pictures its pieces name.
//
// Pieces: 0 body, 1 top-left, 2 bottom-left, 3 top-right, 4 bottom-right, 5 top edge,
// 6 bottom edge, 7 left edge, 8 right edge, 9 to 11 ornaments (version 1.2 only).
class StyleWriter {
public:
    static constexpr int frame_pieces = 9;
    static constexpr int all_pieces = 12;
    static constexpr int magic_length = 28;
    static const char* magic(StyleVersion version);
    static const char* entry_name(); // "winedit.tmp"

    explicit StyleWriter(StyleVersion version = StyleVersion::v1_2) : version_(version) {}

    StyleVersion version() const { return version_; }
    int piece_count() const { return version_ == StyleVersion::v1_2 ? all_pieces : frame_pieces; }
    // A property of the versioned forms; a second value for a name replaces the first.
    // "trans" is the opacity in percent.
    void set_property(const std::string& name, const std::string& value);

    // A painted piece showing a picture packed as `file`: the record takes the picture's largest
    // frame as its size and all its frames. False for an index outside 0..11 or an empty picture.
    bool set_piece(int index, const std::string& file, const SpriteWriter& picture, int mode, uint8_t halign = 0,
                   uint8_t valign = 0);
    // Both records of a piece as given (pieces naming "~\" pictures, and damaged styles).
    bool set_records(int index, const StyleImage& painted, const StyleImage& second = {});
    const StyleImage& painted(int index) const { return painted_[clamped(index)]; }
    const StyleImage& second(int index) const { return second_[clamped(index)]; }
    // The picture packed under that name, or null.
    const SpriteWriter* picture(const std::string& file) const;

    // The bytes of "winedit.tmp".
    Bytes entry() const;
    // The style pack: "winedit.tmp", then each picture once under its name.
    ArchiveWriter pack() const;

private:
    static int clamped(int i) { return i < 0 || i >= all_pieces ? 0 : i; }
    static void put_record(Bytes& out, const StyleImage& r);

    StyleVersion version_;
    std::vector<std::pair<std::string, std::string>> properties_;
    StyleImage painted_[all_pieces];
    StyleImage second_[all_pieces];
    std::vector<std::pair<std::string, SpriteWriter>> pictures_;
};

} // namespace mtools
