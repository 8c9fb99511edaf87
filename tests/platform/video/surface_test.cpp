/*
 * Checks the video layer from pixel formats up to window messages, against a headless backend that
 * keeps the last shown frame and counts presents and calls. Tests drive a device into full-screen
 * or windowed mode, write to surfaces, then compare surface pixels with the frame that reached the
 * screen, so a wrong write and a wrong present can be told apart. Settings, injected failures and
 * the window belong to the shared plat::video() object, and several tests change its configuration
 * after the device exists to see the change take effect. Window tests post events, pump them, and
 * look at what the callback, procedure or queue received.
 */
#include <algorithm>

#include "platform/video/gamma_control.h"
#include "platform/video/presenter.h"
#include "platform/video/text_face.h"
#include "platform/video/window.h"
#include "video_fixture.h"

namespace vr = plat::vr;
namespace caps = plat::caps;
using plat::Rect;
using plat::VideoOp;

// Narrow channels must reach the full 0 to 255, so the low bits are filled from the top ones
// instead of being left at zero. In 565, 0x8410 has red 16, green 32 and blue 16: red gives 16 <<
// 3 | 16 >> 2 = 132, and green, with its sixth bit, gives 32 << 2 | 32 >> 4 = 130. That is why
// equal-looking greys differ by format: 0x4210 in 555 gives 132 for all three.
TEST(PixelFormatTest, ChannelsWidenToFullRangeAndBack) {
    struct Case {
        plat::PixelFormat f;
        uint32_t raw;
        uint8_t r, g, b;
    } cases[] = {
        {plat::PixelFormat::rgb565(), 0xF800, 255, 0, 0},
        {plat::PixelFormat::rgb565(), 0x07E0, 0, 255, 0},
        {plat::PixelFormat::rgb565(), 0x001F, 0, 0, 255},
        {plat::PixelFormat::rgb565(), 0x8410, 132, 130, 132},
        {plat::PixelFormat::rgb555(), 0x7C00, 255, 0, 0},
        {plat::PixelFormat::rgb555(), 0x03E0, 0, 255, 0},
        {plat::PixelFormat::rgb555(), 0x4210, 132, 132, 132},
        {plat::PixelFormat::xrgb8888(), 0x123456, 0x12, 0x34, 0x56},
    };
    for (const Case& c : cases) {
        uint8_t r, g, b;
        c.f.to_rgb(c.raw, r, g, b);
        EXPECT_EQ(std::tuple(r, g, b), std::tuple(c.r, c.g, c.b)) << std::hex << c.raw;
        // Narrowing again must give the same raw value: 132 >> 3 is 16 once more, so a round trip
        // loses nothing.
        EXPECT_EQ(c.f.from_rgb(r, g, b), c.raw) << std::hex << c.raw;
    }
    // White stays white although green drops from six bits to five; the unused top bit of 555
    // stays clear, hence 0x7FFF and not 0xFFFF.
    EXPECT_EQ(plat::PixelFormat::rgb565().convert_to(plat::PixelFormat::rgb555(), 0xFFFF), 0x7FFFu);
    EXPECT_EQ(plat::PixelFormat::xrgb8888().convert_to(plat::PixelFormat::rgb565(), 0x00FF0000), 0xF800u);
}

// Holds the primary and its back buffer for tests that need a screen. Windowed tests use the
// device the fixture already has and fill front themselves; full-screen ones call go_full_screen
// first.
class DeviceTest : public VideoTest {
protected:
    // Full screen at 64 x 48 x bpp with a flip chain.
    void go_full_screen(int bpp = 16) {
        // set_display_mode accepts only sizes and depths in the driver's list, so this small mode
        // has to be added before it is asked for.
        plat::video().config().drivers[0].modes.push_back({64, 48, bpp});
        ASSERT_EQ(plat::video().create_device(nullptr, device), vr::ok);
        // The exclusive level comes before the surface: a primary with a back buffer is refused
        // with no_exclusive_mode without it.
        ASSERT_EQ(device->set_cooperative_level(nullptr, true), vr::ok);
        ASSERT_EQ(device->set_display_mode(64, 48, bpp), vr::ok);
        // Zero width and height leave the size to the display mode, here 64 x 48; the last 1 asks
        // for one back buffer.
        ASSERT_EQ(device->create_surface({caps::primary, 0, 0, 1}, front), vr::ok);
        ASSERT_EQ(front->attached_back_buffer(back), vr::ok);
    }
    std::shared_ptr<plat::Surface> front, back;
};

