#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One glyph as FreeType renders it in monochrome: a bit per pixel, crisp at its size.
struct RasterGlyph {
    int width = 0, rows = 0;
    int left = 0, top = 0;     // bitmap origin against the pen and the baseline
    int advance = 0;           // pen advance in whole pixels (hinted)
    std::vector<uint8_t> bits; // rows x width, 1 = ink (coverage 0..255 when grey)
    bool ink(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < rows && bits[size_t(y) * size_t(width) + size_t(x)] != 0;
    }
};

// A font face at one pixel size.
class GlyphRasteriser {
public:
    GlyphRasteriser();
    ~GlyphRasteriser();
    GlyphRasteriser(const GlyphRasteriser&) = delete;
    GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

    // False with a message when the face cannot be opened or sized.
    bool open(const std::string& path, int pixelsize, std::string& error);
    // The glyph of a Unicode code point (0 = the face's missing-glyph picture); false when the
    // face has none.
    bool render(uint32_t codepoint, RasterGlyph& out, bool allowmissing = false);
    // The same glyph anti-aliased: bits hold coverage 0..255 (for headings drawn on a canvas).
    bool render_grey(uint32_t codepoint, RasterGlyph& out);
    // Horizontal kerning between two code points, in whole pixels.
    int kerning(uint32_t left, uint32_t right) const;
    int ascender() const { return ascender_; }
    int descender() const { return descender_; } // below the baseline, positive

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
    int ascender_ = 0, descender_ = 0;
};

// The Debian font files the tool rasterises.
std::string find_dejavu(const char* file);
