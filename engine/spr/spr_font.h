#pragma once
#include <cstdint>

#include "engine/spr/spr_sprite.h"

// A bitmap font: a sprite whose frames are glyphs, and a map from byte values to frames.
class spr_font : public spr_sprite {
public:
    spr_font();
    ~spr_font() override;

    // 0; -1 not openable; -3 bad magic; -2 bad sprite data. Without an open file the path
    // opens through the archive layer. As a sprite's load: the comment becomes the load
    // context, and SPR_LOAD_APPEND keeps the frames already loaded.
    int load(const uti_string& path, int loadflags, fio_file* file = nullptr);
    // Width in pixels of the text's last line.
    int gettextwidth(const char* text);
    // The text as one line of that width shows it: whole, else cut short (blanks at the cut
    // dropped) with an ellipsis, so that nothing is cut without a sign; empty when not even
    // the ellipsis fits.
    uti_string fit(const char* text, int width);
    static constexpr const char* ellipsis = "...";
    // 0 when drawn to the end, else the x where drawing stopped. maxx -1 = no limit.
    int print(int x, int y, const char* text, int maxx = -1, int bold = 0, int centre = 0);
    int printf(int x, int y, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
    int getcharwidth(unsigned char c) const;
    // The frame index of a byte's glyph.
    int getglyphindex(unsigned char c) const;

    const uint8_t* getcharmap() const { return m_charmap; }
    uint8_t getdefaultframe() const { return m_defaultframe; }
    uint8_t getspacewidth() const { return m_spacewidth; }
    int getmaxwidth() const { return m_maxwidth; }
    int getlineheight() const { return m_lineheight; }
    int getmaxheight() const { return m_maxheight; }

private:
    void calcmetrics();

    uint8_t m_charmap[256] = {};
    uint8_t m_defaultframe = 0;
    uint8_t m_spacewidth = 0;
    int32_t m_maxwidth = 0;
    int32_t m_lineheight = 0;
    int32_t m_maxheight = 0;
};