TEST_F(DeviceTest, FlipSwapsFrontAndBackAndShowsTheNewFront) {
    go_full_screen();
    EXPECT_EQ(front->width(), 64);
    EXPECT_TRUE(plat::video().window().fullscreen());
    ASSERT_EQ(front->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 0x1111), vr::ok);
    ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 0x2222), vr::ok);
    // Counted after both fills, so a present caused by writing to the front does not disturb the
    // count for the flip.
    const int shown = plat::video().present_count();
    ASSERT_EQ(front->flip(), vr::ok);
    EXPECT_EQ(front->pixel(5, 5), 0x2222u);
    EXPECT_EQ(back->pixel(5, 5), 0x1111u) << "after a flip the back buffer holds the frame before";
    EXPECT_EQ(plat::video().present_count(), shown + 1);
    uint8_t r, g, b;
    // On a 565 screen 0x2222 splits into 4, 17 and 2, which widen to 33, 69 and 16, so the shown
    // pixel is 0xFF214510.
    front->format().to_rgb(0x2222, r, g, b);
    // The shown frame is the front through the (identity) ramp.
    EXPECT_EQ(plat::video().last_frame().at(5, 5), 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b);

    // Writes to the back buffer show nothing until the next flip.
    ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 0x3333), vr::ok);
    EXPECT_EQ(plat::video().present_count(), shown + 1);
    // Only the front of a chain can be flipped, even though the back buffer belongs to the same
    // chain.
    EXPECT_EQ(back->flip(), vr::not_flippable);
}

TEST_F(DeviceTest, WindowedPrimaryCoversTheClientAreaAndShowsEveryWrite) {
    // The client size is set before the primary is created, which takes its 40 x 30 from it.
    plat::video().window().set_client_size(40, 30);
    ASSERT_EQ(device->set_cooperative_level(nullptr, false), vr::ok);
    EXPECT_EQ(device->create_surface({caps::primary, 0, 0, 1}, front), vr::no_exclusive_mode);
    ASSERT_EQ(device->create_surface({caps::primary, 0, 0, 0}, front), vr::ok);
    EXPECT_EQ(front->width(), 40);
    EXPECT_EQ(front->height(), 30);
    std::shared_ptr<plat::Surface> second;
    // The refusal depends on front still being held: one primary may exist at a time.
    EXPECT_EQ(device->create_surface({caps::primary, 0, 0, 0}, second), vr::primary_exists);
    EXPECT_EQ(front->flip(), vr::not_flippable);
    EXPECT_EQ(front->attached_back_buffer(back), vr::not_found);

    // With no flip in windowed mode, a blit to the primary has to present by itself, once per
    // blit.
    const int shown = plat::video().present_count();
    auto buf = offscreen(40, 30);
    ASSERT_EQ(buf->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 0xF800), vr::ok);
    ASSERT_EQ(front->blt(nullptr, buf.get(), nullptr, plat::blt::wait), vr::ok);
    EXPECT_EQ(plat::video().present_count(), shown + 1);
    // The last pixel of the 40 x 30 area shows that the copy reached the far corner; 0xF800 is
    // full red in 565.
    EXPECT_EQ(plat::video().last_frame().at(39, 29), 0xFFFF0000u);
}

