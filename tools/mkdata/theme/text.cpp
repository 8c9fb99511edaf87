/*
 * Lays out and paints one line of text with a cached rasteriser per face and size. layout decodes
 * the UTF-8, moves a pen along the line and hands each rendered glyph to a callback; measure_text
 * and draw_text both go through it, so the measured width and the painted positions agree.
 * text_canvas measures first, then draws on a canvas of that size plus room for outline and
 * shadow.
 */
#include "tools/mkdata/theme/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "tools/mkdata/glyphs.h"

namespace theme {

namespace {

std::vector<uint32_t> decode_utf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length; a byte that is no lead byte counts as a character of its
        // own value. For 0xC3 0xA9, n is 2, the mask 0x1F leaves 3, and 3 << 6 | 0x29 gives 0xE9.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        // A sequence cut off by the end of the string stops here with the bits read so far.
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

// One rasteriser per (face, size), kept for the tool's run.
GlyphRasteriser& face(const TextStyle& style) {
    static std::map<std::pair<bool, int>, std::unique_ptr<GlyphRasteriser>> faces;
    auto& slot = faces[{style.bold, style.size}];
    if (!slot) {
        slot = std::make_unique<GlyphRasteriser>();
        std::string error;
        if (!slot->open(find_dejavu(style.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"), style.size, error)) {
            std::fprintf(stderr, "mkdata: %s\n", error.c_str());
            std::exit(1);
        }
    }
    return *slot;
}

template <typename Glyph>
void layout(const std::string& utf8, const TextStyle& style, Glyph&& each) {
    GlyphRasteriser& f = face(style);
    const std::vector<uint32_t> cps = decode_utf8(utf8);
    int pen = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (i > 0) pen += f.kerning(cps[i - 1], cps[i]);
        RasterGlyph g;
        if (!f.render_grey(cps[i], g)) continue;
        each(g, pen, f.ascender());
        pen += g.advance;
    }
}

} // namespace

TextSize measure_text(const std::string& utf8, const TextStyle& style) {
    GlyphRasteriser& f = face(style);
    TextSize size;
    size.ascender = f.ascender();
    size.height = f.ascender() + f.descender();
    layout(utf8, style,
           [&](const RasterGlyph& g, int pen, int) { size.width = std::max(size.width, pen + g.advance); });
    return size;
}

void draw_text(Canvas& canvas, int x, int y, const std::string& utf8, const TextStyle& style) {
    auto paint = [&](int dx, int dy, const Colour& colour, int spread) {
        layout(utf8, style, [&](const RasterGlyph& g, int pen, int ascender) {
            const int gx = x + dx + pen + g.left, gy = y + dy + ascender - g.top;
            for (int row = 0; row < g.rows; ++row)
                for (int col = 0; col < g.width; ++col) {
                    const float cover = g.bits[size_t(row) * size_t(g.width) + size_t(col)] / 255.f;
                    if (cover <= 0) continue;
                    // Stamps the pixel on a square of 2 x spread + 1 a side: 3 x 3 for an outline
                    // of 1.
                    for (int oy = -spread; oy <= spread; ++oy)
                        for (int ox = -spread; ox <= spread; ++ox)
                            canvas.blend(gx + col + ox, gy + row + oy, colour, cover);
                }
        });
    };
    // Painted back to front. The shadow takes the outline's spread, so it has the outlined shape.
    if (style.shadow > 0) paint(style.shadow, style.shadow, style.shadow_colour, style.outline);
    if (style.outline > 0) paint(0, 0, style.outline_colour, style.outline);
    paint(0, 0, style.colour, 0);
}

Canvas text_canvas(const std::string& utf8, const TextStyle& style) {
    const TextSize s = measure_text(utf8, style);
    const int pad = style.outline;
    // The outline needs room on both sides, the shadow just right and below: a width of 50 with
    // outline 1 and shadow 2 makes 54.
    Canvas c(s.width + 2 * pad + style.shadow, s.height + 2 * pad + style.shadow);
    draw_text(c, pad, pad, utf8, style);
    return c;
}

} // namespace theme
