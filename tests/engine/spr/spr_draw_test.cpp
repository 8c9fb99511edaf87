/*
 * Draws sprites in each mode and compares the whole back buffer with a picture worked out
 * separately. Each case lists the copies a draw should make; reference() paints them onto a plain
 * background in memory, and expect_back() compares every pixel, so stray writes show as well as
 * missing ones. The remaining tests cover the codes draw() returns when it refuses, and how a
 * sprite's transparency reaches its frame. A frame has to be loaded and the back buffer cleared
 * before each comparison.
 */
#include <vector>

#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_surface.h"
#include "spr_fixture.h"

using mtools::SpriteFrame;
using mtools::SpriteWriter;

namespace {

constexpr int kw = 128, kh = 96;
// Not black, so that a key pixel drawn opaque, which comes out as 0, differs from one left
// untouched.
constexpr uint32_t kbackground = 0x00406080;

// One expected copy from frame pixels to screen pixels. Right and bottom lie one past the last
// pixel, and differing sizes mean scaling. When `keyed` is set, source pixels of 0 leave the
// screen alone.
struct Blit {
    uti_rect src, dst;
    bool keyed;
};

class SpriteDraw : public SprTest {
protected:
    void SetUp() override {
        SprTest::SetUp();
        open(0, kw, kh);
        sprite.setvga(display.get());
    }
    void TearDown() override {
        // Done before the base fixture ends, since the sprite still has the display's pointer from
        // SetUp.
        sprite.reset();
        SprTest::TearDown();
    }

    void loadframe(const SpriteFrame& f) {
        SpriteWriter w;
        w.add(f);
        save("f.s16", w);
        ASSERT_EQ(sprite.load("f.s16", 0, nullptr), 0);
    }
    // The corners given are the last column and row themselves, unlike the one-past ends in Blit.
    void clearback() { display->getbackbuffer()->solidrect(0, 0, kw - 1, kh - 1, kbackground, nullptr); }

    // What the back buffer must hold after the blits, by nearest-pixel mapping, cut at the screen.
    std::vector<uint32_t> reference(const SpriteFrame& f, const std::vector<Blit>& blits) {
        std::vector<uint32_t> out(size_t(kw) * kh, raw(kbackground));
        // Blits are painted in list order, so a later one covers an earlier one where they
        // overlap.
        for (const Blit& b : blits) {
            const int sw = b.src.right - b.src.left, sh = b.src.bottom - b.src.top;
            const int dw = b.dst.right - b.dst.left, dh = b.dst.bottom - b.dst.top;
            for (int y = b.dst.top; y < b.dst.bottom; ++y)
                for (int x = b.dst.left; x < b.dst.right; ++x) {
                    // Only the pixel is skipped; the mapping below still uses the uncut rectangle,
                    // so cutting at an edge never shifts or rescales what remains.
                    if (x < 0 || y < 0 || x >= kw || y >= kh) continue;
                    // Rounds down to a source column: with 10 columns spread over 100, the pixel
                    // 37 from the left takes column 37 * 10 / 100 = 3. An empty destination never
                    // gets here, so the divisor is not 0.
                    const int sx = b.src.left + (x - b.dst.left) * sw / dw;
                    const int sy = b.src.top + (y - b.dst.top) * sh / dh;
                    const uint32_t c = f.at(sx, sy);
                    if (b.keyed && c == 0) continue;
                    // Key pixels in an opaque blit are expected as plain 0; other colours go
                    // through raw() to match what back() reads.
                    out[size_t(y) * kw + size_t(x)] = c == 0 ? 0 : raw(c);
                }
        }
        return out;
    }
    void expect_back(const std::vector<uint32_t>& want, const char* what) {
        int wrong = 0, firstx = -1, firsty = -1;
        for (int y = 0; y < kh; ++y)
            for (int x = 0; x < kw; ++x)
                if (back(x, y) != want[size_t(y) * kw + size_t(x)]) {
                    // Counts every difference but keeps the place of the first, so a misplaced
                    // frame gives one message rather than thousands.
                    if (!wrong++) firstx = x, firsty = y;
                }
        EXPECT_EQ(wrong, 0) << what << ": first difference at " << firstx << "," << firsty;
    }

