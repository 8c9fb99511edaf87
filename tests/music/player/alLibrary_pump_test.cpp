#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/periodic_timer.h"
#include "platform/core/clock.h"
#include "player_fixture.h"

using plat::HeadlessAudio;

namespace {

class PumpTest : public PlayerTest {
protected:
    void TearDown() override {
        alDisableRedirection();
        PlayerTest::TearDown();
    }
};

// What the pump must deliver: the sources added 1,024 samples at a time, saturated, each
// source contributing what it had (zeros after its end) until the last one has ended.
std::vector<int16_t> mixof(const std::vector<std::vector<int16_t>>& sources) {
    size_t longest = 0;
    for (const auto& s : sources) longest = std::max(longest, s.size());
    size_t units = longest / 1024 + 1; // a source ends with a short read
    std::vector<int16_t> out(units * 1024);
    for (size_t i = 0; i < out.size(); ++i) {
        int sum = 0;
        for (const auto& s : sources) sum += i < s.size() ? s[i] : 0;
        out[i] = int16_t(std::clamp(sum, -32768, 32767));
    }
    return out;
}

std::vector<int16_t> wave(size_t n, int amplitude, int period) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(int((long(i) % period) * 2 * amplitude / period) - amplitude);
    return s;
}

// Two sources into one player are read 2,048 bytes each per pass and added with saturation;
// a source that comes short is mixed for what it gave and loses its redirection.
TEST_F(PumpTest, SourcesSharingAPlayerAreAddedAndEndOnAShortRead) {
    const std::vector<std::vector<int16_t>> sources = {
        wave(5000, 30000, 77),            // 10,000 bytes: its fifth read gives 1,808
        wave(3000, 20000, 50),            // 6,000 bytes: its third read gives 1,904
        std::vector<int16_t>(500, -9000), // 1,000 bytes: a short first read
    };
    int p = alOpenPlayer(-1, 22050, 0, 0.05f);
    ASSERT_NE(p, 0);
    const int seq = HeadlessAudio::last_stream();
    std::vector<int> handles;
    for (const auto& s : sources) {
        handles.push_back(input(pcm16(s)));
        ASSERT_EQ(alSetRedirection(handles.back(), p), 1);
    }
    ASSERT_EQ(alEnableRedirection(0.001f), 1);
    std::vector<int16_t> want = mixof(sources);
    ASSERT_TRUE(render_until(
        [&] { return alGetRedirection(handles[0]) == 0 && HeadlessAudio::queued_bytes(seq) == want.size() * 2; }));
    HeadlessAudio::render(1 << 16);
    for (int h : handles) EXPECT_EQ(alGetRedirection(h), 0);
    EXPECT_EQ(samples16(HeadlessAudio::take_stream(seq)), want);
}

