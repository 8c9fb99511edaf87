#include <string>

#include "tools/lib/font_writer.h"
#include "tools/mkdata/glyphs.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/theme/palette.h"

using mtools::FontWriter;
using mtools::SpriteFrame;

namespace {

// The default font's look: light glyphs with a dark shadow one pixel down and right, so text
// reads on light and dark panels alike. Both colours stay well clear of the key colour (black).
constexpr int kpixelsize = 12;
constexpr uint32_t kink = theme::font_ink.word();
constexpr uint32_t kshadow = theme::font_shadow.word();

// Byte values of the Western Windows code page, as the program's texts use them.
uint32_t codepoint(unsigned c) {
    static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (c < 0x21 || c == 0x7F) return 0;
    if (c >= 0x80 && c < 0xA0) return high[c - 0x80];
    return c;
}

// The glyph's frame: as wide as its advance (the pen moves by the frame's width), from its top
// ink row down, placed by the y offset against a line whose baseline is at the ascender.
SpriteFrame glyphframe(const RasterGlyph& g, int ascender) {
    const int w = g.advance > 0 ? g.advance : 1;
    if (g.rows == 0 || g.width == 0) {
        SpriteFrame blank(w, 1);
        return blank;
    }
    SpriteFrame f(w, g.rows + 1);
    f.yoffset = ascender - g.top;
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                if (!g.ink(x, y)) continue;
                const int fx = g.left + x + (pass == 0 ? 1 : 0), fy = y + (pass == 0 ? 1 : 0);
                if (fx < 0 || fx >= f.width || fy >= f.height) continue;
                f.at(fx, fy) = pass == 0 ? kshadow : kink;
            }
    return f;
}

} // namespace

void make_fonts(MkContext& ctx) {
    GlyphRasteriser face;
    std::string error;
    if (!face.open(find_dejavu("DejaVuSans.ttf"), kpixelsize, error)) {
        ctx.fail("system.fnt: %s", error.c_str());
        return;
    }
    FontWriter font;
    RasterGlyph g;
    // Frame 0, the default: the face's missing-glyph box, for bytes without a glyph.
    if (!face.render(0, g, true)) {
        ctx.fail("system.fnt: the face has no missing-glyph picture");
        return;
    }
    font.sprite().add(glyphframe(g, face.ascender()));
    font.set_default_frame(0);
    if (!face.render(' ', g)) {
        ctx.fail("system.fnt: the face has no space");
        return;
    }
    font.set_space_width(uint8_t(g.advance));
    for (unsigned c = 0x21; c <= 0xFF; ++c) {
        const uint32_t cp = c == 0xAD ? '-' : codepoint(c); // the soft hyphen shows as a hyphen
        if (!cp || !face.render(cp, g)) continue;
        if (font.add_glyph(static_cast<unsigned char>(c), glyphframe(g, face.ascender())) < 0) {
            ctx.fail("system.fnt: more glyphs than a font can address");
            return;
        }
    }
    const std::string path = ctx.out("system.fnt");
    if (!font.save(path)) {
        ctx.fail("cannot write %s", path.c_str());
        return;
    }
    verify_font(ctx, path, font);
}
