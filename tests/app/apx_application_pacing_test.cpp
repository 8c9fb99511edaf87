// The main loop's frames are paced by the display's presenter: the SDL one, under SDL's dummy
// (or offscreen) video driver, with the pacer's clock and sleep the test's and a display that
// reports 100 Hz. Time moves only by each frame's work and the pacer's sleeps.
#include <cstdlib>
#include <string>
#include <vector>

#include "apx_fixture.h"
#include "engine/vga/vga_manager.h"
#include "platform/video/presenter.h"

namespace {

class FramePacing : public FrameTest {
protected:
    static constexpr int refreshhz = 100;
    static constexpr int64_t refreshus = 1000000 / refreshhz;
    static constexpr int64_t workus = 1500;

    // The toolbox on the SDL backend with the recording state current; false (and why) when
    // there is no SDL backend or video driver here.
    bool startsdl(std::string& why) {
        for (const char* driver : {"dummy", "offscreen"}) {
            setenv("SDL_VIDEODRIVER", driver, 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            app.reset();
            plat::video().reset(plat::Backend::sdl);
            plat::VideoConfig& config = plat::video().config();
            config.refresh_hz = refreshhz;
            config.pacing_clock = [this] { return t; };
            config.pacing_sleep = [this](int64_t us) {
                EXPECT_GT(us, 0);
                t += us;
            };
            if (dynamic_cast<plat::HeadlessPresenter*>(&plat::video().presenter())) {
                why = "this build has no SDL backend";
                return false;
            }
            if (start() != apx_ok || !app->getvgamanager()) {
                why = std::string("no ") + driver + " video driver: " + plat::video().presenter().last_error();
                continue;
            }
            app->getstatemachine()->gotostate(&state);
            app->getstatemachine()->update();
            // Each frame begins with its work.
            app->setframehook([this] {
                begun.push_back(t);
                t += workus;
            });
            return true;
        }
        return false;
    }
    // The gaps between the beginnings of the last n frames.
    std::vector<int64_t> lastgaps(size_t n) const {
        std::vector<int64_t> out;
        for (size_t i = begun.size() - n; i < begun.size(); ++i) out.push_back(begun[i] - begun[i - 1]);
        return out;
    }

    int64_t t = 1000000;
    std::vector<int64_t> begun;
    recordingstate state;
};

// A frame that shows nothing (the state draws nothing) lasts a refresh of the display: the frame
// ends at the presenter, which waits out the rest of it. One that flips lasts a refresh too, not
// two: its present was waited out already.
TEST_F(FramePacing, EveryFrameOfTheLoopLastsARefreshOfTheDisplay) {
    std::string why;
    if (!startsdl(why)) GTEST_SKIP() << why;
    for (int i = 0; i < 10; ++i) app->doevents();
    EXPECT_EQ(lastgaps(6), std::vector<int64_t>(6, refreshus)) << "frames that show nothing";

    vga_manager* vga = app->getvgamanager();
    state.onprocess = [vga] { vga->flip(); };
    const int presents = plat::video().presenter().present_count();
    for (int i = 0; i < 10; ++i) app->doevents();
    ASSERT_GE(plat::video().presenter().present_count(), presents + 10) << "each frame flipped";
    EXPECT_EQ(lastgaps(6), std::vector<int64_t>(6, refreshus)) << "frames that flip";
}

} // namespace
