// Threads calling the exports while the pump runs on its timer (this suite also runs under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "player_fixture.h"

using plat::HeadlessAudio;

namespace {

class LibraryThreadsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        device_ = std::thread([this] {
            while (!stop_) HeadlessAudio::render(256), std::this_thread::sleep_for(std::chrono::microseconds(300));
        });
    }
    void TearDown() override {
        alEndLibrary();
        stop_ = true;
        device_.join();
        PlayerTest::TearDown();
    }

    std::atomic<bool> stop_{false};
    std::thread device_;
};

// One thread plays short tracks one after another and checks that each player heard exactly
// its own track; another pokes at every handle meanwhile.
TEST_F(LibraryThreadsTest, TwoCallersAndThePump) {
    ASSERT_EQ(alEnableRedirection(0.001f), 1);
    std::vector<std::vector<unsigned char>> tracks;
    std::vector<int> sources;
    for (int i = 0; i < 12; ++i) {
        tracks.push_back(pcm16(std::vector<int16_t>(1500 + 300 * size_t(i), int16_t(100 + i))));
        sources.push_back(input(tracks.back()));
        ASSERT_NE(sources.back(), 0);
    }

    std::atomic<bool> done{false};
    std::atomic<int> odd{0};
    std::thread poker([&] {
        unsigned char buf[64] = {};
        while (!done) {
            for (int h = 0; h <= 64; ++h) {
                int t = alGetRedirection(h);
                if (t < 0 || t > 63) ++odd;
                alDecGetPos(h);
                alDecGetLen(h);
                alWrite(h, buf, 0);
            }
            int scratch = input(pattern(32));
            if (scratch) {
                alRead(scratch, buf, sizeof buf);
                alClose(scratch);
            }
        }
    });

    for (size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(i);
        int p = alOpenPlayer(-1, 22050, 0, 0.05f);
        ASSERT_NE(p, 0);
        const int seq = HeadlessAudio::last_stream();
        ASSERT_EQ(alSetRedirection(sources[i], p), 1);
        ASSERT_TRUE(eventually([&] { return alGetRedirection(sources[i]) == 0; }));
        EXPECT_EQ(alClose(p), 1); // drains what is queued
        EXPECT_EQ(alClose(sources[i]), 1);
        std::vector<unsigned char> heard = HeadlessAudio::take_stream(seq);
        std::vector<unsigned char> want = tracks[i];
        want.resize((want.size() / 2048 + 1) * 2048, 0);
        EXPECT_EQ(heard, want);
    }
    done = true;
    poker.join();
    EXPECT_EQ(odd.load(), 0);
}

// The library can be ended while the pump runs and another thread keeps calling it, and
// started again, many times over.
TEST_F(LibraryThreadsTest, EndAndStartAgainWhileCalled) {
    std::atomic<bool> done{false};
    std::thread caller([&] {
        unsigned char buf[256];
        while (!done) {
            for (int h = 1; h < 8; ++h) {
                alRead(h, buf, sizeof buf);
                alGetRedirection(h);
                alDecGetPos(h);
            }
            alEnableRedirection(0.001f);
        }
    });
    std::vector<unsigned char> music = pcm16(std::vector<int16_t>(20000, 300));
    for (int round = 0; round < 20; ++round) {
        alInitLibrary();
        int p = alOpenPlayer(-1, 22050, 1, 0.05f);
        int src = input(music);
        alSetRedirection(src, p);
        alEnableRedirection(0.001f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        alEndLibrary();
        EXPECT_EQ(HeadlessAudio::live_streams(), 0);
    }
    done = true;
    caller.join();
    alInitLibrary();
}

} // namespace
