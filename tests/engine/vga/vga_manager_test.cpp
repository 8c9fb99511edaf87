/*
 * Drives a whole display through the headless platform: opening it, drawing, flipping, losing
 * surfaces, changing modes, printing text and listing surfaces. Tests arm a failure or change the
 * platform's state, call the display, then check the return code, the captured log and the raw
 * pixels. Colours go in as 0x00BBGGRR and are read back as 5-6-5 values, so 0x000000FF is expected
 * as 0xF800. Tests that loop over window and full screen call SetUp() themselves, because platform
 * state and log lines would otherwise carry over between rounds.
 */
#include <climits>

#include "vga_fixture.h"

namespace vr = plat::vr;
using plat::VideoOp;

// Each row names the call to break, how many such calls succeed first (after) and how many then
// fail (times). The window's back buffer needs after = 1, to let the front buffer through, and
// times = 2, because a single failure would be made good by the second try.
TEST_F(VgaTest, InitFailuresGiveTheirCodesAndTexts) {
    struct Case {
        const char* what;
        int flags, depth;
        VideoOp op;
        int after;
        int times;
        int code;
        const char* line;
        const char* text;
    } cases[] = {
        {"no device", 1, 16, VideoOp::create_device, 1, 1, -1,
         "\nvga_manager::init: can't create DirectDraw COM object, result code: -2147467259!",
         "\nDirectDrawCreate failed"},
        {"cooperative level", 1, 16, VideoOp::set_cooperative_level, 0, 1, -2,
         "\nvga_manager::init: vga_dd->SetCooperativeLevel fails, error code: -2147467259!",
         "\nvga_dd->SetCooperativeLevel failed"},
        {"front buffer", 1, 16, VideoOp::create_surface, 0, 1, -4, "m_front.create FAILED!",
         "\ncouldn't create front surface"},
        {"window front buffer", 0, 16, VideoOp::create_surface, 0, 1, -4, "vga_manager::init: create failed!",
         "\ncouldn't create front surface"},
        {"attached back buffer", 1, 16, VideoOp::get_attached_surface, 0, 1, -5,
         "vga_manager::init: createattached failed!", "\ncouldn't get pointer to back surface"},
        {"window back buffer, both tries", 0, 16, VideoOp::create_surface, 1, 2, -5, "Can't create the backbuffer!",
         "\ncouldn't get pointer to back surface"},
        {"pixel format", 1, 16, VideoOp::get_pixel_format, 0, 1, -12, "\nCouldn't get pixel format... wtf?",
         "\ncouldn't get surface capabilities"},
    };
    // The depth is 16 in each row, which is why the mode text checked below can be fixed. The
    // constructor throws on failure, so display stays empty and no reset is needed between rows.
    for (const Case& c : cases) {
        SetUp();
        // The driver enumeration creates one device before init does.
        plat::video().fail(c.op, vr::generic, c.times, c.after);
        EXPECT_EQ(open_code(c.flags, 64, 48, c.depth), c.code) << c.what;
        EXPECT_TRUE(logged(c.line)) << c.what << "\n" << log_text();
        EXPECT_TRUE(logged("Unable to set graphics mode 64x48x16, error code " + std::to_string(c.code) + "!"))
            << c.what;
        EXPECT_TRUE(logged(c.text)) << c.what;
        // The constructor threw, so no vga_manager destructor runs; surfaces made before the
        // failing step must still have left the shared list.
        EXPECT_TRUE(vga_surface::surfacelist().empty()) << c.what << ": a failed display keeps no surface";
    }
}