TEST_F(DeviceTest, DisplayModesComeFromTheDriverList) {
    EXPECT_EQ(device->mode(), plat::video().config().desktop);
    EXPECT_EQ(device->set_display_mode(800, 600, 32), vr::ok);
    EXPECT_EQ(device->format(), plat::PixelFormat::xrgb8888());
    // Depth counts as part of a mode: 800 x 600 is listed at 32 bits, yet the same size at 24 is
    // refused.
    EXPECT_EQ(device->set_display_mode(800, 600, 24), vr::invalid_mode);
    EXPECT_EQ(device->set_display_mode(801, 600, 16), vr::invalid_mode);
    EXPECT_EQ((device->mode()), (plat::DisplayMode{800, 600, 32})) << "a refused mode changes nothing";
    ASSERT_EQ(device->restore_display_mode(), vr::ok);
    EXPECT_EQ(device->mode(), plat::video().config().desktop);
    // Set while the device is already in use: format() follows the configuration when asked, so no
    // new device or mode change is needed.
    plat::video().config().use_555 = true;
    EXPECT_EQ(device->format(), plat::PixelFormat::rgb555());

    std::vector<plat::DriverInfo> drivers;
    ASSERT_EQ(plat::video().enumerate(drivers), vr::ok);
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_FALSE(drivers[0].has_guid);
    EXPECT_EQ(drivers[0].modes.size(), 8u);
    ASSERT_EQ(drivers[0].devices3d.size(), 1u);
    EXPECT_EQ(drivers[0].devices3d[0].guid, plat::device3d_hal_guid);
    // An unknown guid is an error and does not fall back to the default driver, which a null guid
    // selects.
    plat::VideoGuid unknown{1};
    std::shared_ptr<plat::VideoDevice> d;
    EXPECT_EQ(plat::video().create_device(&unknown, d), vr::invalid_params);
}

TEST_F(DeviceTest, LossFailsEveryOperationUntilRestoreAndContentsAreGone) {
    go_full_screen();
    auto vram = offscreen(8, 8), sysmem = offscreen(8, 8, caps::system_memory);
    for (auto* s : {vram.get(), sysmem.get(), back.get()})
        ASSERT_EQ(s->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 0x4321), vr::ok);
    // Called without an argument, this takes the flip chain and the video memory surface but
    // spares system memory.
    plat::video().lose_surfaces();
    EXPECT_TRUE(front->is_lost());
    EXPECT_TRUE(back->is_lost());
    EXPECT_TRUE(vram->is_lost());
    EXPECT_FALSE(sysmem->is_lost()) << "system memory survives unless asked";
    uint8_t* bits;
    int32_t pitch;
    EXPECT_EQ(vram->lock(&bits, &pitch), vr::surface_lost);
    EXPECT_EQ(vram->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 1), vr::surface_lost);
    // A lost source is enough to fail a blit, even though the destination is intact.
    EXPECT_EQ(sysmem->blt(nullptr, vram.get(), nullptr, 0), vr::surface_lost);
    EXPECT_EQ(vram->draw_text(0, 0, "x", 1), vr::surface_lost);
    EXPECT_EQ(front->flip(), vr::surface_lost);

    // Restoring the primary restores its whole flip chain.
    ASSERT_EQ(front->restore(), vr::ok);
    EXPECT_FALSE(back->is_lost());
    EXPECT_EQ(front->flip(), vr::ok);
    EXPECT_NE(back->pixel(1, 1), 0x4321u) << "contents do not survive a loss";
    // Restoring the chain does not cover other surfaces; each offscreen one needs its own restore
    // and must then be refilled, here from the surviving system memory copy.
    ASSERT_EQ(vram->restore(), vr::ok);
    EXPECT_EQ(vram->blt(nullptr, sysmem.get(), nullptr, 0), vr::ok);
    EXPECT_EQ(vram->pixel(7, 7), 0x4321u);

    plat::video().lose_surfaces(true);
    EXPECT_TRUE(sysmem->is_lost());
}

TEST_F(DeviceTest, VideoMemoryRunsOutAndComesBack) {
    // The limit is 102,400 bytes. At two bytes a pixel, 100 x 100 takes 20,000 and fits, while 300
    // x 300 takes 180,000 and does not; the same size in system memory is accepted.
    plat::video().config().video_memory = 100 * 1024;
    auto a = offscreen(100, 100); // about 20 KB
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->in_video_memory());
    std::shared_ptr<plat::Surface> big;
    EXPECT_EQ(device->create_surface({0, 300, 300, 0}, big), vr::out_of_video_memory);
    ASSERT_EQ(device->create_surface({caps::system_memory, 300, 300, 0}, big), vr::ok);
    EXPECT_FALSE(big->in_video_memory());
    const int64_t used = plat::video().video_memory_used();
    a.reset();
    EXPECT_LT(plat::video().video_memory_used(), used);
    EXPECT_EQ(device->create_surface({0, 0, 10, 0}, big), vr::invalid_params);
    // At 400,000 bytes this would also exceed the memory limit, but the answer is invalid_params:
    // the size is judged before the memory.
    EXPECT_EQ(device->create_surface({0, 20000, 10, 0}, big), vr::invalid_params);
}

