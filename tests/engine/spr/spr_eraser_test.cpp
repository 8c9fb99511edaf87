/*
 * Moves a sprite over a patterned background on a two-page display and checks, pixel by pixel,
 * that its erasers put back what the sprite covered. The fixture keeps the background in bg,
 * builds a reference picture from it in plain code, and compares that with the screen. The other
 * tests drive spr_erasearray and spr_eraser directly: the turn order, the cutting of rectangles,
 * restoring from another surface, lost surfaces and copying. Erasers work with the display they
 * were given, so they are released before it.
 */
#include <vector>

#include "engine/spr/spr_erasearray.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_surface.h"
#include "spr_fixture.h"

using mtools::SpriteFrame;
using mtools::SpriteWriter;

namespace {

// The same size as the display that the base fixture opens by default; bg and the reference
// pictures are indexed with it.
constexpr int eraserkw = 64, eraserkh = 48;

class Erasers : public SprTest {
protected:
    void TearDown() override {
        // The sprite and its erasers hold things made with the display, which the base TearDown
        // destroys, so they go first.
        sprite.reset();
        sprite.geterasers().clear();
        SprTest::TearDown();
    }
    void start(int flags) {
        open(flags);
        sprite.setvga(display.get());
        // A background in which every pixel differs from its neighbours.
        bg.assign(size_t(eraserkw) * eraserkh, 0);
        for (int y = 0; y < eraserkh; ++y)
            for (int x = 0; x < eraserkw; ++x) bg[size_t(y) * eraserkw + size_t(x)] = colour_at(x, y, 7);
        // Each flip brings the other page to the back, so two rounds put the background on both.
        for (int page = 0; page < 2; ++page) {
            display->getbackbuffer()->memtosurface(bg.data(), eraserkw, eraserkh, 0x01000000);
            display->flip();
        }
    }
    void loadsprite(const SpriteFrame& f) {
        SpriteWriter w;
        w.add(f);
        save("mover.s16", w);
        ASSERT_EQ(sprite.load("mover.s16", 0, nullptr), 0);
    }
    // Background with the frame drawn keyed at (x, y), cut at the screen: the reference.
    std::vector<uint32_t> scene(const SpriteFrame& f, int x, int y) {
        std::vector<uint32_t> out(bg.size());
        // px reads pixels in the surface's own 16-bit form, so the reference is converted to that
        // form too.
        for (size_t i = 0; i < bg.size(); ++i) out[i] = raw(bg[i]);
        for (int j = 0; j < f.height; ++j)
            for (int i = 0; i < f.width; ++i) {
                const int sx = x + i, sy = y + j;
                // A zero pixel is the transparent key, so the background stays in the reference
                // there.
                if (sx < 0 || sy < 0 || sx >= eraserkw || sy >= eraserkh || f.at(i, j) == 0) continue;
                out[size_t(sy) * eraserkw + size_t(sx)] = raw(f.at(i, j));
            }
        return out;
    }
    // Returns one count for the whole screen, so a bad frame gives a single failure instead of up
    // to 3072.
    int differences(vga_surface* s, const std::vector<uint32_t>& want) {
        int n = 0;
        for (int y = 0; y < eraserkh; ++y)
            for (int x = 0; x < eraserkw; ++x) n += px(s, x, y) != want[size_t(y) * eraserkw + size_t(x)];
        return n;
    }

    std::vector<uint32_t> bg;
    spr_sprite sprite;
};

} // namespace

