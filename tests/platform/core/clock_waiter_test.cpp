// Threads that wait for times of the clock while the clock is replaced under them.
#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// A time read from one clock, waited for once another is installed, belongs to the clock before:
// the wait ends at once instead of lasting until the new clock reaches it.
TEST(ClockWaiter, ATimeOfAClockReplacedBeforeTheWaitEndsItAtOnce) {
    plat::FakeClock before(1000000), after(1);
    plat::ScopedClock scope(before);
    plat::ClockWaiter waiter;
    waiter.begin();
    const uint32_t due = waiter.now() + 20;
    plat::set_clock(&after);
    bool woke = false;
    std::thread t([&] {
        woke = waiter.wait_until(due);
        waiter.end();
    });
    // Holds until the thread waits for the new clock, or has done with it.
    after.advance(1);
    waiter.end();
    t.join();
    EXPECT_TRUE(woke) << "the wait lasted until it was ended";
}

// A timer thread reads the clock while the one that owns it takes it away and destroys it.
TEST(ClockWaiter, TheClockIsReadSafelyWhileClocksComeAndGo) {
    std::atomic<bool> done{false};
    std::atomic<uint32_t> seen{0};
    std::thread reader([&] {
        while (!done.load()) seen.store(plat::ticks());
    });
    for (uint32_t i = 0; i < 20000; ++i) {
        auto clock = std::make_unique<plat::FakeClock>(i);
        plat::set_clock(clock.get());
        plat::set_clock(nullptr);
    }
    done.store(true);
    reader.join();
    SUCCEED() << seen.load();
}