TEST_F(DeviceTest, GammaChangeShowsTheCurrentFrameAgainThroughTheRamp) {
    go_full_screen(32);
    ASSERT_EQ(front->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 0x804020), vr::ok);
    std::shared_ptr<plat::GammaControl> gamma;
    ASSERT_EQ(front->gamma_control(gamma), vr::ok);
    const int shown = plat::video().present_count();
    plat::GammaRamp half = plat::GammaRamp::identity();
    // Ramp entries are 16 bits and the screen takes the high byte, so i * 128 halves a channel:
    // 0x80 gives 0x4000, shown as 0x40. Thus 0x804020 appears as 0x402010.
    for (int i = 0; i < 256; ++i) half.red[i] = half.green[i] = half.blue[i] = uint16_t(i * 128);
    ASSERT_EQ(gamma->set_ramp(half), vr::ok);
    // A new ramp presents once more without any write to the surface.
    EXPECT_EQ(plat::video().present_count(), shown + 1);
    EXPECT_EQ(plat::video().last_frame().at(0, 0), 0xFF402010u);
    EXPECT_EQ(front->pixel(0, 0), 0x804020u) << "the ramp changes what is shown, not the surface";

    std::shared_ptr<plat::GammaControl> none;
    // The ramp belongs to the screen, so the back buffer offers no control.
    EXPECT_EQ(back->gamma_control(none), vr::unsupported);
    plat::video().config().gamma_available = false;
    EXPECT_EQ(front->gamma_control(none), vr::unsupported);
}

// A fade sets a new ramp every step: each one is what a 16-bit screen is shown through.
TEST_F(DeviceTest, EachRampOfAFadeShowsASixteenBitScreenThroughItself) {
    go_full_screen(16);
    constexpr uint32_t raw = 0x8204;
    ASSERT_EQ(front->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, raw), vr::ok);
    std::shared_ptr<plat::GammaControl> gamma;
    ASSERT_EQ(front->gamma_control(gamma), vr::ok);
    uint8_t r, g, b;
    front->format().to_rgb(raw, r, g, b);
    // The raw pixel widens to 132, 65 and 33 in 565, and those values index the ramp. Level 128
    // shows 66, 32 and 16; level 256 has i as its high byte and shows the colour unchanged; level
    // 0 gives black.
    for (int level : {32, 128, 256, 0}) {
        SCOPED_TRACE(level);
        plat::GammaRamp ramp = plat::GammaRamp::identity();
        for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(std::min(i * level, 65535));
        ASSERT_EQ(gamma->set_ramp(ramp), vr::ok);
        EXPECT_EQ(plat::video().last_frame().at(0, 0), 0xFF000000u | uint32_t(ramp.red[r] >> 8) << 16 |
                                                           uint32_t(ramp.green[g] >> 8) << 8 | (ramp.blue[b] >> 8));
    }
}