TEST_F(Erasers, MovingSpriteLeavesExactlyTheBackgroundBehindAcrossFlips) {
    for (int flags : {0, int(VGA_FULLSCREEN)}) {
        SCOPED_TRACE(flags ? "full screen" : "window");
        start(flags);
        SpriteFrame f = pattern(9, 7, 3);
        f.xoffset = 1, f.yoffset = 2;
        // Clears column 4, so that the background must show through the middle of the sprite as
        // well as around it.
        for (int y = 0; y < 7; ++y) f.at(4, y) = 0;
        loadsprite(f);
        // One eraser for each page: after a flip the back page still shows the sprite from two
        // moves ago, and that is the place to be erased next.
        sprite.createeraserarray(2);
        EXPECT_TRUE(sprite.geteraserson());
        ASSERT_EQ(sprite.geterasers().getcount(), 2);
        // 9 columns of picture plus the x offset of 1.
        EXPECT_EQ(sprite.geterasers().get(0)->getwidth(), 10);
        EXPECT_EQ(sprite.geterasers().get(0)->getsurface()->getname(), "eraser:sprite: mover.s16");

        // Overlapping steps, both screen edges, wholly off the screen and back.
        const int path[][2] = {{5, 5},   {8, 7},   {20, 10}, {58, 44},   {60, 45},  {-6, -5},
                               {-3, -4}, {30, 20}, {31, 21}, {-40, -40}, {100, 10}, {10, 10}};
        for (const auto& p : path) {
            // The order matters: the old sprite goes before the rectangle moves, and the
            // background is saved before drawing, or the sprite itself would be saved as
            // background.
            sprite.erase();
            sprite.setrect(uti_rect(p[0], p[1], p[0] + sprite.getwidth(), p[1] + sprite.getheight()));
            sprite.savebackground();
            sprite.draw(0);
            display->flip();
            // The rectangle includes the frame's offsets, so the picture starts 1 right and 2
            // down: the move to 58,44 shows it from 59,46, cut to 5 columns and 2 rows.
            EXPECT_EQ(differences(display->getfrontbuffer(), scene(f, p[0] + 1, p[1] + 2)), 0)
                << "after the move to " << p[0] << "," << p[1];
        }
        // Two more frames without drawing clean both pages.
        for (int i = 0; i < 2; ++i) {
            // The reference frame at -1000 lies wholly off the screen, which leaves the plain
            // background as the wanted picture.
            sprite.erase();
            display->flip();
            EXPECT_EQ(differences(display->getfrontbuffer(), scene(f, -1000, -1000)), 0);
        }
        // The next pass opens a new display, so whatever was made with this one is released first.
        sprite.reset();
        sprite.geterasers().clear();
        display.reset();
    }
}

TEST_F(Erasers, ArrayHandsOutItsErasersInTurn) {
    start(0);
    spr_erasearray a;
    ASSERT_EQ(a.createarray(3, 8, 8, display.get(), "turns"), 0);
    loadsprite(pattern(4, 4));
    // The left edge is i * 10, so each eraser's rectangle tells which save it took last.
    for (int i = 0; i < 5; ++i) {
        sprite.setrect(uti_rect(i * 10, 1, i * 10 + 5, 6));
        sprite.savebackground(&a);
    }
    // Saves 0..4 went to erasers 0, 1, 2, 0, 1.
    EXPECT_EQ(a.get(0)->getrect().left, 30);
    EXPECT_EQ(a.get(1)->getrect().left, 40);
    EXPECT_EQ(a.get(2)->getrect().left, 20);
    EXPECT_EQ(a.getnextindex(), 2);
    // next() hands out the current eraser and then steps on, wrapping from 2 to 0.
    EXPECT_EQ(a.next(), a.get(2));
    EXPECT_EQ(a.next(), a.get(0));
    // The index stands at 1 here, so without the reset the next call would give eraser 1.
    a.resetindex();
    EXPECT_EQ(a.next(), a.get(0));

    spr_erasearray empty;
    EXPECT_EQ(empty.next(), nullptr);
    // With no eraser to hand out, saving does nothing and still answers 0.
    EXPECT_EQ(sprite.savebackground(&empty), 0);
}

