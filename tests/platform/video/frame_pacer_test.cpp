#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/video/frame_pacer.h"

using plat::FramePacer;

namespace {

// How the display behaves as a frame is presented.
enum class Display {
    waits,   // the present returns at the display's next refresh
    ignores, // the renderer says it waits, but the present returns at once
    nosync,  // the renderer says it does not wait, and it does not
};

// A main loop on simulated time: each frame works, presents once (or not at all), ends.
struct Loop {
    int refresh_hz = 60;    // what the display reports to the pacer; 0 unknown
    double display_hz = 60; // how fast it really refreshes
    Display display = Display::nosync;
    int64_t work_us = 2000;
    std::function<int64_t(int)> work; // the work of frame f, when it is not work_us
    int64_t present_us = 300;         // what a present costs when it does not wait
    std::function<int64_t(int)> late; // how late a waiting present of frame f returns
    int presents = 1;                 // per frame

    int64_t t = 1000000;
    int sleeps = 0;
    std::vector<int64_t> ends; // the moment each frame ended

    std::vector<int64_t> run(int frames, FramePacer* use = nullptr) {
        FramePacer own([this] { return t; },
                       [this](int64_t us) {
                           EXPECT_GT(us, 0);
                           ++sleeps;
                           t += us;
                       });
        FramePacer& pacer = use ? *use : own;
        pacer.set_refresh_rate(refresh_hz);
        pacer.set_vsync(display != Display::nosync);
        const double period = 1e6 / display_hz;
        for (int f = 0; f < frames; ++f) {
            t += work ? work(f) : work_us;
            for (int p = 0; p < presents; ++p) {
                if (display == Display::waits) {
                    const auto refresh = int64_t(double(int64_t(double(t) / period) + 1) * period);
                    t = refresh + (late ? late(f) : 0);
                } else {
                    t += present_us;
                }
                pacer.presented();
            }
            pacer.frame_ended();
            ends.push_back(t);
        }
        return ends;
    }
};

// The gaps between the ends of frames after the first few (a renderer that says it waits is
// believed until its presents have shown otherwise).
std::vector<int64_t> gaps(const std::vector<int64_t>& ends, size_t skip = 6) {
    std::vector<int64_t> out;
    for (size_t i = skip + 1; i < ends.size(); ++i) out.push_back(ends[i] - ends[i - 1]);
    return out;
}

} // namespace

