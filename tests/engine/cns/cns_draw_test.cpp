#include <string>

#include "cns_fixture.h"
#include "engine/spr/spr_font.h"
#include "tools/lib/font_writer.h"

namespace {

// With the display's own text: cells of 6 x 10 from the centred origin (20, 147).
class CnsDrawTest : public CnsTest {
protected:
    static constexpr int x0 = 20, y0 = 147, cellw = 6, cellh = 10;
    static constexpr int right = x0 + 60 * cellw;      // 380, inside the 4-pixel margin
    static constexpr int bottom = y0 + 25 * cellh + 2; // 399

    uint32_t band(int row) { return raw(uint32_t(row * 102 / 10) << 16); }
    // A pixel of the row's band far right of any text.
    int bandy(int row) { return y0 + row * cellh + 5; }
    int count(int left, int top, int w, int h, uint32_t value) {
        int n = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) n += px(x, y) == value;
        return n;
    }
};

TEST_F(CnsDrawTest, OutlineBandsTextAndTheCursorBar) {
    start();
    ASSERT_EQ(console->getoriginx(), x0);
    ASSERT_EQ(console->getoriginy(), y0);
    console->home();
    console->print("x");
    console->show();
    EXPECT_EQ(console->draw(), 1);

    const uint32_t white = raw(0xFFFFFF), blue = raw(0xFF0000);
    for (auto [x, y] : {std::pair{x0 - 1, y0 - 1}, {right, 300}, {200, bottom}, {x0 - 1, bottom}, {right, bottom}})
        EXPECT_EQ(px(x, y), white) << x << "," << y;
    EXPECT_EQ(px(x0 - 2, 200), 0u);
    for (int i = 0; i < cns_console::rows; ++i) EXPECT_EQ(px(right - 1, bandy(i)), band(i)) << "row " << i;
    EXPECT_EQ(band(24), raw(244u << 16)) << "the bottom band is blue 244";
    EXPECT_GT(count(x0, y0, cellw, cellh, blue), 0) << "the x";
    EXPECT_GT(count(x0 + cellw, y0, cellw, cellh, blue), 0) << "the cursor bar";
    EXPECT_EQ(count(x0 + 2 * cellw, y0, cellw, cellh, blue), 0);

    cns_console bare(nullptr, kjm.get());
    EXPECT_EQ(bare.draw(), -1) << "no sprite manager";
}

// A changed row is drawn on five frames in a row (enough for any flip chain), the cursor's
// row on every frame, the row the cursor left once more, and other rows not at all.
TEST_F(CnsDrawTest, ChangedRowsAreDrawnOnFiveFrames) {
    start();
    console->home();
    console->print("x");
    console->show();
    for (int i = 0; i < 6; ++i) console->draw();

    console->print("\n\nchanged\n\n"); // row 2 changes, the cursor goes from row 0 to row 4
    const uint32_t red = raw(0x0000FF);
    struct Expect {
        bool row0, row2, row4, row7;
    };
    const Expect frames[] = {{true, true, true, false},  {false, true, true, false}, {false, true, true, false},
                             {false, true, true, false}, {false, true, true, false}, {false, false, true, false},
                             {false, false, true, false}};
    int n = 1;
    for (const Expect& e : frames) {
        SCOPED_TRACE("frame " + std::to_string(n++));
        for (int r : {0, 2, 4, 7}) back().solidrect(370, bandy(r), 370, bandy(r), 0x0000FF, nullptr);
        console->draw();
        EXPECT_EQ(px(370, bandy(0)) != red, e.row0);
        EXPECT_EQ(px(370, bandy(2)) != red, e.row2);
        EXPECT_EQ(px(370, bandy(4)) != red, e.row4);
        EXPECT_EQ(px(370, bandy(7)) != red, e.row7);
    }
}

// A font of 4 x 6 white blocks, one glyph for every byte.
class CnsFontTest : public CnsTest {
protected:
    void SetUp() override {
        CnsTest::SetUp();
        mtools::FontWriter w;
        ASSERT_EQ(w.add_glyph('a', mtools::SpriteFrame(4, 6, 0xFFFFFF)), 0);
        w.set_default_frame(0);
        w.set_space_width(4);
        ASSERT_TRUE(w.save("block.fnt"));
    }
};

TEST_F(CnsFontTest, DrawsWithTheDefaultFontAndABlinkingCaret) {
    start("block.fnt");
    ASSERT_TRUE(sprites->isdefaultfontloaded());
    EXPECT_EQ(console->getdrawfont(), sprites->getdefaultfont());
    EXPECT_FALSE(onscreen("using vgamanager's textout"));
    // Cells of 4 x 6 centred.
    const int x0 = (screenw - 4 * 60) / 2, y0 = (screenh - 6 * 25) / 2;
    ASSERT_EQ(console->getoriginx(), x0);
    ASSERT_EQ(console->getoriginy(), y0);

    console->home();
    console->print("]ab");
    console->show();
    const uint32_t white = raw(0xFFFFFF);
    const int caretx = x0 + 12; // after three 4-pixel glyphs
    for (int i = 1; i <= 10; ++i) {
        console->draw();
        ASSERT_NE(px(caretx, y0 + 2), white) << "no caret yet, draw " << i;
    }
    EXPECT_EQ(px(x0, y0), white) << "the first glyph at the origin";
    EXPECT_EQ(px(x0 + 11, y0 + 5), white) << "the third glyph's far corner";
    EXPECT_EQ(px(x0 - 1, y0 - 1), white) << "the outline";
    EXPECT_EQ(px(x0 + 240, y0 + 152), white);
    for (int i = 11; i <= 20; ++i) {
        console->draw();
        ASSERT_EQ(px(caretx, y0 + 2), white) << "caret on, draw " << i;
        ASSERT_EQ(px(caretx, y0 + 5), white);
        ASSERT_NE(px(caretx + 1, y0 + 2), white) << "one pixel wide";
        ASSERT_NE(px(caretx, y0 + 6), white) << "one line high";
    }
    console->draw();
    EXPECT_NE(px(caretx, y0 + 2), white) << "off again after ten more";

    // A font of the console's own takes precedence; null goes back to the default.
    spr_font* own = sprites->newfont();
    ASSERT_EQ(own->load("block.fnt", 0), 0);
    console->setfont(own);
    EXPECT_EQ(console->getdrawfont(), own);
    console->setfont(nullptr);
    EXPECT_EQ(console->getdrawfont(), sprites->getdefaultfont());
}

} // namespace