TEST_F(Erasers, SaveCutsTheRectangleToTheEraserAndTheScreen) {
    start(0);
    spr_eraser e;
    e.setvga(display.get());
    ASSERT_EQ(e.createsurface(10, 6, "cut"), 0);
    EXPECT_EQ(e.getsurface()->getcolorkeylow(), 255u) << "pure red";
    struct Case {
        uti_rect in;
        int flags;
        int rc;
        uti_rect kept;
    };
    // The cases share one eraser and run in order: a refused save keeps the rectangle before it,
    // so the last three expect the one from the fifth. In the first, the 10 x 6 eraser cuts 2,3 to
    // 12,9.
    const Case cases[] = {
        {{2, 3, 40, 40}, 0, 0, {2, 3, 12, 9}},
        {{-4, -2, 6, 4}, 0, 0, {0, 0, 6, 4}},
        {{60, 45, 70, 51}, 0, 0, {60, 45, 64, 48}},
        {{12, 9, 2, 3}, 0, 0, {2, 3, 12, 9}},        // reversed: put the right way round
        {{2, 3, 40, 40}, 1, 0, {2, 3, 40, 40}},      // rectangle only: not cut to the eraser
        {{-30, -20, -5, -2}, 0, -1, {2, 3, 40, 40}}, // wholly off the screen: nothing kept
        {{70, 10, 80, 12}, 0, -1, {2, 3, 40, 40}},
        {{5, 5, 5, 9}, 0, -1, {2, 3, 40, 40}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(e.save(display->getbackbuffer(), c.in, c.flags), c.rc) << c.in.left << "," << c.in.top;
        const uti_rect& r = e.getrect();
        EXPECT_TRUE(r.left == c.kept.left && r.top == c.kept.top && r.right == c.kept.right &&
                    r.bottom == c.kept.bottom)
            << "kept " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    // Without a manager both calls answer -1; with one, restore still needs an earlier save.
    spr_eraser nomanager;
    EXPECT_EQ(nomanager.save(display->getbackbuffer(), uti_rect(0, 0, 4, 4), 0), -1);
    EXPECT_EQ(nomanager.restore(), -1);
    spr_eraser unsaved;
    unsaved.setvga(display.get());
    EXPECT_EQ(unsaved.restore(), -1);
}

TEST_F(Erasers, RestoreFromASourceSurfaceTakesItsPictureAtTheOffset) {
    start(0);
    vga_surface picture(display->getdirectdraw(), 20, 20, 0, "picture");
    std::vector<uint32_t> pix(400);
    for (int i = 0; i < 400; ++i) pix[size_t(i)] = colour_at(i % 20, i / 20, 9);
    picture.memtosurface(pix.data(), 20, 20, 0x01000000);

    spr_eraser e;
    e.setvga(display.get());
    ASSERT_EQ(e.createsurface(4, 4, "src"), 0);
    // Only the rectangle is kept. It is 6 wide against an eraser of 4, so the pixels checked below
    // must come from the source picture.
    ASSERT_EQ(e.save(display->getbackbuffer(), uti_rect(12, 13, 18, 17), SPR_ERASER_RECTONLY), 0);
    spr_erasersource src{&picture, 10, 10};
    ASSERT_EQ(e.restore(&src), 0);
    // The source's offset is where its corner lies on the screen: screen pixel 12,13 takes picture
    // pixel 2,3.
    for (int y = 13; y < 17; ++y)
        for (int x = 12; x < 18; ++x) EXPECT_EQ(back(x, y), raw(colour_at(x - 10, y - 10, 9))) << x << "," << y;
    EXPECT_EQ(back(11, 13), raw(bg[13 * eraserkw + 11])) << "outside the rectangle nothing changed";

    // A source whose right edge cuts the whole rectangle away answers -1.
    spr_erasersource far{&picture, -8, -8};
    // With the offset -8 the rectangle's left edge, 12, falls on picture column 20, just past the
    // last one, 19.
    EXPECT_EQ(e.restore(&far), -1);
}

TEST_F(Erasers, LostSurfacesAreMadeAgainWithTheirHistoryInTheName) {
    start(0);
    spr_erasearray a;
    ASSERT_EQ(a.createarray(1, 6, 6, display.get(), "lost"), 0);
    spr_eraser* e = a.get(0);
    ASSERT_EQ(e->save(display->getbackbuffer(), uti_rect(1, 1, 7, 7), 0), 0);
    plat::video().lose_surfaces();
    EXPECT_EQ(e->restore(), 0);
    // The new surface is named after the old one: "R:" goes before "eraser:lost", and the usual
    // "eraser:" before that.
    EXPECT_EQ(e->getsurface()->getname(), "eraser:R:eraser:lost");
    EXPECT_FALSE(e->getsurface()->islost());
    EXPECT_EQ(e->getwidth(), 6);

    // saveall(0) takes the background again under each saved rectangle.
    display->restore();
    display->getbackbuffer()->memtosurface(bg.data(), eraserkw, eraserkh, 0x01000000);
    a.saveall(0);
    // Blanks the page, so that anything but black afterwards came from the erasers.
    fillback(0);
    a.restoreall();
    EXPECT_EQ(back(3, 3), raw(bg[3 * eraserkw + 3]));
    // Right and bottom edges are exclusive: the rectangle 1,1 to 7,7 ends at pixel 6,6, so 7,7
    // stays black.
    EXPECT_EQ(back(7, 7), 0u);
}

TEST_F(Erasers, CopiedArrayHasSurfacesOfItsOwnAndNothingSaved) {
    start(0);
    spr_erasearray a;
    ASSERT_EQ(a.createarray(2, 5, 4, display.get(), "orig"), 0);
    a.get(1)->save(display->getbackbuffer(), uti_rect(2, 2, 6, 5), 0);
    // Moves the index off its starting value, so that the copy is seen to take it over.
    a.next();
    spr_erasearray b;
    ASSERT_EQ(b.copy(a), 0);
    ASSERT_EQ(b.getcount(), 2);
    EXPECT_EQ(b.getnextindex(), 1);
    EXPECT_EQ(b.get(1)->getwidth(), 5);
    EXPECT_EQ(b.get(1)->getrect().right, 6);
    // Compares the underlying surfaces, since two wrappers could differ and still share one.
    EXPECT_NE(b.get(1)->getsurface()->getsurface(), a.get(1)->getsurface()->getsurface());
    EXPECT_EQ(b.get(1)->getsurface()->getname(), "eraser:orig");
    EXPECT_EQ(b.get(1)->restore(), -1) << "its own picture was never saved";
}