// Where presenting does not wait for the display, every frame lasts one refresh of it: 1000/60
// ms on a display that says 60 Hz, 1000/70 ms where it says nothing, whoever says the present
// waits; what the frame did not work of it is slept.
TEST(FramePacer, AFrameWhosePresentDidNotWaitLastsARefresh) {
    struct Case {
        const char* what;
        int refresh_hz;
        Display display;
        int presents;
        double expected_ms;
    } cases[] = {
        {"no vertical sync, 60 Hz", 60, Display::nosync, 1, 1000.0 / 60},
        {"no vertical sync, rate unknown", 0, Display::nosync, 1, 1000.0 / 70},
        {"vertical sync ignored by the driver", 60, Display::ignores, 1, 1000.0 / 60},
        // Software that says it waits and takes 10 of the 14.3 ms to show a frame.
        {"a slow present that says it waits", 0, Display::ignores, 1, 1000.0 / 70},
        {"144 Hz", 144, Display::nosync, 1, 1000.0 / 144},
        {"a frame that shows nothing", 60, Display::nosync, 0, 1000.0 / 60},
        // A fade presents many times in one frame: each present takes its refresh, as a flip did.
        {"three presents in a frame", 60, Display::nosync, 3, 3 * 1000.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loop loop;
        loop.refresh_hz = c.refresh_hz;
        loop.display = c.display;
        loop.presents = c.presents;
        if (c.refresh_hz == 0 && c.display == Display::ignores) loop.present_us = 10000;
        const std::vector<int64_t> g = gaps(loop.run(40));
        for (int64_t gap : g) EXPECT_NEAR(double(gap) / 1000.0, c.expected_ms, 0.002 * std::max(c.presents, 1));
        EXPECT_GE(loop.sleeps, 36 * std::max(c.presents, 1));
    }
}

// Where presenting waits for the display, the pacer adds nothing: not after a short frame, not
// after one that worked most of its refresh, not when a present returns late now and then. A
// wait added there would make a frame miss the next refresh.
TEST(FramePacer, APresentThatWaitedIsNotWaitedAgain) {
    struct Case {
        const char* what;
        int64_t work_us;
        std::function<int64_t(int)> late;
        double display_hz;
        int refresh_hz;
    } cases[] = {
        {"a short frame", 2000, nullptr, 60, 60},
        {"a frame of 15 ms of 16.7", 15000, nullptr, 60, 60},
        {"presents up to 2 ms late", 3000, [](int f) { return int64_t(f % 3) * 1000; }, 60, 60},
        {"a present 6 ms late, twice in a row", 3000, [](int f) { return f % 5 < 2 ? 6000 : 0; }, 60, 60},
        {"a display a little faster than it says", 3000, nullptr, 60.2, 60},
        {"a 60 Hz display whose rate is unknown", 3000, nullptr, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loop loop;
        loop.display = Display::waits;
        loop.work_us = c.work_us;
        loop.late = c.late;
        loop.display_hz = c.display_hz;
        loop.refresh_hz = c.refresh_hz;
        loop.run(300);
        EXPECT_EQ(loop.sleeps, 0);
        // One refresh a frame: none missed.
        const int64_t span = loop.ends.back() - loop.ends[9];
        EXPECT_NEAR(double(span) * c.display_hz / 1e6, 290.0, 0.5);
    }
}

// A frame that took longer than a refresh is not followed by a burst of short ones: the next
// frame counts from its end. An oversleep is taken off the next wait.
TEST(FramePacer, ALateFrameStartsTheCountAgain) {
    int64_t t = 0;
    std::vector<int64_t> sleeps;
    int64_t oversleep = 0;
    FramePacer pacer([&] { return t; },
                     [&](int64_t us) {
                         sleeps.push_back(us);
                         t += us + oversleep;
                     });
    pacer.set_refresh_rate(50); // 20 ms
    auto frame = [&](int64_t work) {
        t += work;
        pacer.frame_ended();
    };
    frame(1000); // the first frame has nothing to count from
    EXPECT_TRUE(sleeps.empty());
    frame(5000);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps.back(), 15000);
    frame(45000); // a load
    EXPECT_EQ(sleeps.size(), 1u);
    frame(5000);
    ASSERT_EQ(sleeps.size(), 2u);
    EXPECT_EQ(sleeps.back(), 15000) << "a whole refresh from the late frame's end";
    oversleep = 700;
    frame(5000);
    frame(5000);
    ASSERT_EQ(sleeps.size(), 4u);
    EXPECT_EQ(sleeps.back(), 15000 - 700);
}

// Turned off, the pacer never sleeps, whatever the display does.
TEST(FramePacer, OffItNeverSleeps) {
    Loop loop;
    FramePacer pacer([&] { return loop.t; }, [&](int64_t) { ++loop.sleeps; });
    pacer.set_enabled(false);
    loop.run(20, &pacer);
    loop.presents = 0;
    loop.run(20, &pacer);
    EXPECT_EQ(loop.sleeps, 0);
}

// Where the display does not say its rate, the presents show whether they wait. A display
// whose presents wait keeps its own pace, however much faster than the game's 70 frames a second
// it is: the pacer learns its refresh (three of its short sleeps taken up, one of them making a
// long frame miss a refresh) and never slows it. Presents that only say they wait are paced to
// the game's frame, whether the frames' work is steady or not.
TEST(FramePacer, WhereTheRateIsUnknownThePresentsShowWhetherTheyWait) {
    struct Case {
        const char* what;
        Display display;
        double display_hz;
        int64_t work_us;
        bool varies;
    } cases[] = {
        {"144 Hz", Display::waits, 144, 2000, false},
        {"100 Hz, frames of 6 ms", Display::waits, 100, 6000, false},
        {"240 Hz", Display::waits, 240, 1000, false},
        {"85 Hz", Display::waits, 85, 3000, false},
        {"presents that do not wait", Display::ignores, 0, 2000, false},
        {"presents that do not wait, frames of 1 to 4 ms", Display::ignores, 0, 2000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool waits = c.display == Display::waits;
        Loop loop;
        loop.refresh_hz = 0;
        loop.display = c.display;
        if (waits) loop.display_hz = c.display_hz;
        loop.work_us = c.work_us;
        // Work of 1 to 4 ms a frame, the three frames after the first trial each as long as makes
        // its present return two typical gaps after the last, as one that waited would.
        if (c.varies)
            loop.work = [](int f) {
                const int64_t first[] = {2000, 1000, 3000, 2000, 3150, 3150, 3150};
                return f < 7 ? first[f] : int64_t(1000 + (f * 7919) % 3000);
            };
        FramePacer pacer([&] { return loop.t; },
                         [&](int64_t us) {
                             EXPECT_GT(us, 0);
                             if (waits) {
                                 EXPECT_LT(loop.ends.size(), 12u) << "a sleep after the refresh was learnt";
                             }
                             ++loop.sleeps;
                             loop.t += us;
                         });
        loop.run(300, &pacer);
        const int64_t span = loop.ends.back() - loop.ends[19];
        if (waits) {
            EXPECT_LE(loop.sleeps, 3);
            const double refresh_us = 1e6 / c.display_hz;
            EXPECT_NEAR(double(pacer.learnt_us()), refresh_us, 1.0);
            EXPECT_EQ(pacer.presents(), FramePacer::Presents::seen_to_wait);
            EXPECT_FALSE(pacer.paces());
            // One refresh a frame from then on: none missed.
            EXPECT_NEAR(double(span) / refresh_us, 280.0, 0.5);
        } else {
            EXPECT_EQ(pacer.presents(), FramePacer::Presents::seen_not_to);
            EXPECT_TRUE(pacer.paces());
            EXPECT_NEAR(double(span) / (1e6 / 70), 280.0, 0.5);
        }
    }
}

// Presents a refresh apart that catch up after a late one, three of them quick, are no sign that
// they do not wait: a display of about 62 Hz whose rate is unknown (as under a virtual X server),
// and one that says 60 Hz. Nothing is waited, and nothing says that presents do not wait.
TEST(FramePacer, AFewQuickPresentsAmongPresentsARefreshApartAreACatchingUp) {
    struct Case {
        const char* what;
        int refresh_hz;
        double display_hz;
    } cases[] = {{"62 Hz, rate unknown", 0, 62}, {"60 Hz", 60, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loop loop;
        loop.refresh_hz = c.refresh_hz;
        loop.display_hz = c.display_hz;
        loop.display = Display::waits;
        // Late by 13.5, 9 and 4.5 ms, then on time: the three after the first come 4.5 ms sooner
        // than a refresh after the one before.
        loop.late = [](int f) { return f >= 20 && f < 23 ? int64_t(23 - f) * 4500 : 0; };
        FramePacer pacer([&] { return loop.t; }, [&](int64_t) { ++loop.sleeps; });
        loop.run(100, &pacer);
        EXPECT_EQ(loop.sleeps, 0);
        EXPECT_FALSE(pacer.paces());
        EXPECT_EQ(pacer.presents(), FramePacer::Presents::said_to_wait);
    }
}
