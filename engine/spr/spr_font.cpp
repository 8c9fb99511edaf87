/*
 * Loads bitmap fonts and measures, shortens and draws text with them. A font file is a seven-byte
 * magic, a 256-byte map from byte values to frames, two single-byte settings and then a sprite
 * stream that spr_loadcore turns into glyph frames. Text drawing looks up each byte in the map,
 * sets the inherited m_curframe and m_rect and calls the sprite's draw, so printing changes the
 * font object; measuring changes m_curframe too. calcmetrics has to run after the frames change,
 * because print takes its line step from it.
 */
#include "engine/spr/spr_font.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/uti/uti_log.h"

spr_font::spr_font() = default;

spr_font::~spr_font() = default;

int spr_font::load(const uti_string& path, int loadflags, fio_file* file) {
    fio_file own;
    if (!file) {
        own.open(path, nullptr);
        file = &own;
    }
    m_comment = spr_getloadcontext();
    // The reset comes before the open check, so a font that cannot be opened ends up without
    // frames unless SPR_LOAD_APPEND is set. The old file name survives, since reset does not touch
    // it.
    if (!(loadflags & SPR_LOAD_APPEND)) reset();
    if (!file->isopen()) {
        uti_log(3, "\nspr_font::load: can't open %s.", path.c_str());
        return -1;
    }
    char magic[8] = {};
    file->read(magic, 7);
    // The buffer starts zeroed, so a file shorter than seven bytes fails here as well. Letter case
    // is ignored.
    if (strncasecmp(magic, "BRXFNT1", 7) != 0) {
        uti_log(3, "\nspr_font::load: invalid version of font file %s!", path.c_str());
        return -3;
    }
    // A map cut short reads as zeros; the sprite stream after it then fails on its magic.
    std::memset(m_charmap, 0, sizeof m_charmap);
    unsigned char tail[2] = {};
    file->read(m_charmap, int(sizeof m_charmap));
    file->read(tail, 2);
    m_defaultframe = tail[0];
    m_spacewidth = tail[1];
    if (spr_loadcore(this, *file, loadflags) < 0) {
        uti_log(3, "\nspr_loadfont: error in spr_loadcore!");
        // Frames read before the failure stay in the font, so the metrics are taken from those.
        calcmetrics();
        return -2;
    }
    // A font is the whole file: bytes after it are not a font's (a copy behind it, say).
    if (!file->atend()) {
        uti_log(3, "\nspr_font::load: more follows the font in %s.", path.c_str());
        calcmetrics();
        return -2;
    }
    m_transparency = 100;
    // Name and flags are recorded only on success; spr_manager::restoreall reads both to load the
    // font again.
    m_filename = path;
    m_loadflags = loadflags;
    calcmetrics();
    return 0;
}

void spr_font::calcmetrics() {
    m_maxwidth = m_lineheight = m_maxheight = 0;
    for (const auto& f : m_frames) {
        m_maxwidth = std::max(m_maxwidth, f->getwidth());
        m_maxheight = std::max(m_maxheight, f->getheight());
        const int64_t bottom = int64_t(f->getyoffset()) + f->getheight();
        // The line height is the lowest glyph bottom, never below zero: a glyph 12 high with
        // offset 3 gives 15. Offsets come from the file, hence the 64-bit sum and the clamp.
        m_lineheight = int32_t(std::clamp<int64_t>(std::max<int64_t>(m_lineheight, bottom), INT_MIN, INT_MAX));
    }
}

int spr_font::getglyphindex(unsigned char c) const {
    // The map holds the frame index plus one, which leaves 0 free for "no glyph": 5 means frame 4,
    // and 0 means the default frame.
    const int m = m_charmap[c];
    return m ? m - 1 : m_defaultframe;
}

int spr_font::getcharwidth(unsigned char c) const {
    // A space is looked up like other bytes here, whereas gettextwidth and print use m_spacewidth
    // for it.
    const spr_spriteframe* f = getframe(getglyphindex(c));
    return f ? f->getwidth() : 0;
}

