/*
 * Checks a display's clip stack and gamma ramps by what ends up in its pixels and tables. The clip
 * tests change the stack, fill the whole screen white and compare the number of white pixels with
 * the area the stack should leave open. Each fill starts from a back buffer wiped to zero, so a
 * count can't include pixels of an earlier fill. The gamma tests read the ramp entries, the number
 * of frames shown and the last frame instead.
 */
#include <cstring>

#include "vga_fixture.h"

class ClipperTest : public VgaTest {
protected:
    void SetUp() override {
        VgaTest::SetUp();
        open(VGA_FULLSCREEN);
    }
    vga_clipper& clip() { return display->getbackclipper(); }
    // Fills the whole screen white and counts what reached the back buffer.
    // Clears the back buffer through a lock: fills would be clipped too.
    void wipe() {
        vga_surface& b = *display->getbackbuffer();
        int32_t pitch = 0;
        uint8_t* p = b.locksurface(&pitch);
        ASSERT_NE(p, nullptr);
        // The pitch is the byte length of a stored row and can be larger than the visible width,
        // so the size comes from it and not from 64 pixels.
        std::memset(p, 0, size_t(pitch) * b.getheight());
        b.unlocksurface(p);
    }
    int fill_screen() {
        wipe();
        // ASSERT macros return without a value and so don't compile in a function returning int; a
        // failed fill is recorded here and the count still runs.
        EXPECT_EQ(display->solidrect(0, 0, 63, 47, 0x00FFFFFF), 0);
        return count(*display->getbackbuffer(), 0xFFFF);
    }
};

TEST_F(ClipperTest, StackModesShapeWhatFillsReach) {
    ASSERT_EQ(clip().getcount(), 1) << "reset leaves the screen as the base";
    EXPECT_EQ(fill_screen(), 64 * 48);

    // Screen minus A.
    ASSERT_EQ(clip().push(uti_rect(10, 10, 20, 15), vga_clipper::CLIP_EXCLUDE, 1), 0);
    // Clip rectangles leave out their right and bottom edge: (20 - 10) * (15 - 10) = 50 pixels are
    // lost, and x = 20 is open again.
    EXPECT_EQ(fill_screen(), 64 * 48 - 50);
    EXPECT_EQ(px(*display->getbackbuffer(), 10, 10), 0u);
    EXPECT_EQ(px(*display->getbackbuffer(), 20, 10), 0xFFFFu);

    // ... intersected with B, then with a second hole.
    ASSERT_EQ(clip().push(uti_rect(0, 0, 30, 30), vga_clipper::CLIP_INTERSECT, 1), 0);
    EXPECT_EQ(fill_screen(), 900 - 50);
    ASSERT_EQ(clip().push(uti_rect(25, 25, 40, 40), vga_clipper::CLIP_EXCLUDE, 1), 0);
    // The second hole reaches to 40, but only its 5 x 5 corner inside the 30 x 30 area takes
    // pixels away.
    EXPECT_EQ(fill_screen(), 900 - 50 - 25);
    // A union adds back, and blits are clipped by the same list.
    ASSERT_EQ(clip().push(uti_rect(50, 0, 60, 10), vga_clipper::CLIP_UNION, 1), 0);
    EXPECT_EQ(fill_screen(), 900 - 75 + 100);
    vga_surface tile;
    ASSERT_EQ(tile.create(display->getdirectdraw(), 64, 48, 0, "tile"), 0);
    ASSERT_EQ(tile.solidrect(0, 0, 63, 47, 0x000000FF, nullptr), 0);
    wipe();
    ASSERT_EQ(display->blt(&tile, uti_rect(0, 0, 64, 48), uti_rect(0, 0, 64, 48), 1), 0);
    EXPECT_EQ(count(*display->getbackbuffer(), 0xF800), 900 - 75 + 100);

    // Popping undoes in order.
    uti_rect r = clip().pop(1);
    EXPECT_EQ(std::tuple(r.left, r.top, r.right, r.bottom), std::tuple(50, 0, 60, 10));
    EXPECT_EQ(fill_screen(), 900 - 75);
    // These three pops take off the hole at 25, the 30 x 30 area and A, which leaves the base
    // alone.
    clip().pop(1);
    clip().pop(1);
    clip().pop(1);
    EXPECT_EQ(fill_screen(), 64 * 48);

    // Unknown modes unite.
    ASSERT_EQ(clip().push(uti_rect(0, 0, 10, 10), vga_clipper::CLIP_INTERSECT, 1), 0);
    ASSERT_EQ(clip().push(uti_rect(30, 30, 35, 35), 7, 1), 0);
    EXPECT_TRUE(logged("\nvga_clipper::apply: unknown CLIP MODE flag: 7"));
    // The two squares don't overlap, so 125 can only come from a union: intersecting would leave 0
    // and excluding 100.
    EXPECT_EQ(fill_screen(), 100 + 25);
}

