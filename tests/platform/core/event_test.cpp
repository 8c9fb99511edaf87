/*
 * Checks the event and lock primitives, first on one thread with short waits, then across threads.
 * An event holds at most one signal, and a successful wait consumes it; wait_any does the same
 * over an array and returns the index of the event it took, or a timeout or failure code. The
 * threaded tests count wake-ups on the strength of that one-for-one hand-over.
 */
#include "platform/core/event.h"
#include "platform/core/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(Event, AutoResetOneSetReleasesOneWait) {
    plat::Event e;
    EXPECT_FALSE(e.wait(0)) << "created unsignalled";
    e.set();
    e.set(); // a second set while signalled adds nothing
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(0));
    e.set();
    e.reset();
    EXPECT_FALSE(e.wait(0));
}

TEST(Event, WaitAnyTakesTheLowestSignalledIndexOnly) {
    plat::Event a, b, c;
    plat::Event* all[] = {&a, &b, &c};
    EXPECT_EQ(plat::wait_any(all, 3, 0), plat::wait_timeout);
    // Set in reverse order, so that 1 coming back first shows that the place in the array decides,
    // not the order of setting.
    c.set();
    b.set();
    EXPECT_EQ(plat::wait_any(all, 3, 0), 1);
    EXPECT_EQ(plat::wait_any(all, 3, 0), 2) << "the other signal stays until taken";
    EXPECT_EQ(plat::wait_any(all, 3, 0), plat::wait_timeout);
    a.set();
    c.set();
    EXPECT_EQ(plat::wait_any(all, 3, plat::wait_forever), 0);
    EXPECT_TRUE(c.wait(0));
}

TEST(Event, BadArgumentsFail) {
    plat::Event a;
    plat::Event* with_null[] = {&a, nullptr};
    EXPECT_EQ(plat::wait_any(nullptr, 1, 0), plat::wait_failed);
    // The first entry is valid, so this fails for the count of 0 alone, and the next call for the
    // null in second place.
    EXPECT_EQ(plat::wait_any(with_null, 0, 0), plat::wait_failed);
    EXPECT_EQ(plat::wait_any(with_null, 2, 0), plat::wait_failed);
}

TEST(Event, TimeoutDoesNotReturnEarly) {
    plat::Event a, b;
    plat::Event* all[] = {&a, &b};
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(plat::wait_any(all, 2, 30), plat::wait_timeout);
    EXPECT_FALSE(a.wait(20));
    // The two timeouts add up: 30 + 20 = 50 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
}

// The receive thread's pattern: a message event and an exit event, set from another thread.
TEST(Event, WakesAWaiterOnAnotherThread) {
    plat::Event message, exit, handled;
    plat::Event* both[] = {&message, &exit};
    std::vector<int> seen;
    std::thread waiter([&] {
        for (;;) {
            int i = plat::wait_any(both, 2, plat::wait_forever);
            seen.push_back(i);
            if (i != 0) return;
            handled.set();
        }
    });
    for (int i = 0; i < 100; ++i) {
        message.set();
        // Waiting for the answer keeps two messages from merging into one signal, which would
        // leave fewer than 100 zeros in seen. The limit of 10 seconds turns a lost wake-up into a
        // failure, and the break still reaches the exit event and the join.
        if (!handled.wait(10000)) {
            ADD_FAILURE() << "message " << i << " was not taken";
            break;
        }
    }
    exit.set();
    waiter.join();
    std::vector<int> expected(100, 0);
    expected.push_back(1);
    EXPECT_EQ(seen, expected);
}

TEST(Event, OneSetWakesExactlyOneOfTwoWaiters) {
    plat::Event e;
    std::atomic<int> woke{0}, timed_out{0};
    auto wait = [&] { (e.wait(300) ? woke : timed_out)++; };
    std::thread t1(wait), t2(wait);
    // Lets both threads reach their wait; one that comes late changes no count, since the signal
    // stays until taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    e.set();
    t1.join();
    t2.join();
    EXPECT_EQ(woke.load(), 1);
    EXPECT_EQ(timed_out.load(), 1);
}

TEST(Lock, ReentrantForItsHolderExclusiveForOthers) {
    plat::Lock lock;
    plat::ScopedLock outer(lock);
    {
        plat::ScopedLock inner(lock); // the holder may take it again
        bool other_got_it = true;
        // Tried from another thread, because the holder itself would get the lock again.
        std::thread([&] { other_got_it = lock.try_lock(); }).join();
        EXPECT_FALSE(other_got_it);
    }
    bool other_got_it = true;
    std::thread([&] { other_got_it = lock.try_lock(); }).join();
    EXPECT_FALSE(other_got_it) << "still held once by the outer guard";
}

} // namespace