    spr_sprite sprite;
};

// A frame with its key colour in a few places, so keyed and opaque draws differ.
SpriteFrame keyedpattern(int w, int h, int ox, int oy) {
    SpriteFrame f = SprTest::pattern(w, h, 4);
    // A whole column of key colour shows horizontal shifts and scaling errors; in a frame 6 wide
    // it is column 3.
    for (int y = 0; y < h; ++y) f.at(w / 2, y) = 0;
    f.at(0, 0) = 0;
    f.xoffset = ox;
    f.yoffset = oy;
    return f;
}

} // namespace

TEST_F(SpriteDraw, EachModePlacesTheFrameAsSpecifiedPixelForPixel) {
    struct Case {
        const char* what;
        int mode;
        int opaque;
        SpriteFrame frame;
        uti_rect rect;
        // The copies expected on screen, with offsets already added; an empty list expects an
        // untouched background.
        std::vector<Blit> blits;
    };
    // Centre adds half the spare room and the offset: (21 - 6) / 2 = 7, so x is 10 + 7 + 1 = 18.
    // Tiles are cut to the rectangle's size before the offsets move them: 12 columns hold tiles of
    // 8 and 4, and an x offset of 3 puts them at 3 to 11 and 11 to 15, past the rectangle's right
    // edge. Centre-fit with 100 rows for a frame of 40 gives y = 30 + 3 = 33.
    const std::vector<Case> cases = {
        {"upper left with offsets",
         DRAWMODE_UPPERLEFT,
         0,
         keyedpattern(6, 4, 2, -1),
         {10, 10, 30, 30},
         {{{0, 0, 6, 4}, {12, 9, 18, 13}, true}}},
        {"upper left opaque shows key pixels as black",
         DRAWMODE_UPPERLEFT,
         1,
         keyedpattern(6, 4, 0, 0),
         {10, 10, 30, 30},
         {{{0, 0, 6, 4}, {10, 10, 16, 14}, false}}},
        {"an unknown mode draws as upper left",
         3,
         0,
         keyedpattern(6, 4, 1, 1),
         {10, 10, 30, 30},
         {{{0, 0, 6, 4}, {11, 11, 17, 15}, true}}},
        {"centre",
         DRAWMODE_CENTER,
         0,
         keyedpattern(6, 4, 1, 2),
         {10, 10, 31, 20},
         {{{0, 0, 6, 4}, {18, 15, 24, 19}, true}}},
        // (3 - 6) / 2 truncates toward zero: -1, not -2.
        {"centre in a smaller rectangle",
         DRAWMODE_CENTER,
         0,
         keyedpattern(6, 4, 0, 0),
         {10, 10, 13, 12},
         {{{0, 0, 6, 4}, {9, 9, 15, 13}, true}}},
        {"tile cuts the last column and row, keyed even when opaque",
         DRAWMODE_TILE,
         1,
         keyedpattern(10, 10, 0, 0),
         {5, 5, 30, 20},
         {{{0, 0, 10, 10}, {5, 5, 15, 15}, true},
          {{0, 0, 10, 5}, {5, 15, 15, 20}, true},
          {{0, 0, 10, 10}, {15, 5, 25, 15}, true},
          {{0, 0, 10, 5}, {15, 15, 25, 20}, true},
          {{0, 0, 5, 10}, {25, 5, 30, 15}, true},
          {{0, 0, 5, 5}, {25, 15, 30, 20}, true}}},
        {"tiles move by the offsets",
         DRAWMODE_TILE,
         0,
         keyedpattern(8, 8, 3, 2),
         {0, 0, 12, 8},
         {{{0, 0, 8, 8}, {3, 2, 11, 10}, true}, {{0, 0, 4, 8}, {11, 2, 15, 10}, true}}},
        // W - 1 = 10 columns of source; kx = 100 / 10, ky = 50 / 10.
        {"stretch leaves out the last column and scales the offsets",
         DRAWMODE_STRETCH,
         0,
         keyedpattern(11, 10, 1, -2),
         {0, 20, 100, 70},
         {{{0, 0, 10, 10}, {10, 10, 110, 60}, true}}},
        {"stretch opaque",
         DRAWMODE_STRETCH,
         1,
         keyedpattern(5, 4, 0, 0),
         {2, 3, 42, 23},
         {{{0, 0, 4, 4}, {2, 3, 42, 23}, false}}},
        {"centre-fit: too narrow sits at the left without x offset, centred vertically with y offset",
         DRAWMODE_CENTERFIT,
         0,
         keyedpattern(40, 40, 5, 3),
         {10, 0, 30, 100},
         {{{0, 0, 40, 40}, {10, 33, 50, 73}, true}}},
        {"centre-fit: room on both axes centres like centre",
         DRAWMODE_CENTERFIT,
         0,
         keyedpattern(10, 6, 1, 1),
         {0, 0, 30, 20},
         {{{0, 0, 10, 6}, {11, 8, 21, 14}, true}}},
        {"a zero-width rectangle draws nothing", DRAWMODE_UPPERLEFT, 0, keyedpattern(6, 4, 0, 0), {10, 10, 10, 30}, {}},
        {"a zero-height rectangle draws nothing", DRAWMODE_TILE, 0, keyedpattern(6, 4, 0, 0), {10, 10, 30, 10}, {}},
        {"a one-column frame stretched has nothing to draw",
         DRAWMODE_STRETCH,
         0,
         keyedpattern(1, 4, 0, 0),
         {10, 10, 30, 30},
         {}},
        {"partly off the screen is cut at its edge",
         DRAWMODE_UPPERLEFT,
         0,
         keyedpattern(12, 9, 0, 0),
         {kw - 5, kh - 4, kw + 20, kh + 20},
         {{{0, 0, 12, 9}, {kw - 5, kh - 4, kw + 7, kh + 5}, true}}},
    };
    for (const Case& c : cases) {
        loadframe(c.frame);
        clearback();
        sprite.setrect(c.rect);
        sprite.setdrawmode(c.mode);
        // Drawing nothing, as with an empty rectangle, still counts as success.
        EXPECT_EQ(sprite.draw(c.opaque), 0) << c.what;
        expect_back(reference(c.frame, c.blits), c.what);
    }
}

