#include <cstring>
#include <string>
#include <vector>

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/vga/vga_surface.h"
#include "spr_fixture.h"
#include "tools/lib/font_writer.h"

using mtools::FontWriter;
using mtools::SpriteFrame;

namespace {

constexpr int fontkw = 160, fontkh = 64;

// A glyph: a solid box of one colour with a transparent right column (as bold needs).
SpriteFrame box(int w, int h, uint32_t colour, int yoffset = 0) {
    SpriteFrame f(w, h, colour);
    for (int y = 0; y < h; ++y) f.at(w - 1, y) = 0;
    f.yoffset = yoffset;
    return f;
}

constexpr uint32_t ka = 0x000000F8, kb = 0x0000FC00, kc = 0x00F80000, kd = 0x00F8FC00, kdefault = 0x00808080;

class Fonts : public SprTest {
protected:
    void SetUp() override {
        SprTest::SetUp();
        open(0, fontkw, fontkh);
        font.setvga(display.get());
    }
    void TearDown() override {
        font.reset();
        SprTest::TearDown();
    }

    // Frames: 0 default (6 wide), 1 'a', 2 'b', 3 'c' (10 wide each, c sits 3 lower),
    // 4 'W' (40 wide), 5 'M' (24 wide); 0xE9 has a glyph of its own; 'z' maps to a frame
    // that does not exist.
    FontWriter writer() {
        FontWriter w;
        w.add_glyph(0x01, box(6, 8, kdefault));
        w.add_glyph('a', box(10, 8, ka));
        w.add_glyph('b', box(10, 8, kb));
        w.add_glyph('c', box(10, 8, kc, 3));
        w.add_glyph('W', box(40, 8, kd));
        w.add_glyph('M', box(24, 8, kd));
        w.add_glyph(0xE9, box(7, 9, kc));
        w.map(0x01, -1); // the default frame is reached through entry 0
        w.map('z', 100);
        w.set_default_frame(0);
        w.set_space_width(4);
        return w;
    }
    void loadfont() {
        save("test.fnt", writer().bytes());
        ASSERT_EQ(font.load("test.fnt", 0), 0);
    }
    void clearback() { display->getbackbuffer()->solidrect(0, 0, fontkw - 1, fontkh - 1, 0x00102030, nullptr); }
    // The columns of row y (from x0 on) as one letter per pixel: a b c d (0xF8FC00), '.' background,
    // '?' anything else.
    std::string row(int y, int x0 = 0, int n = fontkw) {
        std::string s;
        for (int x = x0; x < x0 + n && x < fontkw; ++x) {
            const uint32_t p = back(x, y);
            s += p == raw(ka)           ? 'a'
                 : p == raw(kb)         ? 'b'
                 : p == raw(kc)         ? 'c'
                 : p == raw(kd)         ? 'd'
                 : p == raw(kdefault)   ? 'x'
                 : p == raw(0x00102030) ? '.'
                                        : '?';
        }
        return s;
    }

    spr_font font;
};

} // namespace

TEST_F(Fonts, LoadReadsMapDefaultSpaceAndMetrics) {
    loadfont();
    EXPECT_EQ(font.getframecount(), 7);
    EXPECT_EQ(font.getspacewidth(), 4);
    EXPECT_EQ(font.getdefaultframe(), 0);
    EXPECT_EQ(font.getcharmap()[static_cast<unsigned char>('a')], 2);
    EXPECT_EQ(font.getmaxwidth(), 40);
    EXPECT_EQ(font.getmaxheight(), 9);
    EXPECT_EQ(font.getlineheight(), 11) << "the lowered c: 3 + 8";
    EXPECT_EQ(font.getfilename(), "test.fnt");
    EXPECT_EQ(font.gettransparency(), 100);

    // Byte 0xE9 is entry 233 of the map, never a signed index before it.
    EXPECT_EQ(font.getcharwidth(0xE9), 7);
    EXPECT_EQ(font.getglyphindex(0xE9), 6);
    EXPECT_EQ(font.getcharwidth('q'), 6) << "unmapped bytes use the default frame";
    EXPECT_EQ(font.getcharwidth('z'), 0) << "a map entry past the frames measures 0";
}