// open_code() gives 1 for success and the init code otherwise. The fixture offers 64 x 48 at 16
// and 32 bits but 32 x 24 at 16 only, so the same flag has to settle on different depths.
TEST_F(VgaTest, DepthSearchAndRefusedModes) {
    // Only 16 bits at 32 x 24.
    EXPECT_EQ(open_code(VGA_FULLSCREEN | VGA_BESTDEPTH, 32, 24, 16), 1);
    EXPECT_EQ(display->getdepth(), 16);
    EXPECT_EQ(display->getfrontbuffer()->getbpp(), 16);
    // Release the display before opening the next one: make_unique builds the new object before
    // the assignment destroys the old, so two displays would otherwise exist at once.
    display.reset();
    EXPECT_EQ(open_code(VGA_FULLSCREEN | VGA_BESTDEPTH, 64, 48, 16), 1);
    EXPECT_EQ(display->getdepth(), 32) << "the deepest offered mode wins";
    display.reset();
    EXPECT_EQ(open_code(VGA_FULLSCREEN | VGA_BESTDEPTH, 32, 24, 24), -3) << "16 is below the request";
    EXPECT_TRUE(logged("\nSetDisplayMode doesn't return DD_OK - bad x/y size or color depth"));
    // Without VGA_BESTDEPTH the depth is taken as given, and 32 x 24 isn't offered at 32 bits.
    EXPECT_EQ(open_code(VGA_FULLSCREEN, 32, 24, 32), -3);
    // A window takes any size in the desktop's format.
    EXPECT_EQ(open_code(0, 50, 30, 16), 1);
    EXPECT_EQ(display->getbackbuffer()->getwidth(), 50);
    EXPECT_EQ(plat::video().window().client_width(), 50);
    EXPECT_EQ(display->getflags(), VGA_3DBUFFERS) << "bit 8 is added once, by OR";
}

TEST_F(VgaTest, SecondInitIsRefusedAndChangesNothing) {
    open(VGA_FULLSCREEN);
    // Forget the calls made by open(), so that the total below counts only what the refused init
    // does.
    plat::video().clear_calls();
    EXPECT_EQ(display->init(32, 24, 16, 0, nullptr), -8);
    EXPECT_TRUE(logged("\nvga_manager:  I've already been inited. wtf?"));
    EXPECT_EQ(plat::video().total_calls(), 0);
    EXPECT_TRUE(display->isfullscreen());
    EXPECT_EQ(display->getscreenrect().right, 64);
}

TEST_F(VgaTest, InitLogsSuccessCapsAndFormat) {
    open(VGA_FULLSCREEN);
    // The masks are logged in decimal: 63488 is 0xF800, 2016 is 0x07E0 and 31 is 0x001F, the 5-6-5
    // layout. The texts must match whole lines, including the leading line break where there is
    // one.
    for (const char* l :
         {"\nvga_manager::init: success!", "\nvga_gfxcaps::printall:", "\nHardware support  : YES",
          "\nColor fill support: YES", "\nDest. Colorkeying : NO", "\nSource Colorkeying: YES",
          "\nOverlays           : NO", "\nTotal Video Memory: 67108864 bytes (65536 K)", "\nResolution: 64x48x16 bpp",
          "\nRed - Mask: 63488, Bits: 5", "\nGrn - Mask: 2016, Bits: 6", "\nBlu - Mask: 31, Bits: 5",
          "vga_gammamanager::init(): got gamma interface, returning success!",
          "\nvga_displaydriverarray_enumerate: successful enum of \"display\" (Software display)!",
          "\nvga_enumdisplaymodes: successfully enumerated display mode: 64x48x16",
          "\nd3d_enumdevices:  successful enumeration of \"Software rasterizer\" (Blended quads in software)"})
        EXPECT_TRUE(logged(l)) << l;
    EXPECT_FALSE(logged("\n  Max Vis. Overlays :0")) << "no overlay lines without overlays";
    const auto& drivers = display->getdrivers();
    ASSERT_EQ(drivers.size(), 1u);
    // Three of these modes are the ones the fixture adds, so this number changes with the
    // fixture's list as well as with the platform's own modes.
    EXPECT_EQ(drivers[0].modes.size(), 11u);
    ASSERT_EQ(drivers[0].devices.size(), 1u);
    EXPECT_EQ(drivers[0].devices[0].guid[0], plat::device3d_hal_guid[0]);
    EXPECT_EQ(display->getactivesurface(), display->getbackbuffer());
    EXPECT_EQ(display->getfrontbuffer()->getbackbuffercount(), 1);
}

