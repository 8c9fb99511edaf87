#include "platform/core/message_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/clock.h"

namespace {

using plat::Message;
using plat::MessageQueue;

// Ids of everything waiting, oldest first, taking it all.
std::vector<uint64_t> drain(MessageQueue& q, std::vector<uint32_t>* kinds = nullptr) {
    std::vector<uint64_t> out;
    Message m;
    while (q.peek(m, true)) {
        out.push_back(m.wparam);
        if (kinds) kinds->push_back(m.id);
    }
    return out;
}

TEST(MessageQueue, OldestFirstPeekKeepsAndFilterPicksOneKind) {
    plat::FakeClock clock(100);
    plat::ScopedClock scope(clock);
    MessageQueue q;
    Message m;
    EXPECT_FALSE(q.peek(m, false));
    q.post(plat::msg_move, 1, -7);
    clock.advance(5);
    q.post(plat::msg_activate, 2);
    q.post(plat::msg_close, 3);
    q.post(plat::msg_activate, 4);

    for (int i = 0; i < 2; ++i) { // peeking without removing changes nothing
        ASSERT_TRUE(q.peek(m, false));
        EXPECT_EQ(m.id, uint32_t(plat::msg_move));
        EXPECT_EQ(m.lparam, -7);
        EXPECT_EQ(m.time, 100u);
    }
    EXPECT_FALSE(q.peek(m, false, plat::msg_timer));
    ASSERT_TRUE(q.peek(m, true, plat::msg_activate));
    EXPECT_EQ(m.wparam, 2u);
    EXPECT_EQ(m.time, 105u);
    ASSERT_TRUE(q.peek(m, true, plat::msg_close));
    EXPECT_EQ(drain(q), (std::vector<uint64_t>{1, 4}));
}

TEST(MessageQueue, QuitCarriesTheExitCode) {
    MessageQueue q;
    q.post_quit(-1);
    Message m;
    q.take(m);
    EXPECT_EQ(m.id, uint32_t(plat::msg_quit));
    EXPECT_EQ(static_cast<int>(static_cast<int64_t>(m.wparam)), -1);
}

TEST(MessageQueue, TimerMessagesAreCoalesced) {
    plat::FakeClock clock(0xFFFFF000u); // the schedule crosses the counter's wrap
    plat::ScopedClock scope(clock);
    MessageQueue q;
    EXPECT_EQ(q.set_timer(2, 1000), 2u);
    Message m;
    clock.advance(999);
    EXPECT_EQ(q.size(), 0u);
    clock.advance(1);
    EXPECT_EQ(q.size(), 1u);
    // Nobody takes it for five more periods: still one message.
    for (int i = 0; i < 5; ++i) {
        clock.advance(1000);
        EXPECT_EQ(q.size(), 1u);
    }
    clock.advance(400); // taken between two periods
    ASSERT_TRUE(q.peek(m, true));
    EXPECT_EQ(m.id, uint32_t(plat::msg_timer));
    EXPECT_EQ(m.wparam, 2u);
    EXPECT_EQ(q.size(), 0u);
    // The next one comes on the original period grid, not a period after the take.
    clock.advance(599);
    EXPECT_EQ(q.size(), 0u);
    clock.advance(1);
    EXPECT_EQ(q.size(), 1u);
}

TEST(MessageQueue, TimersEnterInTheOrderTheyFellDueAndBeforeLaterPosts) {
    plat::FakeClock clock(1000);
    plat::ScopedClock scope(clock);
    MessageQueue q;
    q.set_timer(2, 1000);
    q.set_timer(5, 300);
    clock.advance(1000);
    Message m;
    // The frame looks for a timer message, then a key arrives.
    ASSERT_TRUE(q.peek(m, false, plat::msg_timer));
    q.post(plat::msg_activate, 77);
    std::vector<uint32_t> kinds;
    EXPECT_EQ(drain(q, &kinds), (std::vector<uint64_t>{5, 2, 77}));
    EXPECT_EQ(kinds, (std::vector<uint32_t>{plat::msg_timer, plat::msg_timer, plat::msg_activate}));
}

TEST(MessageQueue, KillAndRestartTimers) {
    plat::FakeClock clock(1);
    plat::ScopedClock scope(clock);
    MessageQueue q;
    EXPECT_EQ(q.set_timer(0, 1000), 0u); // 0 names no timer
    EXPECT_FALSE(q.kill_timer(9));
    q.set_timer(2, 1000);
    q.set_timer(3, 1000);
    q.post(plat::msg_close);
    clock.advance(1000);
    EXPECT_EQ(q.size(), 3u);
    EXPECT_TRUE(q.kill_timer(2)); // its waiting message goes too
    EXPECT_FALSE(q.kill_timer(2));
    clock.advance(5000);
    std::vector<uint32_t> kinds;
    EXPECT_EQ(drain(q, &kinds), (std::vector<uint64_t>{0, 3}));

    // Setting a running timer again restarts it with the new period.
    clock.advance(500);
    EXPECT_EQ(q.set_timer(3, 200), 3u);
    clock.advance(199);
    EXPECT_EQ(q.size(), 0u);
    clock.advance(1);
    EXPECT_EQ(drain(q), (std::vector<uint64_t>{3}));

    q.clear();
    clock.advance(10000);
    EXPECT_EQ(q.size(), 0u);
}

TEST(MessageQueue, WaitReturnsForAPostATimerOrTheBound) {
    MessageQueue q;
    EXPECT_FALSE(q.wait(0));
    EXPECT_FALSE(q.wait(15)); // nothing comes: the bound ends it

    // A post from another thread wakes a waiter.
    std::thread poster([&] {
        plat::sleep_ms(10);
        q.post(plat::msg_close, 1);
    });
    EXPECT_TRUE(q.wait(MessageQueue::wait_forever));
    poster.join();
    Message m;
    q.take(m);
    EXPECT_EQ(m.id, uint32_t(plat::msg_close));

    // A timer on the real clock wakes it as well.
    q.set_timer(4, 5);
    EXPECT_TRUE(q.wait(10000));
    q.take(m);
    EXPECT_EQ(m.wparam, 4u);
    q.kill_timer(4);

    // take waits for the message.
    std::thread later([&] {
        plat::sleep_ms(10);
        q.post(plat::msg_activate, 9);
    });
    q.take(m);
    later.join();
    EXPECT_EQ(m.wparam, 9u);
}

TEST(MessageQueue, WaitSeesATimerAlreadyDueOnAFakeClock) {
    plat::FakeClock clock(50);
    plat::ScopedClock scope(clock);
    MessageQueue q;
    q.set_timer(2, 1000);
    EXPECT_FALSE(q.wait(0));
    clock.advance(1000);
    EXPECT_TRUE(q.wait(0));
}

} // namespace
