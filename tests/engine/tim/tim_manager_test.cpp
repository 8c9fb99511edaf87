/*
 * Runs the frame timer against a fake clock and checks frame times, frame counters, averages and
 * the one-second timer message. tick() derives the frame time from the clock, while countframe()
 * and onsecond() feed the counters; reset() clears both but keeps the target frame time. Tests
 * that depend on the time install the ScopedClock before they build the manager, so it works with
 * the fake clock from construction on.
 */
#include "engine/tim/tim_manager.h"

#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/core/message_queue.h"

namespace {

TEST(TimManager, FrameTimeTable) {
    struct Step {
        uint32_t clock;
        int32_t frametime;
    };
    // Each tick stores its clock reading even when the result is clamped: the step to 0xFFFFFFF0
    // gives 0, yet the next one to 0x10 is measured from there and gives 32. From 1366 to 1467 is
    // 101 ms, which is cut to 100.
    const Step steps[] = {
        {1000, 0},                                           // first tick
        {1016, 16},       {1266, 100},                       // a 250 ms load counts as 100
        {1366, 100},      {1467, 100}, {1467, 0}, {1462, 0}, // a clock that stepped back never gives a negative time
        {0xFFFFFFF0u, 0},                                    // far behind as a signed difference
        {0x10, 32},                                          // across the counter's wrap
        {0x11, 1},
    };
    plat::FakeClock clock;
    plat::ScopedClock scope(clock);
    tim_manager t(nullptr, 1000.0f / 70.0f);
    EXPECT_EQ(t.getframetime(), 0);
    for (const Step& s : steps) {
        clock.set(s.clock);
        t.tick();
        EXPECT_EQ(t.getframetime(), s.frametime) << "clock " << s.clock;
    }
}

TEST(TimManager, FirstTickJustBeforeTheWrap) {
    // The first tick gives 0 whatever the clock reads, and the second spans the wrap: 16 ms up to
    // zero and 16 after it make 32.
    plat::FakeClock clock(0xFFFFFFF0u);
    plat::ScopedClock scope(clock);
    tim_manager t(nullptr, 14.285714f);
    t.tick();
    EXPECT_EQ(t.getframetime(), 0);
    clock.set(0x10);
    t.tick();
    EXPECT_EQ(t.getframetime(), 32);
}

TEST(TimManager, TotalFramesRestartAfterTwoMillion) {
    tim_manager t(nullptr, 14.285714f);
    for (int i = 0; i < 2000000; ++i) t.countframe();
    EXPECT_EQ(t.gettotalframes(), 2000000u);
    // The frame after 2000000 sets the total to 0, not 1. The per-second counter has no such limit
    // and goes on to 2000002.
    t.countframe();
    EXPECT_EQ(t.gettotalframes(), 0u);
    t.countframe();
    EXPECT_EQ(t.gettotalframes(), 1u);
    EXPECT_EQ(t.getframesthissecond(), 2000002);
}

TEST(TimManager, AResetClearsEveryCounterAndTheNextTickCountsAsTheFirst) {
    plat::FakeClock clock(1000);
    plat::ScopedClock scope(clock);
    tim_manager t(nullptr, 14.285714f);
    t.tick();
    clock.set(1050);
    t.tick();
    for (int i = 0; i < 3; ++i) t.countframe();
    // This moves three frames into the fps value, and the countframe() after it leaves one in the
    // running second, so every counter is non-zero when reset() is called.
    t.onsecond();
    t.countframe();
    t.reset();
    EXPECT_EQ(t.getframetime(), 0);
    EXPECT_EQ(t.gettotalframes(), 0u);
    EXPECT_EQ(t.getframesthissecond(), 0);
    EXPECT_EQ(t.getfps(), 0);
    EXPECT_EQ(t.getsecondscounted(), 0);
    EXPECT_FLOAT_EQ(t.getaveragefps(), 0.0f);
    EXPECT_FLOAT_EQ(t.gettargetframetime(), 14.285714f);
    // The time since the last tick before the reset (a load) is not a frame.
    clock.set(1400);
    t.tick();
    EXPECT_EQ(t.getframetime(), 0);
    clock.set(1416);
    t.tick();
    EXPECT_EQ(t.getframetime(), 16);
}

TEST(TimManager, OnSecondCountsFramesPerSecondAndTheAverage) {
    tim_manager t(nullptr, 14.285714f);
    EXPECT_FLOAT_EQ(t.gettargetframetime(), 14.285714f);
    struct Second {
        int frames;
        int fps;
        float average;
    };
    // The average is all frames over all seconds: 3/1, 8/2, 8/3 and 20/4. A second without frames
    // still counts as a second.
    const Second seconds[] = {{3, 3, 3.0f}, {5, 5, 4.0f}, {0, 0, 8.0f / 3.0f}, {12, 12, 5.0f}};
    int n = 0;
    for (const Second& s : seconds) {
        for (int i = 0; i < s.frames; ++i) t.countframe();
        t.onsecond();
        ++n;
        EXPECT_EQ(t.getfps(), s.fps) << "second " << n;
        EXPECT_FLOAT_EQ(t.getaveragefps(), s.average) << "second " << n;
        EXPECT_EQ(t.getsecondscounted(), n);
        EXPECT_EQ(t.getframesthissecond(), 0);
    }
}

TEST(TimManager, OneSecondTimerArrivesThroughTheQueueAndStopsWithTheTimer) {
    plat::FakeClock clock(5000);
    plat::ScopedClock scope(clock);
    plat::MessageQueue q;
    plat::Message m;
    {
        tim_manager t(&q, 14.285714f);
        clock.advance(999);
        EXPECT_FALSE(q.peek(m, false, plat::msg_timer));
        clock.advance(1);
        ASSERT_TRUE(q.peek(m, true, plat::msg_timer));
        EXPECT_EQ(m.wparam, tim_manager::timerid);
        // A frame stalled for 3.5 s finds one timer message, not three.
        clock.advance(3500);
        // The clock stands at 9500, so the timer fell due at 7000, 8000 and 9000. Passing true
        // removes the message, so the peek after it finds nothing.
        ASSERT_TRUE(q.peek(m, true));
        EXPECT_EQ(m.id, plat::msg_timer);
        EXPECT_FALSE(q.peek(m, false));
        clock.advance(499); // still on the one-second grid: next due at 10000
        EXPECT_FALSE(q.peek(m, false));
        clock.advance(1);
        ASSERT_TRUE(q.peek(m, true, plat::msg_timer));
        clock.advance(1000);
        EXPECT_EQ(q.size(), 1u); // one waits as the timer goes, and goes with it
    }
    EXPECT_FALSE(q.peek(m, false));
    // Ten more seconds would bring new messages if the timer itself had outlived the manager.
    clock.advance(10000);
    EXPECT_FALSE(q.peek(m, false));
}

} // namespace
