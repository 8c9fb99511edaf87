// The SDL presenter's frames are paced where it is wired: each present tells the pacer, the end
// of a frame waits out one that showed nothing, and the pacer takes the refresh rate the display
// reports. SDL's dummy (or offscreen) video driver with its software renderer shows the frames;
// the pacer's clock and sleep are the test's, so time moves only by the frames' work and the
// pacer's sleeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/video/presenter.h"
#include "platform/video/surface.h"
#include "platform/video/video_device.h"
#include "platform/video/video_system.h"

namespace {

std::vector<std::string> g_lines;

class SdlPresenterPacing : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        plat::set_log_function([](const char* line) { g_lines.push_back(line); });
    }
    void TearDown() override {
        primary.reset();
        device.reset();
        plat::video().reset(plat::Backend::headless);
        plat::set_log_function(nullptr);
    }

    // The SDL presenter on a display that reports `hz` (0: no rate); a reason when there is none.
    std::string open(int hz) {
        std::string why = "this build has no SDL backend";
        for (const char* driver : {"dummy", "offscreen"}) {
            setenv("SDL_VIDEODRIVER", driver, 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            plat::video().reset(plat::Backend::sdl);
            plat::VideoConfig& config = plat::video().config();
            config.refresh_hz = hz;
            config.pacing_clock = [this] { return t; };
            config.pacing_sleep = [this](int64_t us) {
                EXPECT_GT(us, 0);
                sleeps.push_back(us);
                t += us;
            };
            if (dynamic_cast<plat::HeadlessPresenter*>(&plat::video().presenter())) return why;
            plat::video().window().set_client_size(64, 48);
            if (plat::video().create_device(nullptr, device) != plat::vr::ok ||
                device->create_surface({0, 64, 48, 0}, primary) != plat::vr::ok) {
                why = std::string("no ") + driver + " video driver: " + plat::video().presenter().last_error();
                continue;
            }
            return std::string();
        }
        return why;
    }
    // A picture shown after `work` microseconds of the frame's own; its moment is kept.
    void present(int64_t work = 1000) {
        t += work;
        plat::video().presenter().present(*primary, plat::GammaRamp::identity());
        shown.push_back(t);
    }
    void endframe(int64_t work = 0) {
        t += work;
        plat::video().presenter().end_frame();
        ended.push_back(t);
    }
    static std::vector<int64_t> gaps(const std::vector<int64_t>& at, size_t last) {
        std::vector<int64_t> out;
        for (size_t i = at.size() - last; i < at.size(); ++i) out.push_back(at[i] - at[i - 1]);
        return out;
    }
    bool logged(const std::string& text) const {
        for (const std::string& l : g_lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    int64_t t = 1000000;
    std::vector<int64_t> sleeps, shown, ended;
    std::shared_ptr<plat::VideoDevice> device;
    std::shared_ptr<plat::Surface> primary;
};

// Presents that return at once are a refresh of the display apart, as a flip was, also many
// within one frame as a fade's steps are: 100 and 50 Hz as the display reports them, 70 a second
// where it reports none. The log says what holds.
TEST_F(SdlPresenterPacing, EachPresentTakesARefreshOfTheRateTheDisplayReports) {
    struct Case {
        int hz;
        int64_t refresh_us;
        const char* held;
    } cases[] = {{100, 10000, "held to 100.0 a second at most"},
                 {50, 20000, "held to 50.0 a second at most"},
                 {0, 1000000 / 70, "held to 70.0 a second at most"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        t = 1000000;
        sleeps.clear();
        shown.clear();
        g_lines.clear();
        const std::string why = open(c.hz);
        if (!why.empty()) GTEST_SKIP() << why;
        for (int i = 0; i < 24; ++i) present(); // one frame: a fade's steps
        endframe();
        for (int64_t gap : gaps(shown, 12)) EXPECT_EQ(gap, c.refresh_us);
        EXPECT_EQ(ended.back(), shown.back()) << "the frame's end waits no more";
        EXPECT_TRUE(logged(c.held));
        EXPECT_FALSE(logged("wait for the display, which refreshes"));
        EXPECT_FALSE(logged("a frame lasts"));
    }
}

// A frame that shows nothing lasts a refresh too: its end waits it out. One that showed a
// picture was waited out as it presented, and its end adds nothing.
TEST_F(SdlPresenterPacing, AFrameThatShowsNothingIsWaitedOutAtItsEnd) {
    const std::string why = open(100);
    if (!why.empty()) GTEST_SKIP() << why;
    for (int i = 0; i < 8; ++i) {
        present();
        endframe();
    }
    ASSERT_EQ(gaps(ended, 3), (std::vector<int64_t>{10000, 10000, 10000})) << "paced as it presents";
    for (int i = 0; i < 6; ++i) endframe(2000);
    EXPECT_EQ(gaps(ended, 6), std::vector<int64_t>(6, 10000));
}

// A display that reports no rate and whose presents wait for its refreshes of 144 a second keeps
// them: the presents show the pacer that they wait, and the log says so. (Each present here
// returns on the next refresh of the test's clock, as one that waits would.)
TEST_F(SdlPresenterPacing, ADisplayWithoutARateWhosePresentsWaitIsNotSlowed) {
    const std::string why = open(0);
    if (!why.empty()) GTEST_SKIP() << why;
    if (logged("without vertical sync")) GTEST_SKIP() << "SDL's software renderer says here that it does not wait";
    const int64_t refresh = 1000000 / 144;
    for (int i = 0; i < 60; ++i) {
        t += 2000;
        const int64_t next = (t / refresh + 1) * refresh;
        present(next - t);
        endframe();
    }
    EXPECT_LE(sleeps.size(), 3u) << "only the pacer's trials";
    for (int64_t gap : gaps(shown, 40)) EXPECT_EQ(gap, refresh);
    EXPECT_TRUE(logged("presents wait for the display, which refreshes every 6.9 ms"))
        << ::testing::PrintToString(g_lines);
    EXPECT_FALSE(logged("at most"));
}

} // namespace
