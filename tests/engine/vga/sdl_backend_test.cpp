#include <cstdlib>
#include <string>

#include "platform/video/frame_scaler.h"
#include "platform/video/presenter.h"
#include "platform/core/clock.h"
#include "test_pattern.h"
#include "vga_fixture.h"

namespace {

// The shown frame of the test pattern in a 640 x 480 window (or full screen, or a window
// made another size afterwards), or an empty image.
plat::Image pattern_frame(plat::Backend backend, std::string& why, int flags = 0, int client_w = 0, int client_h = 0) {
    plat::video().reset(backend);
    plat::Image out;
    try {
        vga_manager vga(640, 480, 16, flags, nullptr);
        if (client_w > 0) {
            plat::video().window().set_client_size(client_w, client_h);
            plat::video().window().pump_events();
        }
        if (draw_test_pattern(vga) < 0) {
            why = "the pattern did not draw";
            return out;
        }
        vga.getgammamanager().setgamma(0.8f, 0.9f, 1.0f);
        if (!plat::video().presenter().read_back(out)) why = "no read-back";
    } catch (const vga_initerror& e) {
        why = "no display, code " + std::to_string(e.code());
        why += ": " + plat::video().presenter().last_error();
    }
    return out;
}

} // namespace

// The SDL backend shows exactly the frame the headless backend keeps (gamma included).
TEST_F(VgaTest, SdlBackendShowsTheHeadlessFrame) {
    std::string why;
    const plat::Image headless = pattern_frame(plat::Backend::headless, why);
    ASSERT_EQ(headless.width, 640) << why;

    plat::Image sdl;
    for (const char* driver : {"dummy", "offscreen"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        why.clear();
        sdl = pattern_frame(plat::Backend::sdl, why);
        if (sdl.width) break;
    }
    plat::video().reset(plat::Backend::headless);
    if (!sdl.width) GTEST_SKIP() << "SDL has neither a dummy nor an offscreen video driver here: " << why;
    ASSERT_EQ(sdl.width, headless.width);
    ASSERT_EQ(sdl.height, headless.height);
    int differ = 0;
    for (size_t i = 0; i < sdl.argb.size(); ++i) differ += (sdl.argb[i] | 0xFF000000u) != headless.argb[i];
    EXPECT_EQ(differ, 0) << "of " << sdl.argb.size() << " pixels";
    EXPECT_NE(headless.at(5, 5), headless.at(635, 5)) << "the pattern is not blank";
}

// Shown larger than the frame (full screen on a desktop of another size, a window of another
// aspect): the frame is scaled by the scaler and centred between black bars, and the renderer
// adds nothing of its own.
TEST_F(VgaTest, SdlBackendShowsTheFrameScaledAndCentred) {
    std::string why;
    const plat::Image headless = pattern_frame(plat::Backend::headless, why);
    ASSERT_EQ(headless.width, 640) << why;
    ASSERT_NE(headless.at(5, 5), headless.at(635, 5)) << "the pattern is not blank";
    struct Case {
        const char* what;
        int flags, client_w, client_h;
    };
    const Case cases[] = {
        {"full screen", VGA_FULLSCREEN, 0, 0}, {"a wide window", 0, 1152, 720}, // 1.5x with bars left and right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::Image sdl;
        for (const char* driver : {"dummy", "offscreen"}) {
            setenv("SDL_VIDEODRIVER", driver, 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            why.clear();
            sdl = pattern_frame(plat::Backend::sdl, why, c.flags, c.client_w, c.client_h);
            if (sdl.width) break;
        }
        plat::video().reset(plat::Backend::headless);
        if (!sdl.width) GTEST_SKIP() << "SDL has neither a dummy nor an offscreen video driver here: " << why;
        if (sdl.width == 640 && sdl.height == 480) continue; // a desktop of the frame's size
        const plat::Rect at = plat::fit_frame(640, 480, sdl.width, sdl.height);
        plat::FrameScaler scaler;
        plat::Image want;
        scaler.scale(headless, int32_t(at.width()), int32_t(at.height()), want);
        int differ = 0, bars = 0;
        for (int y = 0; y < sdl.height; ++y)
            for (int x = 0; x < sdl.width; ++x) {
                const uint32_t got = sdl.at(x, y) | 0xFF000000u;
                if (at.contains(x, y))
                    differ += got != want.at(x - at.left, y - at.top);
                else
                    bars += got != 0xFF000000u;
            }
        EXPECT_EQ(differ, 0) << "of " << want.argb.size() << " pixels, shown " << sdl.width << "x" << sdl.height;
        EXPECT_EQ(bars, 0) << "the bars are black";
    }
}

// Not run by the suite: shows the pattern in a real window for a person to look at.
TEST_F(VgaTest, DISABLED_ShowTestPatternInAWindow) {
    const char* secs = std::getenv("MT_PATTERN_SECONDS");
    const char* full = std::getenv("MT_PATTERN_FULLSCREEN");
    plat::video().reset(plat::Backend::sdl);
    vga_manager vga(800, 600, 16, full && *full == '1' ? VGA_FULLSCREEN : 0, nullptr);
    ASSERT_EQ(draw_test_pattern(vga), 0);
    vga.getbackclipper().reset(1);
    ASSERT_EQ(draw_test_pattern(vga), 0); // both pages of a flip chain
    bool closed = false;
    plat::video().window().set_event_callback(
        [&](const plat::WindowEvent& e) { closed = closed || e.type == plat::WindowEventType::close; });
    const int frames = (secs ? std::atoi(secs) : 10) * 20;
    for (int i = 0; i < frames && !closed; ++i) {
        plat::video().window().pump_events();
        // A slow gamma pulse: the frame is shown again on every ramp change.
        float f = 0.6f + 0.4f * float(i % 40 < 20 ? i % 40 : 40 - i % 40) / 20.0f;
        vga.getgammamanager().setgamma(f, f, f);
        plat::sleep_ms(50);
    }
    plat::video().window().set_event_callback(nullptr);
}
