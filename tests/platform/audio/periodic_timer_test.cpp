#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/audio/periodic_timer.h"
#include "platform/core/clock.h"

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

// On a fake clock the ticks fall due as the clock moves, never in real time, and a move returns
// only once the tick due has run, however long it takes: what the ticks do is the same at each
// point of the fake time on every run.
TEST(PeriodicTimerTest, OnAFakeClockEachMoveRunsTheTicksDueBeforeItReturns) {
    plat::FakeClock clock(1000);
    std::atomic<int> ticks{0};
    PeriodicTimer t;
    {
        plat::ScopedClock scope(clock);
        ASSERT_TRUE(t.start(25, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a slow pass
            ++ticks;
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(ticks.load(), 0) << "no tick in real time";
        const int want[][2] = {
            {24, 0},  // not yet due
            {1, 1},   // due: the move returns after it
            {10, 1},  //
            {15, 2},  // 50 ms
            {100, 3}, // four periods at once are one tick, the next a period later
            {24, 3},  //
            {1, 4},   //
        };
        for (const auto& [step, after] : want) {
            clock.advance(uint32_t(step));
            EXPECT_EQ(ticks.load(), after) << "at " << clock.now_ms();
        }
    }
    // Back on the system clock the timer keeps real time.
    EXPECT_TRUE(eventually([&] { return ticks.load() >= 6; }));
    t.stop();
}

// A tick that stops its own timer, and a stop while the fake clock stands, hold no move of the
// clock.
TEST(PeriodicTimerTest, AStoppedTimerHoldsNoMoveOfTheFakeClock) {
    plat::FakeClock clock(1000);
    plat::ScopedClock scope(clock);
    std::atomic<int> ticks{0};
    PeriodicTimer self;
    ASSERT_TRUE(self.start(10, [&] {
        ++ticks;
        self.stop();
    }));
    PeriodicTimer other;
    ASSERT_TRUE(other.start(10, [] {}));
    other.stop();
    for (int i = 0; i < 5; ++i) clock.advance(10);
    EXPECT_EQ(ticks.load(), 1);
    EXPECT_FALSE(self.running());
    self.stop();
    // A timer started and stopped again before its thread first waited holds nothing either.
    ASSERT_TRUE(other.start(10, [&] { ++ticks; }));
    clock.advance(10);
    EXPECT_EQ(ticks.load(), 2);
    other.stop();
    clock.advance(10);
    EXPECT_EQ(ticks.load(), 2);
}
