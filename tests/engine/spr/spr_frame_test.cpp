/*
 * Checks what happens to a sprite's frames after loading: stretching to a new size, making the
 * surface again, copying the whole sprite and tinting. Each test writes a small sprite file into
 * the scratch folder, loads it through the normal loader, and then reads pixels straight from the
 * frame surfaces. The fixture opens the display and hands it to the sprite before any load, and
 * releases the sprite before the display.
 */
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_surface.h"
#include "spr_fixture.h"

using mtools::SpriteFrame;
using mtools::SpriteWriter;

namespace {

class SpriteFrames : public SprTest {
protected:
    void SetUp() override {
        SprTest::SetUp();
        open();
        sprite.setvga(display.get());
    }
    void TearDown() override {
        sprite.reset();
        SprTest::TearDown();
    }
    // Goes through a one-frame file, so the flags act as they do in a real load; SPR_LOAD_3D
    // changes the size of the surface behind the frame.
    void load(const SpriteFrame& f, int flags) {
        SpriteWriter w;
        w.add(f);
        save("f.s16", w);
        ASSERT_EQ(sprite.load("f.s16", flags, nullptr), 0);
    }
    spr_sprite sprite;
};

// Two halves: left red, right key (transparent), so a stretch shows where each half lands.
SpriteFrame halves(int w, int h) {
    // Only the left half is painted; the rest stays at 0, the key.
    SpriteFrame f(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) f.at(x, y) = 0x000000F8;
    return f;
}

} // namespace

TEST_F(SpriteFrames, ResizeStretchesThePictureOntoANewSurface) {
    for (int flags : {0, int(SPR_LOAD_3D)}) {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        load(halves(10, 6), flags);
        ASSERT_EQ(sprite.resize(37, 19), 0);
        const spr_spriteframe* f = sprite.getframe(0);
        EXPECT_EQ(f->getwidth(), 37);
        EXPECT_EQ(f->getheight(), 19);
        EXPECT_EQ(f->getstretchwidth(), 37);
        EXPECT_EQ(f->getstretchheight(), 19);
        // The smallest powers of two that hold 37 x 19. The frame reports them in both modes, but
        // only the 3D load makes its surface that large.
        EXPECT_EQ(f->getsurfacewidth(), 64);
        EXPECT_EQ(f->getsurfaceheight(), 32);
        vga_surface* s = f->getsurface();
        EXPECT_EQ(s->getwidth(), flags ? 64 : 37);
        EXPECT_EQ(s->getheight(), flags ? 32 : 19);
        // The left half of the picture covers the left half of the new size; the rest keeps
        // the key colour, so it stays transparent.
        const uint32_t red = s->convertcolor(0x000000F8);
        // Each new column takes the source column x * 10 / 37, rounded down: 18 gives 4, still
        // red, and 19 gives 5, the first transparent one.
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 37; ++x) ASSERT_EQ(px(s, x, y), x * 10 / 37 < 5 ? red : 0u) << x << "," << y;
        if (flags) {
            EXPECT_EQ(px(s, 40, 5), 0u) << "texture padding holds the key colour";
        }
    }
}

TEST_F(SpriteFrames, ResizeFailuresReturnTheirCodes) {
    load(halves(4, 4), 0);
    // Calls the frame itself, whose codes tell the cases apart: -1 without a manager, -2 when the
    // surface can't be made or the width is zero.
    spr_spriteframe* f = sprite.getframe(0);
    EXPECT_EQ(f->resize(8, 8, nullptr), -1);
    plat::video().fail(plat::VideoOp::create_surface, plat::vr::out_of_memory, 2);
    EXPECT_EQ(f->resize(8, 8, display.get()), -2);
    EXPECT_EQ(f->getwidth(), 4) << "a failed resize leaves the frame as it was";
    EXPECT_EQ(f->resize(0, 8, display.get()), -2);
}