TEST_F(VideoTest, TextDrawsGlyphPixelsOnlyAndClipsToTheSurface) {
    auto s = offscreen(20, 12);
    ASSERT_EQ(s->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 0x0101), vr::ok);
    ASSERT_EQ(s->draw_text(2, 1, "T|", 0xFFFF), vr::ok);
    const uint8_t* t = plat::TextFace::glyph('T');
    // Bit 0x80 >> x of a glyph row is column x. Clear bits must leave the background as it was, so
    // text has no box around it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(s->pixel(2 + x, 1 + y), (t[y] & (0x80 >> x)) ? 0xFFFFu : 0x0101u) << x << "," << y;
    // The bar's stroke is in column 2 of its cell and the advance is 6, one more than the five
    // columns drawn, so it lands at 2 + 6 + 2 = 10.
    EXPECT_EQ(s->pixel(2 + 6 + 2, 1), 0xFFFFu) << "the second glyph starts one advance on";
    EXPECT_EQ(s->pixel(2 + 6 + 2, 0), 0x0101u);

    // Kept for comparison, since a clipping mistake at a row's end could write there without
    // changing a visible pixel.
    const auto pad = padding(*s);
    // The positions cut the text at the top left and bottom right, then put it wholly outside,
    // with a y close to the limit of a 32-bit int. The string ends in two characters outside
    // printable ASCII, which must not make the call fail.
    for (auto [x, y] : {std::pair{-3, -4}, {17, 9}, {-1000000, 5}, {5, 2000000000}})
        EXPECT_EQ(s->draw_text(x, y, "WWWWWWWWWWWW\x01\xff", 0x7777), vr::ok);
    EXPECT_EQ(padding(*s), pad);
    // The W at (-3, -4) shows its lower rows: row 4 is "#.#.#", so columns -3, -1 and 1.
    EXPECT_EQ(s->pixel(1, 0), 0x7777u);
    EXPECT_EQ(s->pixel(0, 0), 0x0101u);
}

// Drawing text acquires a text surface, draws, then hands it back. A failure in the first step
// leaves the pixels alone; one in the last comes after the glyphs are already in place, so an
// error code alone does not say whether anything was drawn.
TEST_F(VideoTest, TextReportsWhichStepFailed) {
    using Step = plat::Surface::TextStep;
    auto s = offscreen(20, 12);
    struct Case {
        const char* what;
        VideoOp op;
        Step step;
        bool drawn;
    };
    const Case cases[] = {
        {"acquiring", VideoOp::draw_text, Step::acquire, false},
        {"handing back", VideoOp::release_text, Step::release, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(s->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 0x0101), vr::ok);
        plat::video().fail(c.op, vr::surface_busy);
        // Starts as the opposite of the expected step, so the check passes only if draw_text
        // really wrote the value.
        Step failed = c.step == Step::acquire ? Step::release : Step::acquire;
        EXPECT_EQ(s->draw_text(0, 0, "I", 0xFFFF, &failed), vr::surface_busy);
        EXPECT_EQ(failed, c.step);
        EXPECT_EQ(s->pixel(2, 0) == 0xFFFFu, c.drawn) << "the I's top row";
    }
    Step failed = Step::release;
    EXPECT_EQ(s->draw_text(0, 0, "I", 0xFFFF, &failed), vr::ok);
    s->lose();
    EXPECT_EQ(s->draw_text(0, 0, "I", 0xFFFF, &failed), vr::surface_lost);
    EXPECT_EQ(failed, Step::acquire) << "a lost surface gives no text surface";
}

TEST_F(VideoTest, InjectedFailuresHitTheChosenCalls) {
    // Lets one call through, fails the next two, then stops: the sequence is ok, error, error, ok.
    plat::video().fail(VideoOp::create_surface, plat::vr::out_of_memory, 2, 1);
    std::shared_ptr<plat::Surface> s;
    EXPECT_EQ(device->create_surface({0, 4, 4, 0}, s), vr::ok);
    EXPECT_EQ(device->create_surface({0, 4, 4, 0}, s), vr::out_of_memory);
    EXPECT_EQ(device->create_surface({0, 4, 4, 0}, s), vr::out_of_memory);
    EXPECT_EQ(device->create_surface({0, 4, 4, 0}, s), vr::ok);
    // Failed calls count as well, so all four are there.
    EXPECT_EQ(plat::video().calls(VideoOp::create_surface), 4);
    plat::video().clear_calls();
    EXPECT_EQ(plat::video().total_calls(), 0);
}

// Posted events wait until pump_events, which delivers them oldest first and returns how many it
// handled. The window also records the position from a move itself; the callback here only notes
// types.
TEST_F(VideoTest, WindowEventsArriveInOrderThroughTheCallback) {
    std::vector<plat::WindowEventType> got;
    plat::Window& w = plat::video().window();
    w.set_event_callback([&](const plat::WindowEvent& e) { got.push_back(e.type); });
    w.post({plat::WindowEventType::deactivate});
    w.post({plat::WindowEventType::move, 30, 40});
    w.post({plat::WindowEventType::close});
    EXPECT_EQ(w.pump_events(), 3);
    EXPECT_EQ(got, (std::vector{plat::WindowEventType::deactivate, plat::WindowEventType::move,
                                plat::WindowEventType::close}));
    EXPECT_EQ(w.x(), 30);
    EXPECT_EQ(w.y(), 40);
    EXPECT_EQ(w.pump_events(), 0);
}