uti_string spr_font::fit(const char* text, int width) {
    if (!text) return uti_string();
    if (gettextwidth(text) <= width) return uti_string(text);
    // The width of the last line of each start of the text, measured once: a long name is cut
    // in one pass, not measured again for every character taken off.
    const std::string whole = text;
    // Widths simply add up from glyph to glyph, so upto[n] is the last-line width of the first n
    // bytes; the extra entry is for the empty start.
    std::vector<int> upto(whole.size() + 1, 0);
    for (size_t i = 0; i < whole.size(); ++i) {
        const char c[2] = {whole[i], 0};
        upto[i + 1] = whole[i] == '\n' ? 0 : upto[i] + gettextwidth(c);
    }
    const int dots = gettextwidth(ellipsis);
    size_t n = whole.size();
    // With glyphs and dots 10 wide and a width of 65, "ABCDEFG" (70) is tried at 90, 80 and 70
    // before "ABC..." fits at 60. The count may fall to 0, which leaves the ellipsis alone if that
    // fits.
    while (n > 0) {
        --n;
        while (n > 0 && whole[n - 1] == ' ') --n; // no blanks before the ellipsis
        if (upto[n] + dots <= width) return uti_string((whole.substr(0, n) + ellipsis).c_str());
    }
    return uti_string();
}

int spr_font::gettextwidth(const char* text) {
    if (!text) return 0;
    int w = 0;
    // Bytes are read as unsigned, since a negative char would index before the start of the map.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\n') {
            w = 0;
        } else if (*p == ' ') {
            w += m_spacewidth;
        } else {
            m_curframe = getglyphindex(*p);
            if (const spr_spriteframe* f = getframe(m_curframe)) w += f->getwidth();
        }
    }
    return w;
}

int spr_font::print(int x, int y, const char* text, int maxx, int bold, int centre) {
    if (!text) return 0;
    const bool limited = maxx != -1;
    if (centre == 1) {
        // Half of the free room is added on the left: x 10, maxx 110 and a text 40 wide leave 60,
        // so drawing starts at 40. Text wider than the room keeps its x.
        const int64_t room = int64_t(maxx) - x - gettextwidth(text);
        if (room > 0) x = int(int64_t(x) + room / 2);
    }
    // Metrics come from the file: the pen runs in 64 bits, and glyphs placed beyond any
    // surface are not drawn.
    auto clampint = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    // This bound leaves ample room below INT_MAX for the glyph size and the bold pixel added when
    // the rectangle is made.
    constexpr int64_t far = int64_t(1) << 30;
    int64_t pen = x, top = y;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\n') {
            pen = x;
            top += m_lineheight;
        } else if (*p == ' ') {
            pen += m_spacewidth;
        } else {
            m_curframe = getglyphindex(*p);
            const spr_spriteframe* f = getframe(m_curframe);
            const int gw = f ? f->getwidth() : 0;
            m_drawmode = DRAWMODE_UPPERLEFT;
            // Tested before drawing, so a glyph that would cross the limit is not drawn at all.
            // The result is where it would have ended: pen 95, width 10 and limit 100 give 105.
            if (limited && pen + gw > maxx) return clampint(pen + gw);
            if (f) {
                if (pen > -far && pen < far && top > -far && top < far) {
                    m_rect = uti_rect(int(pen), int(top), int(pen) + m_width, int(top) + m_height);
                    draw(0);
                    // Bold is the same glyph drawn again one pixel to the right; the advance stays
                    // the same.
                    if (bold) {
                        m_rect = uti_rect(int(pen) + 1, int(top), int(pen) + 1 + m_width, int(top) + m_height);
                        draw(0);
                    }
                }
                pen += gw;
            } else {
                // A byte without a frame leaves a gap as wide as the widest glyph.
                pen += m_maxwidth;
            }
        }
        // A drawn glyph cannot get past the limit here, as it was tested above; a blank, a gap or
        // a line start can.
        if (limited && pen > maxx) return maxx;
    }
    return 0;
}

int spr_font::printf(int x, int y, const char* fmt, ...) {
    if (!fmt) return 0;
    char text[4096];
    va_list args;
    va_start(args, fmt);
    // Long results are cut at 4,095 characters.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // Without a limit print runs to the end of the text, so the result is 0.
    return print(x, y, text, -1, 0, 0);
}