TEST_F(VgaTest, FullScreenFlipSwapsPagesWindowFlipCopies) {
    for (int flags : {int(VGA_FULLSCREEN), 0}) {
        SetUp();
        open(flags);
        vga_surface& front = *display->getfrontbuffer();
        vga_surface& back = *display->getbackbuffer();
        EXPECT_EQ(count(front, 0), 64 * 48) << "init cleared the screen";
        // Red goes to the back buffer only; the front is still black from init, which lets the
        // checks after the flip tell a swap from a copy.
        ASSERT_EQ(display->solidrect(0, 0, 63, 47, 0x000000FF), 0);
        ASSERT_EQ(vga_flip(), 0);
        EXPECT_EQ(count(front, 0xF800), 64 * 48);
        if (flags) {
            EXPECT_EQ(count(back, 0), 64 * 48) << "after a flip the back buffer holds the frame before";
        } else {
            EXPECT_EQ(count(back, 0xF800), 64 * 48) << "a window's flip copies";
        }
        // The shown frame is read as alpha, red, green, blue with 8 bits each, so the full 5-bit
        // red of 0xF800 appears as 0xFF.
        EXPECT_EQ(plat::video().last_frame().at(10, 10), 0xFFFF0000u);

        lines().clear();
        // Blue this time, so no pixel left from the red frame can pass for a cleared one. The log
        // prints the colour in decimal: 0x00FF0000 is 16711680.
        ASSERT_EQ(display->clearscreen(0x00FF0000), 0);
        EXPECT_EQ(count(front, 0x001F), 64 * 48);
        EXPECT_EQ(count(back, 0x001F), 64 * 48) << "both pages cleared";
        EXPECT_TRUE(logged("vga_manager::clearscreen: solid rect on page 1, color 16711680"));
        EXPECT_FALSE(logged("vga_manager::clearscreen: solid rect on page 2, color 16711680"));
        // The display has to go before the next SetUp() resets the platform under it. After the
        // last round this also leaves vga_flip() without a display.
        display.reset();
    }
    EXPECT_EQ(vga_flip(), -1) << "no display";
}

TEST_F(VgaTest, BltResults) {
    open(0);
    vga_surface sprite;
    ASSERT_EQ(sprite.create(display->getdirectdraw(), 4, 4, 0, "sprite"), 0);
    // Red fills the top left 2 x 2 quarter, green the bottom right one, and the rest is black, the
    // colour that becomes the key.
    const uint32_t pix[16] = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF00, 0xFF00, 0, 0, 0xFF00, 0xFF00};
    // No pixel equals 0xFFFFFFFF, so this key value makes the copy keep all colours as they are.
    ASSERT_EQ(sprite.memtosurface(pix, 4, 4, 0xFFFFFFFF), 0);
    ASSERT_EQ(sprite.setcolorkey(0, 0), 0);
    vga_surface& back = *display->getbackbuffer();
    // A white background tells the two modes apart: a skipped black pixel stays 0xFFFF, a copied
    // one becomes 0.
    ASSERT_EQ(display->solidrect(0, 0, 63, 47, 0x00FFFFFF), 0);

    ASSERT_EQ(display->blt(&sprite, uti_rect(0, 0, 4, 4), uti_rect(10, 10, 14, 14), 0), 0);
    EXPECT_EQ(px(back, 10, 10), 0xF800u);
    EXPECT_EQ(px(back, 12, 10), 0xFFFFu) << "keyed: black is see-through";
    ASSERT_EQ(display->blt(&sprite, uti_rect(0, 0, 4, 4), uti_rect(20, 10, 24, 14), 1), 0);
    EXPECT_EQ(px(back, 22, 10), 0u) << "opaque";
    ASSERT_EQ(display->blt(&sprite, uti_rect(0, 0, 4, 4), uti_rect(30, 10, 38, 18), 1), 0);
    // Each source pixel covers 2 x 2 here, so offset 3 reads source pixel 1, which is red, and
    // offset 4 reads source pixel 2, which is black.
    EXPECT_EQ(px(back, 33, 13), 0xF800u) << "stretched twice as large";
    EXPECT_EQ(px(back, 34, 13), 0u);
    // Clipped by the back buffer's clip list, not refused.
    ASSERT_EQ(display->blt(&sprite, uti_rect(0, 0, 4, 4), uti_rect(62, 46, 66, 50), 1), 0);
    // Only the first two columns and rows of the target lie on the 64 x 48 screen, so the corner
    // shows source pixel (1, 1), which is red.
    EXPECT_EQ(px(back, 63, 47), 0xF800u);

    EXPECT_EQ(display->blt(nullptr, uti_rect(0, 0, 4, 4), uti_rect(0, 0, 4, 4), 0), -1);
    EXPECT_TRUE(logged("\nvga_blt: passing NULL as surf."));
    // The source rectangle is 5 wide on a sprite of 4, so the blit itself fails. The report comes
    // as several log lines, each checked alone because logged() compares whole lines.
    EXPECT_EQ(display->blt(&sprite, uti_rect(0, 0, 5, 4), uti_rect(0, 0, 5, 4), 0), -2);
    EXPECT_TRUE(logged("\nvga_manager::blt: vga_back->Blt failed SRC: (0,0)->(5,4), "));
    EXPECT_TRUE(logged("DEST: (0,0)->(5,4)."));
    EXPECT_TRUE(logged("Reason: 88760096 (DDERR_INVALIDRECT)"));
    sprite.getsurface()->lose();
    EXPECT_EQ(display->blt(&sprite, uti_rect(0, 0, 4, 4), uti_rect(0, 0, 4, 4), 0), -4);
    vga_surface empty;
    ASSERT_EQ(display->setactivesurface(&empty), 0);
    // The sprite is still lost at this point, so -3 and not -4 shows that an empty target is
    // reported ahead of a lost source.
    EXPECT_EQ(display->blt(&sprite, uti_rect(0, 0, 4, 4), uti_rect(0, 0, 4, 4), 0), -3);
    EXPECT_EQ(display->setactivesurface(nullptr), -1);
    EXPECT_TRUE(logged("vga_manager::setactivesurface: surf = NULL, wtf?"));
}