TEST_F(SpriteFrames, RecreatedSurfaceKeepsItsStretch) {
    load(halves(10, 6), 0);
    ASSERT_EQ(sprite.resize(20, 12), 0);
    spr_spriteframe* f = sprite.getframe(0);
    // The new surface takes the stretched size, 20 x 12, not the 10 x 6 that was loaded, and has
    // its key colour set again.
    ASSERT_EQ(f->createsurface(display.get()), 0);
    EXPECT_EQ(f->getsurface()->getwidth(), 20);
    EXPECT_EQ(f->getstretchwidth(), 20);
    EXPECT_EQ(f->getsurface()->getcolorkeylow(), 0u);
}

TEST_F(SpriteFrames, CopyDuplicatesPicturesWithSurfacesOfTheirOwn) {
    SpriteWriter w;
    SpriteFrame a = pattern(5, 3, 1);
    a.xoffset = 4, a.delay = 9, a.transparency = 20;
    w.add(a);
    w.add(pattern(2, 7, 2));
    save("two.s16", w);
    ASSERT_EQ(sprite.load("two.s16", 0, nullptr), 0);
    // Sets state that the copy must carry over: rectangle, current frame, draw mode and blend
    // mode.
    sprite.setrect(uti_rect(3, 4, 10, 20));
    sprite.setcurframe(1);
    sprite.setdrawmode(DRAWMODE_CENTER);
    sprite.setblendmode(1);

    spr_sprite copy;
    ASSERT_EQ(copy.copy(sprite), 0);
    ASSERT_EQ(copy.getframecount(), 2);
    EXPECT_EQ(copy.getvga(), display.get());
    EXPECT_EQ(copy.getfilename(), "two.s16");
    EXPECT_EQ(copy.getcurframe(), 1);
    EXPECT_EQ(copy.getdrawmode(), DRAWMODE_CENTER);
    EXPECT_EQ(copy.getblendmode(), 1);
    EXPECT_EQ(copy.getrect().left, 3);
    EXPECT_EQ(copy.getwidth(), 6);
    for (int i = 0; i < 2; ++i) {
        const spr_spriteframe* o = sprite.getframe(i);
        const spr_spriteframe* c = copy.getframe(i);
        // Must hold before the pixels are compared, as a shared surface would match itself.
        ASSERT_NE(c->getsurface()->getsurface(), o->getsurface()->getsurface());
        for (int y = 0; y < o->getheight(); ++y)
            for (int x = 0; x < o->getwidth(); ++x) ASSERT_EQ(px(c->getsurface(), x, y), px(o->getsurface(), x, y));
    }
    // A duplicate frame starts without offsets, delay or its own transparency.
    EXPECT_EQ(copy.getframe(0)->getxoffset(), 0);
    // The original has a delay of 9 and a transparency of 20, so these values show that neither
    // was carried over.
    EXPECT_EQ(copy.getframe(0)->getdelay(), 0);
    EXPECT_EQ(copy.getframe(0)->gettransparency(), 100);

    // The copy lives on after the original is gone.
    sprite.reset();
    copy.setrect(uti_rect(0, 0, 10, 10));
    // Drawn from the upper left corner at 0,0 with no frame offset, picture pixel 1,1 lands on
    // screen pixel 1,1.
    copy.setdrawmode(DRAWMODE_UPPERLEFT);
    copy.setcurframe(0);
    // White differs from the expected pixel, whose channels are 40, 20 and 80, so a draw that does
    // nothing is noticed.
    fillback(0x00FFFFFF);
    EXPECT_EQ(copy.draw(1), 0);
    EXPECT_EQ(back(1, 1), raw(pattern(5, 3, 1).at(1, 1)));
}

TEST_F(SpriteFrames, TintBlendsEveryFrameTowardTheColour) {
    load(halves(4, 2), 0);
    ASSERT_EQ(sprite.tint(0x00F8F8F8, 100.0f), 0);
    vga_surface* s = sprite.getframe(0)->getsurface();
    // At 100 the blend reaches the target completely, so nothing of the frame's red is left.
    EXPECT_EQ(px(s, 0, 0), s->convertcolor(0x00F8F8F8));
}