TEST_F(VideoTest, AnOpenedWindowSendsCreateOnceToItsProcedure) {
    plat::Window& w = plat::video().window();
    EXPECT_EQ(w.send(plat::msg_move), 0) << "no procedure answers 0";
    std::vector<uint32_t> got;
    w.set_procedure([&](uint32_t id, uint64_t, int64_t) {
        got.push_back(id);
        return int64_t(1);
    });
    EXPECT_FALSE(w.is_open());
    EXPECT_TRUE(w.open());
    // Opening an open window succeeds but sends no second create message, as the list below shows.
    EXPECT_TRUE(w.open());
    EXPECT_TRUE(w.is_open());
    // send returns the procedure's own answer, here 1.
    EXPECT_EQ(w.send(plat::msg_timer, 2), 1);
    EXPECT_EQ(got, (std::vector<uint32_t>{plat::msg_create, plat::msg_timer}));
    // The headless pointer is never over the window: pumping sends no cursor question.
    w.pump_events();
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(w.cursor_visible());
    w.set_cursor_visible(false);
    EXPECT_FALSE(w.cursor_visible());
    EXPECT_TRUE(w.wait_events(1000)) << "headless never waits";
    // A reset closes the window, shows the cursor again and drops the procedure, so send answers 0
    // as it did at the start.
    w.reset();
    EXPECT_FALSE(w.is_open());
    EXPECT_TRUE(w.cursor_visible());
    EXPECT_EQ(w.send(plat::msg_move), 0);
}

TEST_F(VideoTest, WindowEventsBecomeWindowMessages) {
    plat::MessageQueue q;
    plat::Window& w = plat::video().window();
    w.post_events_to(q);
    w.post({plat::WindowEventType::minimise});
    w.post({plat::WindowEventType::move, -5, 7});
    w.post({plat::WindowEventType::expose});
    w.post({plat::WindowEventType::activate});
    w.post({plat::WindowEventType::close});
    // Counts events, not messages: these five yield six messages, as minimising gives three and
    // expose none.
    EXPECT_EQ(w.pump_events(), 5);
    EXPECT_TRUE(w.minimised());

    struct Want {
        uint32_t id;
        uint64_t wparam;
        // For a move, y is in the high 32 bits and x in the low 32. With x = -5 the low half is
        // 0xFFFFFFFB, kept unsigned so that its sign does not spill into y = 7.
        int64_t lparam;
    } want[] = {// Minimising also moves and deactivates, so a frame can pause on either.
                {plat::msg_size, 1, 0},
                {plat::msg_move, 0, 0},
                {plat::msg_activate, 0, 0},
                {plat::msg_move, 0, int64_t(7) << 32 | 0xFFFFFFFBu},
                {plat::msg_activate, 1, 0},
                {plat::msg_close, 0, 0},
                // Restoring moves and activates again.
                {plat::msg_size, 0, 0},
                {plat::msg_move, 0, int64_t(7) << 32 | 0xFFFFFFFBu},
                {plat::msg_activate, 1, 0}};
    // Restoring repeats the move to (-5, 7), so the window keeps its real position while
    // minimised, although minimising reported a move with zero.
    w.post({plat::WindowEventType::restore});
    EXPECT_EQ(w.pump_events(), 1);
    EXPECT_FALSE(w.minimised());
    for (const Want& m : want) {
        plat::Message got;
        // The true removes the message as it is read, so nine reads leave the queue empty and an
        // extra message would show in the size check.
        ASSERT_TRUE(q.peek(got, true));
        EXPECT_EQ(std::tuple(got.id, got.wparam, got.lparam), std::tuple(m.id, m.wparam, m.lparam));
    }
    EXPECT_EQ(q.size(), 0u);
    // The queue is local to this test while the window is shared, so the callback is cleared
    // before the queue goes away.
    w.set_event_callback(nullptr);
}