TEST_F(VgaTest, LinesBoxesAndScreenClipping) {
    open(VGA_FULLSCREEN);
    vga_surface& back = *display->getbackbuffer();
    ASSERT_EQ(display->hline(-10, 1000, 5, 0x00FFFFFF), 0);
    EXPECT_EQ(count(back, 0xFFFF), 64);
    // The column has 48 pixels, but (63, 5) is already white from the row above, so the count
    // grows by 47. The extreme ends make sure that clipping doesn't overflow an int.
    ASSERT_EQ(display->vline(INT_MIN, INT_MAX, 63, 0x00FFFFFF), 0);
    EXPECT_EQ(count(back, 0xFFFF), 64 + 47);
    EXPECT_EQ(display->hline(0, 10, 48, 0x00FFFFFF), 0) << "a line just below the screen is nothing";
    EXPECT_EQ(display->solidrect(64, 0, 70, 5, 0x00FFFFFF), 0);

    display->clearscreen(0);
    ASSERT_EQ(display->filledbox(2, 2, 6, 5, 0x000000FF, 0x00FFFFFF), 0);
    // Both corners belong to the box: x 2 to 6 and y 2 to 5 give 5 * 4 = 20 pixels, of which 3 * 2
    // are interior and 14 border. The fill colour is passed before the border colour.
    EXPECT_EQ(count(back, 0xF800), 3 * 2) << "interior";
    EXPECT_EQ(count(back, 0xFFFF), 5 * 4 - 6) << "border";

    // The first of the four fills failing makes the box fail, though the last succeeds.
    plat::video().fail(VideoOp::blt, vr::generic, 1);
    EXPECT_EQ(display->box(10, 10, 20, 20, 0x00FFFFFF), -1);
    // The bottom edge is there although an earlier edge failed, so box() carries on and reports
    // the failure at the end.
    EXPECT_EQ(px(back, 15, 20), 0xFFFFu);
    // Only one failure was armed, so the same call now succeeds.
    EXPECT_EQ(display->box(10, 10, 20, 20, 0x00FFFFFF), 0);
}

TEST_F(VgaTest, RestoreAfterLoss) {
    for (int flags : {int(VGA_FULLSCREEN), 0}) {
        SetUp();
        open(flags);
        EXPECT_EQ(display->restore(), 0) << "nothing lost";
        plat::video().lose_surfaces();
        // Clearing after the loss makes the mode count cover restore() alone: one mode switch in
        // full screen, none in a window.
        plat::video().clear_calls();
        EXPECT_EQ(display->restore(), 1);
        EXPECT_EQ(plat::video().calls(VideoOp::set_display_mode), flags ? 1 : 0);
        EXPECT_FALSE(display->getfrontbuffer()->islost());
        EXPECT_FALSE(display->getbackbuffer()->islost()) << "a window's back buffer is restored too";
        // Restored surfaces come back with undefined contents in DirectDraw, so black on both
        // buffers is something restore() has to bring about.
        EXPECT_EQ(count(*display->getfrontbuffer(), 0), 64 * 48);
        EXPECT_EQ(count(*display->getbackbuffer(), 0), 64 * 48);
        vga_surface sprite;
        // A new sprite, a blit and a flip show that the restored surfaces can be used again, not
        // just that they no longer count as lost.
        ASSERT_EQ(sprite.create(display->getdirectdraw(), 4, 4, VGA_SURF_SYSMEM, "s"), 0);
        EXPECT_EQ(display->blt(&sprite, uti_rect(0, 0, 4, 4), uti_rect(0, 0, 4, 4), 1), 0);
        EXPECT_EQ(vga_flip(), 0);
        display.reset();
    }
}

