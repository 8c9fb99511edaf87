/*
 * Loads one font face through FreeType and turns single code points into pixel grids with their
 * pen metrics. The constructor starts the library and open() loads and sizes a face; the render
 * calls and kerning() work on that face, so open() has to succeed first. Metrics that FreeType
 * keeps in 1/64 pixel leave here as whole pixels. Each render copies FreeType's glyph slot into
 * the caller's RasterGlyph, because the next load reuses the slot.
 */
#include "tools/mkdata/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>

GlyphRasteriser::GlyphRasteriser() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

GlyphRasteriser::~GlyphRasteriser() {
    // The face was made from the library, so it goes first.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool GlyphRasteriser::open(const std::string& path, int pixelsize, std::string& error) {
    if (!library_) {
        error = "FreeType did not start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) != 0) {
        error = "cannot open the font " + path + " (Debian package fonts-dejavu-core)";
        return false;
    }
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelsize)) != 0) {
        FT_Done_Face(face);
        error = "cannot size the font " + path;
        return false;
    }
    // Stored only once the face is sized, so a failed open() leaves the object as it was.
    face_ = face;
    ascender_ = int(face->size->metrics.ascender >> 6);
    // FreeType counts below the baseline as negative: -256 >> 6 is -4, kept as 4.
    descender_ = int(-(face->size->metrics.descender >> 6));
    return true;
}

bool GlyphRasteriser::render(uint32_t codepoint, RasterGlyph& out, bool allowmissing) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face) return false;
    const FT_UInt index = codepoint ? FT_Get_Char_Index(face, codepoint) : 0;
    // Code point 0 and a character the face lacks both arrive as index 0, the missing-glyph
    // picture, which is drawn only with allowmissing.
    if (index == 0 && !allowmissing) return false;
    // Monochrome hinting: whole-pixel stems with no grey fringe to clash with the colour key.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return false;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    out.width = int(bm.width);
    out.rows = int(bm.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    // Adding 32 rounds to the nearest pixel: 620 becomes 652 >> 6 = 10.
    out.advance = int((g->advance.x + 32) >> 6);
    out.bits.assign(size_t(out.width) * size_t(out.rows), 0);
    for (int y = 0; y < out.rows; ++y) {
        const unsigned char* row = bm.buffer + y * bm.pitch;
        for (int x = 0; x < out.width; ++x) {
            // A mono row packs eight pixels a byte, leftmost in the top bit: x = 10 reads byte 1
            // shifted right by 5. Other modes hold a byte a pixel, cut at 128.
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
            out.bits[size_t(y) * size_t(out.width) + size_t(x)] = on;
        }
    }
    return true;
}

bool GlyphRasteriser::render_grey(uint32_t codepoint, RasterGlyph& out) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face) return false;
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    out.width = int(bm.width);
    out.rows = int(bm.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.advance = int((g->advance.x + 32) >> 6);
    out.bits.assign(size_t(out.width) * size_t(out.rows), 0);
    for (int y = 0; y < out.rows; ++y) {
        const unsigned char* row = bm.buffer + y * bm.pitch;
        for (int x = 0; x < out.width; ++x) out.bits[size_t(y) * size_t(out.width) + size_t(x)] = row[x];
    }
    return true;
}

int GlyphRasteriser::kerning(uint32_t left, uint32_t right) const {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face || !FT_HAS_KERNING(face)) return 0;
    FT_Vector k{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &k) !=
        0)
        return 0;
    return int((k.x + 32) >> 6);
}

std::string find_dejavu(const char* file) {
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"}) {
        std::string p = std::string(dir) + "/" + file;
        if (std::filesystem::exists(p)) return p;
    }
    // With no file found, the first folder's path is still returned, so open() fails with a path
    // to name.
    return std::string("/usr/share/fonts/truetype/dejavu/") + file;
}
