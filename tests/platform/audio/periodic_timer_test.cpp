#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/audio/periodic_timer.h"

using plat::PeriodicTimer;

namespace {

// Waits (bounded) until `done` holds.
template <class F>
bool eventually(F done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(PeriodicTimerTest, TicksOnItsOwnThreadUntilStopped) {
    PeriodicTimer t;
    std::atomic<int> ticks{0};
    std::atomic<bool> other_thread{true};
    const auto caller = std::this_thread::get_id();
    ASSERT_TRUE(t.start(1, [&] {
        if (std::this_thread::get_id() == caller) other_thread = false;
        ++ticks;
    }));
    EXPECT_TRUE(t.running());
    EXPECT_TRUE(eventually([&] { return ticks.load() >= 5; }));
    t.stop();
    EXPECT_FALSE(t.running());
    int after = ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), after); // stop waited for the last tick; none came after
    EXPECT_TRUE(other_thread.load());
    // It can start again.
    ASSERT_TRUE(t.start(2, [&] { ++ticks; }));
    EXPECT_TRUE(eventually([&] { return ticks.load() > after; }));
}

TEST(PeriodicTimerTest, RefusesBadPeriodsASecondStartAndAnInjectedFailure) {
    PeriodicTimer t;
    auto tick = [] {};
    EXPECT_FALSE(t.start(0, tick));
    EXPECT_FALSE(t.start(PeriodicTimer::max_period_ms + 1, tick));
    EXPECT_FALSE(t.start(10, nullptr));
    PeriodicTimer::fail_next_start();
    EXPECT_FALSE(t.start(10, tick));
    EXPECT_FALSE(t.running());
    ASSERT_TRUE(t.start(10, tick)); // the failure was for one start only
    EXPECT_FALSE(t.start(10, tick));
    t.stop();
    t.stop(); // twice is harmless
}

// A stop while a long tick runs waits for it, and the tick can see that it should end.
TEST(PeriodicTimerTest, StopWaitsForARunningTickAndCanBeCalledFromIt) {
    PeriodicTimer t;
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    ASSERT_TRUE(t.start(1, [&] {
        inside = true;
        while (!t.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finished = true;
    }));
    ASSERT_TRUE(eventually([&] { return inside.load(); }));
    t.stop();
    EXPECT_TRUE(finished.load());

    PeriodicTimer self;
    std::atomic<int> ticks{0};
    ASSERT_TRUE(self.start(1, [&] {
        ++ticks;
        self.stop();
    }));
    ASSERT_TRUE(eventually([&] { return !self.running(); }));
    self.stop(); // joins the ended thread
    EXPECT_EQ(ticks.load(), 1);
}

} // namespace