TEST_F(Fonts, LoadFailuresGiveTheirCodes) {
    EXPECT_EQ(font.load("missing.fnt", 0), -1);
    EXPECT_TRUE(logged("\nspr_font::load: can't open missing.fnt."));

    mtools::Bytes b = writer().bytes();
    std::memcpy(b.data(), "brxfnt1", 7);
    save("lower.fnt", b);
    EXPECT_EQ(font.load("lower.fnt", 0), 0);
    EXPECT_EQ(font.getframecount(), 7);

    std::memcpy(b.data(), "BRXFNT2", 7);
    save("wrong.fnt", b);
    EXPECT_EQ(font.load("wrong.fnt", 0), -3);
    EXPECT_TRUE(logged("\nspr_font::load: invalid version of font file wrong.fnt!"));

    b = writer().bytes();
    b[265] = 'X'; // the sprite stream's magic
    save("badsprite.fnt", b);
    EXPECT_EQ(font.load("badsprite.fnt", 0), -2);
    EXPECT_TRUE(logged("\nspr_loadfont: error in spr_loadcore!"));

    // A font is its whole file: one followed by a copy of itself is damaged.
    b = writer().bytes();
    const mtools::Bytes once = b;
    b.insert(b.end(), once.begin(), once.end());
    save("twice.fnt", b);
    EXPECT_EQ(font.load("twice.fnt", 0), -2);
    EXPECT_TRUE(logged("\nspr_font::load: more follows the font in twice.fnt."));

    b.resize(100); // cut inside the map
    save("short.fnt", b);
    EXPECT_EQ(font.load("short.fnt", 0), -2);
}

TEST_F(Fonts, LoadTakesTheLoadContextAndAppendsWithTheAppendFlag) {
    spr_setloadcontext("Title screen");
    loadfont();
    EXPECT_EQ(font.getcomment(), "Title screen");

    FontWriter more;
    more.add_glyph('x', box(50, 12, ka));
    more.set_space_width(9);
    save("more.fnt", more.bytes());
    spr_setloadcontext("Credits");
    ASSERT_EQ(font.load("more.fnt", SPR_LOAD_APPEND), 0);
    EXPECT_EQ(font.getframecount(), 8) << "the new glyph after the seven loaded before";
    EXPECT_EQ(font.getframe(7)->getwidth(), 50);
    EXPECT_EQ(font.getspacewidth(), 9) << "the map and its bytes are the new file's";
    EXPECT_EQ(font.getmaxwidth(), 50);
    EXPECT_EQ(font.getlineheight(), 12);
    EXPECT_EQ(font.getloadflags(), SPR_LOAD_APPEND);
    EXPECT_EQ(font.getcomment(), "Credits");

    // An append that fails keeps what was there; a plain load starts over.
    EXPECT_EQ(font.load("missing.fnt", SPR_LOAD_APPEND), -1);
    EXPECT_EQ(font.getframecount(), 8);
    ASSERT_EQ(font.load("more.fnt", 0), 0);
    EXPECT_EQ(font.getframecount(), 1);
    spr_setloadcontext("");
}

TEST_F(Fonts, TextWidthIsThatOfTheLastLine) {
    loadfont();
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {
        {"", 0}, {"abc", 30}, {"ab\ncd", 16}, {"a b", 24}, {"\xE9", 7}, {"zz", 0}, {"q", 6}, {"ab\n", 0}, {"W M", 68},
    };
    for (const Case& c : cases) EXPECT_EQ(font.gettextwidth(c.text), c.width) << '"' << c.text << '"';
    font.gettextwidth("ab");
    EXPECT_EQ(font.getcurframe(), 2) << "measuring leaves the last glyph's frame current";
}