TEST_F(SpriteDraw, CodesForBadFramesLoadsAndMissingDisplay) {
    SpriteWriter w;
    w.add(pattern(4, 4, 1));
    w.add(pattern(4, 4, 2));
    save("two.s16", w);
    ASSERT_EQ(sprite.load("two.s16", 0, nullptr), 0);

    // Two frames have the indexes 0 and 1, so 2 and 3 are both past the end but get different
    // codes; only the second is checked for a log line.
    sprite.setcurframe(2);
    EXPECT_EQ(sprite.draw(0), -2) << "the index equal to the count names no frame";
    sprite.setcurframe(3);
    EXPECT_EQ(sprite.draw(0), -1);
    EXPECT_TRUE(logged("\nspr_sprite::draw: curframe out of bounds."));
    // Without this the message from index 3 would satisfy the check for index -1.
    lines().clear();
    sprite.setcurframe(-1);
    EXPECT_EQ(sprite.draw(0), -1);
    EXPECT_TRUE(logged("\nspr_sprite::draw: curframe out of bounds."));

    sprite.setcurframe(1);
    // Raising the counter by hand imitates a load in progress without needing a second thread.
    sprite.loadcounter().store(1);
    EXPECT_EQ(sprite.draw(0), -3);
    EXPECT_TRUE(logged("\nanother thread is loading data into this sprite!"));
    sprite.loadcounter().store(0);
    // The refusal leaves nothing behind: once the counter is 0 again, the same frame draws.
    EXPECT_EQ(sprite.draw(0), 0);

    sprite.setvga(nullptr);
    EXPECT_EQ(sprite.draw(0), -1);
}

TEST_F(SpriteDraw, SpriteTransparencyOverridesTheFramesUnlessZero) {
    SpriteFrame f = pattern(4, 4);
    f.transparency = 60;
    loadframe(f);
    struct Case {
        int sprite, frame;
    };
    // Order matters, because each draw writes into the same frame. The first case needs the loaded
    // 60 still in place, 150 and -20 are brought to the limits 100 and 0, and the final 0 shows
    // that the frame keeps what the draw before it left.
    for (Case c : {Case{0, 60}, Case{30, 30}, Case{150, 100}, Case{-20, 0}, Case{0, 0}}) {
        sprite.settransparency(c.sprite);
        // The sprite's value reaches the frame only during draw(), so the frame is read
        // afterwards.
        sprite.draw(0);
        EXPECT_EQ(sprite.getframe(0)->gettransparency(), c.frame) << "sprite transparency " << c.sprite;
    }
    EXPECT_EQ(sprite.getframe(0)->getrect().left, sprite.getrect().left) << "the frame takes the sprite's rectangle";
}
