// Music playback through the real music library on the headless output, with short MP3 tracks
// encoded by lame at test time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/snd/snd_manager.h"
#include "music/alLibrary.h"
#include "snd_fixture.h"

namespace {

using plat::HeadlessAudio;

// A tone of `seconds` at `rate`, stereo, encoded at 64 kbit/s.
bool makemp3(const std::string& name, int rate, double seconds) {
    std::string wav = name + ".wav";
    std::string cmd = "sox -n -r " + std::to_string(rate) + " -c 2 -b 16 '" + wav + "' synth " +
                      std::to_string(seconds) + " sine 440 sine 660 vol 0.5 2>/dev/null && lame --quiet -b 64 '" + wav +
                      "' '" + name + "' 2>/dev/null";
    bool ok = std::system(cmd.c_str()) == 0;
    std::filesystem::remove(wav);
    return ok;
}

// Renders `frames` at a time until `done` holds, bounded, so that the pump on its own thread goes
// on (0: only waits).
template <class F>
bool render_until(F done, int frames = 256) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        HeadlessAudio::render(frames);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Handles the library can still hand out (each probe opens the file and is closed again).
int freehandles(const char* anyfile) {
    std::vector<int> opened;
    for (int h; (h = alOpenInputFile(anyfile)) != 0;) opened.push_back(h);
    for (int h : opened) alClose(h);
    return int(opened.size());
}

// The whole decode of a track at the decoder's own gain.
std::vector<int16_t> decodeall(const char* name) {
    int in = alOpenInputFile(name);
    int d = alOpenDecoder(in);
    alClose(in);
    std::vector<int16_t> out;
    int16_t buf[2048];
    for (int got; (got = alRead(d, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + got / 2);
    alClose(d);
    return out;
}

std::vector<int16_t> samples(const std::vector<uint8_t>& b) {
    std::vector<int16_t> s(b.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(uint16_t(b[2 * i] | (b[2 * i + 1] << 8)));
    return s;
}

// Largest difference between what was heard and the reference scaled by `gain`, over samples
// `from` to `to`.
int worstdiff(const std::vector<int16_t>& heard, const std::vector<int16_t>& reference, float gain, size_t from,
              size_t to) {
    int worst = 0;
    for (size_t i = from; i < to && i < heard.size() && i < reference.size(); ++i)
        worst = std::max(worst, std::abs(int(heard[i]) - int(std::lround(reference[i] * gain))));
    return worst;
}

class MusicLibraryTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        if (IsSkipped()) return;
        if (!havetool("lame")) GTEST_SKIP() << "lame is not installed; tools/deps.sh installs it";
        ASSERT_TRUE(makemp3("loop.mp3", 22050, 0.4));
        HeadlessAudio::start_capture();
    }
};

TEST_F(MusicLibraryTest, ATrackIsHeardAndStartsAgainAtItsEndAtTheChosenVolume) {
    snd_manager manager(nullptr);
    const std::vector<int16_t> reference = decodeall("loop.mp3");
    ASSERT_GT(reference.size(), size_t(0.3 * 22050 * 2));

    // Each start opens a new player; what each one played is kept by its sequence.
    std::vector<int> streams = {HeadlessAudio::last_stream()};
    manager.playmusic("loop.mp3");
    streams.push_back(HeadlessAudio::last_stream());
    EXPECT_FALSE(manager.checkmusicloop());
    ASSERT_TRUE(render_until([&] { return manager.checkmusicloop(); }));
    streams.push_back(HeadlessAudio::last_stream());
    EXPECT_FALSE(manager.checkmusicloop());
    // The volume set while the second round plays carries over to the third.
    manager.setmusicvolume(80);
    ASSERT_TRUE(render_until([&] { return manager.checkmusicloop(); }));
    streams.push_back(HeadlessAudio::last_stream());
    ASSERT_TRUE(render_until([&] { return manager.checkmusicloop(); }));
    for (size_t i = 1; i < streams.size(); ++i) EXPECT_GT(streams[i], streams[i - 1]);

    // The tail may be cut where the next round replaced the player, so up to 0.3 s are compared;
    // the decoder decodes its first granules when it opens, before any gain is set, so the
    // comparison starts after three granules.
    const size_t n = size_t(0.3 * 22050 * 2);
    const size_t skip = 3 * 576 * 2;
    std::vector<int16_t> first = samples(HeadlessAudio::take_stream(streams[1]));
    std::vector<int16_t> third = samples(HeadlessAudio::take_stream(streams[3]));
    ASSERT_GE(first.size(), n);
    ASSERT_GE(third.size(), n);
    EXPECT_LE(worstdiff(first, reference, 0.5f, skip, n), 2);
    EXPECT_LE(worstdiff(third, reference, 0.8f, skip, n), 2);
}

TEST_F(MusicLibraryTest, ATrackWhoseLengthIsOverestimatedStillStartsAgain) {
    // Bytes after the last frame make the length, estimated from the file's size, longer than
    // what the decoder delivers: the position never reaches it.
    std::vector<unsigned char> bytes = readbytes("loop.mp3");
    bytes.resize(bytes.size() + 16384, 0);
    writebytes("tail.mp3", bytes);
    snd_manager manager(nullptr);
    const double decoded = double(decodeall("tail.mp3").size()) / (2 * 22050);
    int in = alOpenInputFile("tail.mp3");
    int d = alOpenDecoder(in);
    const double estimated = alDecGetLen(d);
    alClose(d);
    alClose(in);
    ASSERT_GT(estimated, decoded + 0.5);

    manager.playmusic("tail.mp3");
    const int first = HeadlessAudio::last_stream();
    ASSERT_TRUE(render_until([&] { return manager.checkmusicloop(); }));
    EXPECT_GT(HeadlessAudio::last_stream(), first);
    EXPECT_GE(HeadlessAudio::take_stream(first).size(), size_t(0.3 * 22050 * 4));
}

TEST_F(MusicLibraryTest, TracksOneAfterAnotherLeaveNoHandlesOpen) {
    ASSERT_TRUE(makemp3("other.mp3", 44100, 0.2));
    writebytes("zeros.mp3", std::vector<unsigned char>(4000, 0));
    snd_manager manager(nullptr);
    manager.playmusic("loop.mp3");
    const int baseline = freehandles("loop.mp3");
    ASSERT_GT(baseline, 0);
    const char* names[] = {"other.mp3", "loop.mp3", "missing.mp3", "zeros.mp3"};
    for (int i = 0; i < 100; ++i) {
        manager.playmusic(names[i % 4]);
        HeadlessAudio::render(512);
        if (i % 10 == 0) manager.checkmusicloop();
    }
    manager.playmusic("loop.mp3");
    EXPECT_EQ(freehandles("loop.mp3"), baseline);
    EXPECT_EQ(HeadlessAudio::live_streams(), 1);
    manager.stopmusic();
    // Without a track only the player is open: the decoder and its input are gone.
    EXPECT_EQ(freehandles("loop.mp3"), baseline + 2);
}

TEST_F(MusicLibraryTest, AFileWithoutAFrameHeaderKeepsThePlayerAndOpensNone) {
    writebytes("zeros.mp3", std::vector<unsigned char>(4000, 0));
    snd_manager manager(nullptr);
    manager.playmusic("loop.mp3");
    const int player = HeadlessAudio::last_stream();
    const int baseline = freehandles("loop.mp3");
    LogCapture::take();
    manager.playmusic("zeros.mp3");
    EXPECT_TRUE(
        LogCapture::has(LogCapture::take(), "\nsnd_manager::playmusic: zeros.mp3 has no MPEG audio frame header"));
    EXPECT_EQ(HeadlessAudio::last_stream(), player);
    EXPECT_EQ(HeadlessAudio::live_streams(), 1);
    // The old track's decoder and its input are closed; nothing else is left open.
    EXPECT_EQ(freehandles("loop.mp3"), baseline + 2);
    EXPECT_FALSE(manager.checkmusicloop());
}

// The pump left the decoder at the end of a block, where deleting it seeks its source: the end
// of the library must not have let the source go first (the manager's track closed its input
// handle, which is below the decoder's).
TEST_F(MusicLibraryTest, TheEndAfterTheTrackStoppedOnABlockBoundaryIsClean) {
    ASSERT_TRUE(makemp3("long.mp3", 22050, 2.0));
    {
        snd_manager manager(nullptr);
        manager.playmusic("long.mp3");
        int decoder = 0;
        for (int h = 1; h < 64 && !decoder; ++h)
            if (alDecGetLen(h) > 0) decoder = h;
        ASSERT_NE(decoder, 0);
        auto position = [&] { return std::lround(double(alDecGetPos(decoder)) * 4 * 22050); };
        // The player holds 3 blocks of 4,096 bytes and the pump fills it 2,048 bytes at a time;
        // each rendered block lets it move 4,096 more. 36,864 bytes are 8 blocks of 4,608.
        ASSERT_TRUE(render_until([&] { return position() == 12288; }, 0));
        for (long want = 16384; want <= 36864; want += 4096) {
            HeadlessAudio::render(1024);
            ASSERT_TRUE(render_until([&] { return position() == want; }, 0)) << want;
        }
    }
    EXPECT_EQ(HeadlessAudio::live_streams(), 0);
}

} // namespace