TEST_F(VgaTest, SetModeAndToggleKeepADisplay) {
    open(VGA_FULLSCREEN);
    std::vector<int> stages;
    // The hook gets stage 0 before the buffers are replaced and stage 1 once they are back. It
    // holds stages by reference, so calls to the hook have to end before this function does.
    display->setreinithook([&](int stage) {
        stages.push_back(stage);
        // Between the two calls the old back buffer is gone; after, the new one is there.
        if (stage == 1) {
            EXPECT_NE(display->getbackbuffer()->getsurface(), nullptr);
        }
    });
    plat::video().clear_calls();
    EXPECT_EQ(display->setmode(64, 48, 16), 0);
    EXPECT_EQ(plat::video().total_calls(), 0) << "the current mode touches nothing";

    // A return of 1 means that the mode was changed, while the call before gave 0 for nothing to
    // do.
    EXPECT_EQ(display->setmode(32, 24, 16), 1);
    EXPECT_EQ(display->getscreenrect().right, 32);
    EXPECT_EQ(display->getbackbuffer()->getwidth(), 32);
    EXPECT_EQ(display->getactivesurface(), display->getbackbuffer());
    // Two entries are the new front and back buffers; a larger number would mean that the old pair
    // was still registered.
    EXPECT_EQ(vga_surface::surfacelist().size(), 2u);
    EXPECT_TRUE(logged("vga_gammamanager::uninit(): entered function."));
    EXPECT_TRUE(logged("vga_gammamanager::init(): releasing gamma interface."));
    // One pair of calls for two setmode calls: the request for the current mode didn't reach the
    // hook.
    EXPECT_EQ(stages, (std::vector{0, 1}));

    // A mode the driver refuses: the failing code, and the display as it was.
    EXPECT_EQ(display->setmode(33, 24, 16), -3);
    EXPECT_EQ(display->getscreenrect().right, 32);
    EXPECT_TRUE(display->isfullscreen());
    EXPECT_EQ(display->solidrect(0, 0, 31, 23, 0x000000FF), 0);
    EXPECT_EQ(vga_flip(), 0);

    EXPECT_EQ(display->togglefullscreen(), 0);
    EXPECT_FALSE(display->isfullscreen());
    EXPECT_FALSE(plat::video().window().fullscreen());
    EXPECT_EQ(display->getfrontbuffer()->getbackbuffercount(), 0);
    EXPECT_TRUE(logged("\nvga_manager::togglefullscreen: exiting function."));
    // Full screen again, but the window's mode is not offered full screen at 32 bits.
    ASSERT_EQ(display->setmode(32, 24, 32), 1);
    EXPECT_EQ(display->togglefullscreen(), -3);
    EXPECT_FALSE(display->isfullscreen()) << "back to the window that worked";
    EXPECT_EQ(display->getbackbuffer()->getwidth(), 32);
    EXPECT_EQ(vga_flip(), 0);
}