TEST_F(ClipperTest, FullStackAndOverPop) {
    // The pushes pass 0 as their last argument and leave the rebuilding to the single apply()
    // below. Columns wrap at 64, so each rectangle stays on the screen and repeats do no harm.
    for (int i = clip().getcount(); i < vga_clipper::MAX_RECTS; ++i)
        ASSERT_EQ(clip().push(uti_rect(i % 64, 0, i % 64 + 1, 48), vga_clipper::CLIP_EXCLUDE, 0), 0);
    EXPECT_EQ(clip().push(uti_rect(0, 0, 1, 1), vga_clipper::CLIP_EXCLUDE, 0), -1);
    EXPECT_TRUE(logged("vga_clipper: Clip stack exceeded! Increase MAX_RECTS value."));
    ASSERT_EQ(clip().apply(), 0);
    EXPECT_EQ(fill_screen(), 0) << "every column excluded";

    ASSERT_EQ(clip().reset(1), 0);
    EXPECT_EQ(clip().getcount(), 1);
    lines().clear();
    uti_rect base = clip().pop(1);
    EXPECT_TRUE(logged("vga_clipper: over-popped clip stack!"));
    EXPECT_EQ(std::tuple(base.left, base.top, base.right, base.bottom), std::tuple(0, 0, 64, 48));
    // The base survives an over-pop: an exclusion pushed next still leaves the rest of the screen.
    clip().pop(1);
    ASSERT_EQ(clip().push(uti_rect(0, 0, 8, 8), vga_clipper::CLIP_EXCLUDE, 1), 0);
    EXPECT_EQ(fill_screen(), 64 * 48 - 64);

    vga_clipper loose;
    EXPECT_EQ(loose.apply(), -1) << "no device clipper, no manager";
}

TEST_F(ClipperTest, GammaRamps) {
    vga_gammamanager& g = display->getgammamanager();
    ASSERT_TRUE(g.hasgamma());
    struct Case {
        float f;
        uint16_t at1, at255;
    } cases[] = {{1.0f, 255, 65279}, {0.0f, 0, 0}, {2.0f, 511, 65535}, {0.5f, 127, 32639}, {-1.0f, 0, 0}};
    // The expected entries fit index * 256 * factor - 1, held within 0 to 65535: at 0.5, entry 255
    // is 32640 - 1 = 32639, and at 2.0 it stops at 65535.
    for (const Case& c : cases) {
        const int shown = plat::video().present_count();
        g.setgamma(c.f, c.f, c.f);
        EXPECT_EQ(g.getramp().red[0], 0) << c.f;
        EXPECT_EQ(g.getramp().green[1], c.at1) << c.f;
        EXPECT_EQ(g.getramp().blue[255], c.at255) << c.f;
        EXPECT_EQ(plat::video().present_count(), shown + 1) << "a gamma change shows the frame again";
    }
    g.setgamma(1.0f, 0.0f, 1.0f);
    EXPECT_EQ(g.getramp().red[2], 511);
    EXPECT_EQ(g.getramp().green[2], 0);

    // What the player sees follows the ramp: white at factor 0.5 is half bright.
    display->getfrontbuffer()->solidrect(0, 0, 63, 47, 0x00FFFFFF, nullptr);
    g.setgamma(0.5f, 0.5f, 0.5f);
    // Entry 255 at factor 0.5 is 32639 = 0x7F7F, whose high byte gives 0x7F in each channel.
    EXPECT_EQ(plat::video().last_frame().at(3, 3), 0xFF7F7F7Fu);
    g.setgamma(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(plat::video().last_frame().at(3, 3), 0xFF000000u);
}

TEST_F(VgaTest, NoGammaControlMeansSetGammaDoesNothing) {
    // This has to precede open(), since the gamma interface is asked for while the display is
    // being set up.
    plat::video().config().gamma_available = false;
    open(VGA_FULLSCREEN);
    EXPECT_TRUE(logged("vga_gammamanager::init(): ERROR: couldn't Query for gamma interface!"));
    const int shown = plat::video().present_count();
    display->getgammamanager().setgamma(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(plat::video().present_count(), shown);
    vga_gammamanager none;
    EXPECT_EQ(none.init(nullptr), -1);
    EXPECT_TRUE(logged("vga_gammamanager::init(): lpsurf == NULL, wtf?"));
}