// While the player has no room, its sources are not read at all.
TEST_F(PumpTest, SourcesWaitWhileTheirPlayerIsFull) {
    std::vector<unsigned char> data = pcm16(wave(8192, 1000, 64));
    int src = input(data);
    int p = alOpenPlayer(-1, 22050, 0, 0.0f); // one block of 2,048 bytes
    ASSERT_TRUE(src && p);
    const int seq = HeadlessAudio::last_stream();
    ASSERT_EQ(alSetRedirection(src, p), 1);
    ASSERT_EQ(alEnableRedirection(0.001f), 1);
    ASSERT_TRUE(eventually([&] { return HeadlessAudio::queued_bytes(seq) == 2048; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // passes that find no room
    alDisableRedirection();
    EXPECT_EQ(HeadlessAudio::queued_bytes(seq), 2048u);
    EXPECT_EQ(alGetRedirection(src), p);
    unsigned char next[4];
    ASSERT_EQ(alRead(src, next, 4), 4);
    EXPECT_TRUE(std::equal(next, next + 4, data.begin() + 2048));
    HeadlessAudio::render(1 << 16);
}

// Each target is served from its own sources; more than eight ready targets are all served
// (the first eight first) rather than none.
TEST_F(PumpTest, EveryTargetGetsItsOwnSources) {
    constexpr int kPlayers = 10;
    std::vector<int> players, seqs;
    std::vector<std::vector<int16_t>> sources;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(alOpenPlayer(-1, 22050, 0, 0.05f));
        ASSERT_NE(players.back(), 0);
        seqs.push_back(HeadlessAudio::last_stream());
        sources.push_back(std::vector<int16_t>(3000, int16_t(100 * (i + 1))));
        int src = input(pcm16(sources.back()));
        ASSERT_EQ(alSetRedirection(src, players.back()), 1);
        alClose(players.back()); // kept open by the redirection until its source ends
    }
    ASSERT_EQ(alEnableRedirection(0.001f), 1);
    // Once a source ends and drops the last link, its player drains and closes.
    ASSERT_TRUE(render_until([&] { return HeadlessAudio::live_streams() == 0; }));
    for (int i = 0; i < kPlayers; ++i) {
        SCOPED_TRACE(i);
        std::vector<int16_t> heard = samples16(HeadlessAudio::take_stream(seqs[size_t(i)]));
        // The short last piece was read but not written: the player was freed in that pass.
        EXPECT_EQ(heard, std::vector<int16_t>(sources[size_t(i)].begin(), sources[size_t(i)].begin() + 2048));
    }
}

TEST_F(PumpTest, TimerLifecycle) {
    EXPECT_EQ(alEnableRedirection(0.0f), 0);    // 0 ms
    EXPECT_EQ(alEnableRedirection(0.0009f), 0); // truncated to 0 ms
    EXPECT_EQ(alEnableRedirection(-1.0f), 0);
    EXPECT_EQ(alEnableRedirection(std::nanf("")), 0);
    EXPECT_EQ(alEnableRedirection(1.0e9f), 0);
    plat::PeriodicTimer::fail_next_start();
    EXPECT_EQ(alEnableRedirection(0.025f), 0); // a timer that did not start is a failure
    EXPECT_EQ(alEnableRedirection(0.025f), 1);
    EXPECT_EQ(alEnableRedirection(0.001f), 0); // already running
    alDisableRedirection();
    alDisableRedirection();
    EXPECT_EQ(alEnableRedirection(0.001f), 1);
    // The pump still works after all that.
    int p = alOpenPlayer(-1, 22050, 0, 0.05f);
    const int seq = HeadlessAudio::last_stream();
    int src = input(pcm16(std::vector<int16_t>(1024, 5)));
    ASSERT_EQ(alSetRedirection(src, p), 1);
    ASSERT_TRUE(eventually([&] { return alGetRedirection(src) == 0; }));
    EXPECT_EQ(HeadlessAudio::queued_bytes(seq), 4096u); // 2,048 bytes, then an empty read
    HeadlessAudio::render(1 << 16);
}

// Ending the library while the pump moves music stops the timer, closes every handle and
// frees the device; it does not wait for the music to finish.
TEST_F(PumpTest, EndingWhileMusicPlays) {
    for (int round = 0; round < 3; ++round) {
        HeadlessAudio::set_manual(false); // the output plays in real time
        int p = alOpenPlayer(-1, 44100, 1, 0.05f);
        int src = input(pcm16(wave(1 << 20, 8000, 100))); // about six seconds
        ASSERT_TRUE(p && src);
        const int seq = HeadlessAudio::last_stream();
        ASSERT_EQ(alSetRedirection(src, p), 1);
        ASSERT_EQ(alEnableRedirection(0.001f), 1);
        ASSERT_TRUE(eventually([&] { return HeadlessAudio::queued_bytes(seq) > 8192; }));
        alEndLibrary();
        EXPECT_EQ(HeadlessAudio::live_streams(), 0);
        EXPECT_FALSE(HeadlessAudio::output_open());
        EXPECT_EQ(alGetRedirection(src), 0);
        alInitLibrary();
        HeadlessAudio::set_manual(true);
    }
}

// On a fake clock the pump moves music only as the clock moves, and each move returns with the
// pump's work for it done: how far the music got at each point of the fake time is the same on
// every run.
TEST_F(PumpTest, OnAFakeClockTheMusicMovesWithTheClockAlone) {
    plat::FakeClock clock(1000);
    plat::ScopedClock scope(clock);
    HeadlessAudio::set_manual(false); // the output plays as the clock moves
    const std::vector<unsigned char> music = pcm16(wave(20000, 8000, 100));
    std::vector<std::vector<uint64_t>> runs;
    for (int run = 0; run < 2; ++run) {
        int p = alOpenPlayer(-1, 22050, 0, 0.05f); // two blocks of 2,048 bytes
        int src = input(music);
        ASSERT_TRUE(p && src);
        const int seq = HeadlessAudio::last_stream();
        ASSERT_EQ(alSetRedirection(src, p), 1);
        ASSERT_EQ(alEnableRedirection(0.025f), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        EXPECT_EQ(HeadlessAudio::queued_bytes(seq), 0u) << "no pass in real time";
        clock.advance(25);
        EXPECT_EQ(HeadlessAudio::queued_bytes(seq), 4096u) << "the first pass filled the player";
        std::vector<uint64_t> queued;
        while (alGetRedirection(src) != 0 && queued.size() < 1000) {
            clock.advance(10);
            queued.push_back(HeadlessAudio::queued_bytes(seq));
        }
        EXPECT_EQ(queued.back(), music.size() / 2048 * 2048 + 2048) << "the whole, then an empty block";
        runs.push_back(queued);
        alDisableRedirection();
        clock.advance(1000); // the player drains
        alClose(p);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