TEST_F(VgaTest, TextAndFormattedText) {
    open(0);
    vga_surface& back = *display->getbackbuffer();
    ASSERT_EQ(display->vgaprint("I", 10, 10, 0x00FFFFFF), 0);
    // The I's top row is ".###.".
    EXPECT_EQ(px(back, 11, 10), 0xFFFFu);
    EXPECT_EQ(px(back, 13, 10), 0xFFFFu);
    EXPECT_EQ(px(back, 10, 10), 0u) << "transparent background";
    EXPECT_EQ(px(back, 14, 10), 0u);
    ASSERT_EQ(display->vgaprintf(0, 30, 0x00FFFFFF, "%d%%", 50), 0);
    EXPECT_GT(count(back, 0xFFFF), 10);

    // The same 513 characters are used twice: as an argument they are cut and drawn, as the format
    // itself they are refused.
    const std::string long_format(513, 'x');
    const int before = count(back, 0xFFFF);
    EXPECT_EQ(display->vgaprintf(0, 0, 0x00FFFFFF, "%s", long_format.c_str()), 0) << "long arguments are cut";
    EXPECT_GT(count(back, 0xFFFF), before);
    // Wipe the cut text, so that a white count of 0 proves that the refused format drew nothing.
    display->clearscreen(0);
// A format too long to print, on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    EXPECT_EQ(display->vgaprintf(0, 0, 0x00FFFFFF, long_format.c_str()), -1);
#pragma GCC diagnostic pop
    EXPECT_EQ(count(back, 0xFFFF), 0);

    back.getsurface()->lose();
    EXPECT_EQ(display->vgaprint("x", 0, 0, 0), -1);
    EXPECT_TRUE(logged("\nvga_manager::vgaprint: GetDC fails for vga_back, reason:"));
}

TEST_F(VgaTest, TextFailuresSayWhichStepFailed) {
    open(0);
    vga_surface& back = *display->getbackbuffer();
    struct Case {
        const char* what;
        VideoOp op;
        int result;
        std::string line;
        bool drawn;
    };
    // A failure at draw_text leaves no text, whereas one at release_text comes after drawing, so
    // the letter is on the surface even though the call reports -2.
    const Case cases[] = {
        {"no surface for text", VideoOp::draw_text, -1,
         "\nvga_manager::vgaprint: GetDC fails for vga_back, reason:", false},
        // The error's low 16 bits: 0x887601C2 & 0xFFFF = 450.
        {"not handed back", VideoOp::release_text, -2,
         "\nvga_manager::vgaprint: ReleaseDC fails for vga_back, err: 450", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen is cleared before the failure is armed, so the letter from the last row can't
        // be mistaken for this one.
        display->clearscreen(0);
        lines().clear();
        plat::video().fail(c.op, plat::vr::surface_lost);
        EXPECT_EQ(display->vgaprint("I", 10, 10, 0x00FFFFFF), c.result);
        EXPECT_TRUE(logged(c.line)) << log_text();
        // Comparing two bools checks both directions: the pixel must be set when text is expected
        // and clear when it isn't.
        EXPECT_EQ(px(back, 11, 10) == 0xFFFFu, c.drawn);
        EXPECT_EQ(display->vgaprintf(10, 20, 0x00FFFFFF, "%d", 1), 0) << "one failure only";
    }
}

TEST_F(VgaTest, SurfaceTable) {
    open(VGA_FULLSCREEN);
    vga_surface extra;
    ASSERT_EQ(extra.create(display->getdirectdraw(), 10, 10, VGA_SURF_SYSMEM | VGA_SURF_3D, "extra"), 0);
    lines().clear();
    display->printsurfacestats(5, -1);
    EXPECT_TRUE(logged("\n# of surfaces under management: 3"));
    // Each surface counts its pixels plus 56 bytes: 2 * (6144 + 56) + 200 + 56 = 12656. The video
    // total has only the pixels of the two screen buffers, 12288, since the extra surface is in
    // system memory.
    EXPECT_TRUE(logged("\nTotal memory used by surfaces: " + std::to_string(2 * (64 * 48 * 2 + 56) + 200 + 56)));
    EXPECT_TRUE(logged("\nVideo memory used by surfaces: " + std::to_string(2 * 64 * 48 * 2)));
    EXPECT_TRUE(logged("\n#    pointer  memory     xdim ydim cdepth gfxmem bb 3D tx comment"));
    EXPECT_EQ(lines().size(), 6u) << "first index past the end: totals and header only";
    lines().clear();
    // First and last index are both included, so 2, 2 adds exactly one row to the six lines of
    // totals and header.
    display->printsurfacestats(2, 2);
    ASSERT_EQ(lines().size(), 7u);
    char want[200];
    // The pointer is printed from its low 32 bits, hence the cast to unsigned. The 256 is 10 * 10
    // * 2 bytes of pixels plus 56.
    std::snprintf(want, sizeof want, "\n#  2 %x        256 0010 0010 5,6,5  NO     00 Y  N  \"extra\"",
                  unsigned(uintptr_t(extra.getsurface())));
    EXPECT_EQ(lines().back(), want);
}
