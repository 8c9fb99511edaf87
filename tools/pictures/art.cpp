// Contact sheets of every picture the theme draws: sheet-NN-dark.png and sheet-NN-light.png,
// 800 x 600 each, every frame at its own size (or magnified, pixel for pixel, to look at
// details) on both backgrounds, only the pictures whose group or name holds a word if one is
// given.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/mkdata/theme/catalogue.h"
#include "tools/mkdata/theme/text.h"
#include "tools/pictures/pictures.h"

namespace pictures {

namespace {

using theme::Canvas;
using theme::Colour;

// A line of frames has kw - 2 * margin to fill, 784 of 800 pixels; gap is the space after each
// frame and under each line of frames.
constexpr int kw = theme::screen_width, kh = theme::screen_height, margin = 8, gap = 3;
// Set once by art() before layout and then the upper bound in zoom_of. The functions below hold a
// piece's own magnification in a local of the same name.
int zoom = 1; // the magnification asked for

// A piece's block on a sheet. The pointer leads into the catalogue given to layout, so that vector
// must stay alive and unchanged until the sheets are painted.
struct Placed {
    const theme::ArtPiece* piece;
    int x, y;    // top left of the frames
    int perline; // frames on each line of the block
};

struct Sheet {
    std::vector<std::pair<std::string, int>> headings; // text and y
    std::vector<Placed> pieces;
};

// The part of a name worth printing: the last two levels of a resource path.
std::string label(const std::string& name) {
    // "a\b\c" has its last separator at 3 and the one before at 1, which leaves "b\c". A name with
    // fewer than two separators has no earlier level to drop.
    const size_t last = name.rfind('\\');
    if (last == std::string::npos) return name;
    const size_t before = name.rfind('\\', last - 1);
    return name.substr(before == std::string::npos ? 0 : before + 1);
}

theme::TextStyle label_style(bool dark) {
    theme::TextStyle s;
    s.size = 11;
    s.bold = false;
    s.shadow = 0;
    s.colour = Colour::of(dark ? theme::text_muted : theme::hex(0x3A4160));
    return s;
}

theme::TextStyle heading_style(bool dark) {
    theme::TextStyle s;
    s.size = 15;
    s.shadow = 0;
    s.colour = Colour::of(dark ? theme::accent : theme::hex(0x1F2C52));
    return s;
}

// The magnification of a piece: the sheet's, or less where its widest frame would not fit.
int zoom_of(const theme::ArtPiece& p) {
    // Starting at 1 keeps the division defined for a sprite without frames. With zoom 4 a frame
    // 300 wide gives 784 / 300 = 2; one of 1000 gives 0, which the clamp raises to 1, so it runs
    // past the margin.
    int widest = 1;
    for (size_t i = 0; i < p.sprite.count(); ++i) widest = std::max(widest, p.sprite.frame(i).width);
    return std::clamp((kw - 2 * margin) / widest, 1, zoom);
}

// Measures the first line of frames without its trailing gap. The caption may be wider than small
// frames, and then it decides the width so that the next block does not cover it.
int block_width(const theme::ArtPiece& p, int perline) {
    const int zoom = zoom_of(p);
    int w = 0;
    for (size_t i = 0; i < std::min(p.sprite.count(), size_t(perline)); ++i) w += p.sprite.frame(i).width * zoom + gap;
    return std::max(w - gap, theme::measure_text(label(p.name), label_style(true)).width);
}

// Adds up the tallest frame of each line plus a gap, then 13 for the caption. Five frames 20 high,
// two to a line, make 3 * 23 + 13 = 82.
int block_height(const theme::ArtPiece& p, int perline) {
    const int zoom = zoom_of(p);
    int h = 0, line = 0;
    for (size_t i = 0; i < p.sprite.count(); ++i) {
        line = std::max(line, p.sprite.frame(i).height * zoom);
        // The last frame closes its line too, or a line that is not full would be left out of the
        // height.
        if ((i + 1) % size_t(perline) == 0 || i + 1 == p.sprite.count()) h += line + gap, line = 0;
    }
    return h + 13;
}

// Frames on a line: as many as fit the sheet's width.
int frames_per_line(const theme::ArtPiece& p) {
    const int zoom = zoom_of(p);
    int w = 0, n = 0;
    for (size_t i = 0; i < p.sprite.count(); ++i) {
        w += p.sprite.frame(i).width * zoom + gap;
        // The sum includes the gap after each frame: frames 97 wide at zoom 1 take 100 each, so
        // the eighth reaches 800 and 7 stay. A first frame that is too wide still counts, as
        // block_height and paint take a remainder by this number.
        if (w > kw - 2 * margin && n > 0) break;
        ++n;
    }
    return std::max(n, 1);
}

// Places blocks from left to right in rows; row is the height of the tallest block in the current
// row, 0 while it is empty. The result holds at least one sheet, even for no pieces.
std::vector<Sheet> layout(const std::vector<theme::ArtPiece>& art) {
    std::vector<Sheet> sheets(1);
    int x = margin, y = margin, row = 0;
    std::string group;
    const std::vector<uint8_t>* previous = nullptr;
    std::vector<uint8_t> last;
    for (const theme::ArtPiece& p : art) {
        // A sprite the skin names twice (the burst under two keys) is shown once.
        std::vector<uint8_t> bytes = p.sprite.bytes();
        // Compares with the last piece placed, and just within its group, so equal sprites further
        // apart are both shown.
        if (previous && bytes == last && p.group == group) continue;
        last = std::move(bytes);
        previous = &last;
        const int perline = frames_per_line(p);
        const int w = block_width(p, perline), h = block_height(p, perline);
        if (p.group != group) {
            if (row) y += row + gap * 2;
            x = margin, row = 0;
            // The heading's 20 pixels are tested together with the first block, so a heading is
            // not left alone at the bottom of a sheet.
            if (y + 20 + h > kh - margin) sheets.emplace_back(), y = margin;
            sheets.back().headings.push_back({p.group, y});
            y += 20;
            group = p.group;
        }
        // The width is tested before the height because a new row moves y down and may itself pass
        // the bottom. A block 120 wide at x 700 would end at 820, past 792, and so starts a new
        // row.
        if (x + w > kw - margin) x = margin, y += row + gap * 2, row = 0;
        if (y + h > kh - margin) {
            sheets.emplace_back();
            y = margin, x = margin, row = 0;
            sheets.back().headings.push_back({p.group + " (more)", y});
            y += 20;
        }
        sheets.back().pieces.push_back({&p, x, y, perline});
        x += w + 10;
        row = std::max(row, h);
    }
    return sheets;
}

// Must break lines as block_height does, with the same zoom and perline, or the drawing leaves the
// space that layout reserved.
void paint(Canvas& c, const Placed& pl, bool dark) {
    const mtools::SpriteWriter& s = pl.piece->sprite;
    const int zoom = zoom_of(*pl.piece);
    int x = pl.x, y = pl.y, line = 0;
    for (size_t i = 0; i < s.count(); ++i) {
        const mtools::SpriteFrame& f = s.frame(i);
        for (int fy = 0; fy < f.height; ++fy)
            for (int fx = 0; fx < f.width; ++fx) {
                const uint32_t v = f.at(fx, fy);
                // Pixels of the frame's colour key are left out, so the sheet's background shows
                // through.
                if (v == f.colourkey) continue;
                // The lowest byte becomes the first component: 0x00FF8000 gives 0, 128 / 255 and
                // 1.
                const Colour col{(v & 0xFF) / 255.f, (v >> 8 & 0xFF) / 255.f, (v >> 16 & 0xFF) / 255.f, 1};
                c.fill(x + fx * zoom, y + fy * zoom, x + (fx + 1) * zoom, y + (fy + 1) * zoom, col);
            }
        x += f.width * zoom + gap;
        line = std::max(line, f.height * zoom);
        if ((i + 1) % size_t(pl.perline) == 0) x = pl.x, y += line + gap, line = 0;
    }
    // A full last line has already moved y down and reset line to 0; one that is not full does it
    // here, so the caption lands below the frames in both cases.
    if (line) y += line + gap;
    theme::draw_text(c, pl.x, y, label(pl.piece->name), label_style(dark));
}

} // namespace

int art(Stage&, const Args& args) {
    if (args.size() > 1 && !number(args[1], 1, 8, zoom)) {
        say("ZOOM is 1 to 8");
        return 2;
    }
    const std::string& dir = args[0];
    std::error_code ec;
    // With an error code this call does not throw; a folder that could not be made shows when the
    // first picture fails to write.
    std::filesystem::create_directories(dir, ec);
    std::vector<theme::ArtPiece> catalogue = theme::art_catalogue();
    if (args.size() > 2) {
        const std::string& word = args[2];
        // The match is case-sensitive and looks at the whole name, including levels that the
        // caption drops. It has to come before layout, which takes pointers to the pieces.
        std::erase_if(catalogue, [&](const theme::ArtPiece& p) {
            return p.group.find(word) == std::string::npos && p.name.find(word) == std::string::npos;
        });
    }
    const std::vector<Sheet> sheets = layout(catalogue);
    for (size_t n = 0; n < sheets.size(); ++n)
        for (bool dark : {true, false}) {
            Canvas c(kw, kh);
            if (dark)
                c.vgradient(0, 0, kw, kh, Colour::of(theme::background_top), Colour::of(theme::background_bottom));
            else
                c.vgradient(0, 0, kw, kh, Colour::of(theme::hex(0xEEF0F6)), Colour::of(theme::hex(0xD3D8E6)));
            for (const auto& [text, y] : sheets[n].headings) theme::draw_text(c, margin, y, text, heading_style(dark));
            for (const Placed& p : sheets[n].pieces) paint(c, p, dark);
            char name[64];
            std::snprintf(name, sizeof name, "/sheet-%02zu-%s.png", n + 1, dark ? "dark" : "light");
            if (!write_png(c, dir + name)) {
                say("cannot write %s%s", dir.c_str(), name);
                return 1;
            }
        }
    // The picture count is the filtered catalogue's, so it includes repeats that layout skipped.
    std::printf("%zu sheets, %zu pictures\n", sheets.size(), catalogue.size());
    return 0;
}

} // namespace pictures