// A text cut to a width ends in "..." at the longest start that fits with it, blanks before the
// "..." dropped: as measuring every shorter start in turn finds it.
TEST_F(Fonts, FitCutsAtTheLongestStartThatFitsWithTheEllipsis) {
    loadfont();
    const auto measured = [&](const std::string& text, int width) {
        if (font.gettextwidth(text.c_str()) <= width) return text;
        std::string cut = text;
        while (!cut.empty()) {
            cut.pop_back();
            while (!cut.empty() && cut.back() == ' ') cut.pop_back();
            if (font.gettextwidth((cut + "...").c_str()) <= width) return cut + "...";
        }
        return std::string();
    };
    for (const std::string text : {"", "abc", "a b c", "ab  cd", "ab\ncd q", "W M zz q", "abc   "}) {
        for (int width = 0; width <= 80; ++width)
            EXPECT_EQ(font.fit(text.c_str(), width).c_str(), measured(text, width)) << '"' << text << "\" at " << width;
    }
    const std::string longname(255, 'W');
    EXPECT_EQ(font.fit(longname.c_str(), 200).c_str(), measured(longname, 200));
}

TEST_F(Fonts, PrintPlacesGlyphsAndAdvancesByTheirWidths) {
    loadfont();
    clearback();
    EXPECT_EQ(font.print(2, 1, "ab c\nb"), 0);
    // a at 2..10, b at 12..20, space 4, c at 26..34 three rows lower.
    EXPECT_EQ(row(1, 0, 40), "..aaaaaaaaa.bbbbbbbbb...................");
    EXPECT_EQ(row(4, 0, 40), "..aaaaaaaaa.bbbbbbbbb.....ccccccccc.....");
    EXPECT_EQ(row(12, 0, 40), "..bbbbbbbbb.............................") << "second line: line height 11";
    // A glyph frame that does not exist draws nothing and advances by the largest width.
    clearback();
    EXPECT_EQ(font.print(0, 20, "zb"), 0);
    EXPECT_EQ(row(20, 38, 14), "..bbbbbbbbb...");
    clearback();
    EXPECT_EQ(font.print(0, 30, "q\x01"), 0);
    EXPECT_EQ(row(30, 0, 14), "xxxxx.xxxxx...") << "unmapped bytes draw the default frame";
}

TEST_F(Fonts, LimitStopsBeforeAGlyphThatWouldPassIt) {
    loadfont();
    clearback();
    // W (0..40), W (40..80), then M would end at 104, beyond 100.
    EXPECT_EQ(font.print(0, 5, "WWM", 100), 104);
    EXPECT_EQ(row(5, 78, 30), "d.............................") << "two glyphs, the third not drawn";
    // A glyph that would pass the limit answers where it would end, even after spaces; a
    // pen that passes the limit by a space stops at the limit.
    EXPECT_EQ(font.print(0, 20, "WW     a", 100), 110);
    EXPECT_EQ(font.print(0, 20, "WW      a", 100), 100);
    EXPECT_EQ(font.print(0, 20, "a", 9), 10);
    EXPECT_EQ(font.print(0, 20, "ab", 20), 0) << "ending exactly at the limit is not beyond it";
    EXPECT_EQ(font.print(0, 40, "WWMWWM"), 0) << "no limit";
}

TEST_F(Fonts, CentringAndBold) {
    loadfont();
    clearback();
    EXPECT_EQ(font.print(10, 2, "abc", 110, 0, 1), 0);
    // Half of (110 - 10 - 30) moves the pen to 45.
    EXPECT_EQ(row(2, 43, 4), "..aa");
    clearback();
    EXPECT_EQ(font.print(10, 2, "abcabcabcabc", 50, 0, 1), 60) << "no room: not moved; the fifth glyph passes";
    EXPECT_EQ(row(2, 8, 4), "..aa");

    clearback();
    const int before = plat::video().calls(plat::VideoOp::blt);
    EXPECT_EQ(font.print(0, 2, "ab", -1, 1), 0);
    EXPECT_EQ(plat::video().calls(plat::VideoOp::blt) - before, 4) << "each glyph drawn twice";
    // Each glyph one pixel wider, the pen advancing as for plain text.
    EXPECT_EQ(row(2, 0, 22), "aaaaaaaaaabbbbbbbbbb..");
}

TEST_F(Fonts, PrintfFormatsAndCutsLongText) {
    loadfont();
    clearback();
    EXPECT_EQ(font.printf(0, 2, "%c%s", 'a', "b"), 0);
    EXPECT_EQ(row(2, 0, 22), "aaaaaaaaa.bbbbbbbbb...");
    std::string longtext(10000, 'z');
    EXPECT_EQ(font.printf(0, 2, "%s", longtext.c_str()), 0);
}
