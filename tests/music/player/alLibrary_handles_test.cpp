#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "player_fixture.h"

using plat::HeadlessAudio;

namespace {

class LibraryHandlesTest : public PlayerTest {};

// Every export that takes a handle refuses one that is out of range, free or closed.
void expect_refused(int h) {
    SCOPED_TRACE(testing::Message() << "handle " << h);
    char buf[8] = {};
    int out = 7;
    EXPECT_EQ(alClose(h), 0);
    EXPECT_EQ(alRead(h, buf, sizeof buf), 0);
    EXPECT_EQ(alWrite(h, buf, sizeof buf), 0);
    EXPECT_EQ(alOpenDecoder(h), 0);
    EXPECT_EQ(alGetMPXHeader(h, &out, &out, &out, &out, &out), 0);
    EXPECT_EQ(alGetRedirection(h), 0);
    EXPECT_EQ(alSetRedirection(h, 0), 0);
    EXPECT_EQ(alDecSetVolume(h, 0.5f), 0);
    EXPECT_EQ(alDecSeekAbs(h, 1.0f), 0);
    EXPECT_EQ(alDecSeekRel(h, 1.0f), 0);
    EXPECT_EQ(alDecGetPos(h), 0.0f);
    EXPECT_EQ(alDecGetLen(h), 0.0f);
}

TEST_F(LibraryHandlesTest, HandlesOutsideOneTo63AndClosedOnesAreRefused) {
    for (int h : {0, 64, 65, -1, 1000, std::numeric_limits<int>::min()}) expect_refused(h);
    int h = input(pattern(16));
    ASSERT_EQ(h, 1);
    EXPECT_EQ(alClose(h), 1);
    expect_refused(h);
    expect_refused(2); // never opened
    int p = alOpenPlayer(-1, 22050, 1, 0.05f);
    ASSERT_NE(p, 0);
    // A redirection into an invalid handle fails too.
    for (int bad : {64, -1, 5}) EXPECT_EQ(alSetRedirection(p, bad), 0);
}

TEST_F(LibraryHandlesTest, SixtyThreeHandlesAtMostLowestFreeFirst) {
    put("f", pattern(8));
    std::vector<int> handles;
    for (int i = 0; i < 63; ++i) handles.push_back(alOpenInputFile(path("f").c_str()));
    for (int i = 0; i < 63; ++i) ASSERT_EQ(handles[size_t(i)], i + 1);
    EXPECT_EQ(alOpenInputFile(path("f").c_str()), 0);
    EXPECT_EQ(alOpenOutputFile(path("g").c_str()), 0);
    EXPECT_EQ(alOpenPlayer(-1, 22050, 1, 0.05f), 0);
    EXPECT_EQ(alClose(40), 1);
    EXPECT_EQ(alClose(7), 1);
    EXPECT_EQ(alOpenInputFile(path("f").c_str()), 7);
    EXPECT_EQ(alOpenPlayer(-1, 22050, 1, 0.05f), 40);
    EXPECT_EQ(alOpenInputFile(path("f").c_str()), 0);
}

// The output file may be a device or a pipe something reads; a pipe that nothing reads is
// refused at once, since writing more than it holds would wait for ever.
TEST_F(LibraryHandlesTest, AnOutputFileMayBeADeviceOrAPipeThatIsRead) {
    const std::string pipe = path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(alOpenOutputFile(pipe.c_str()), 0) << "nothing reads it";
    // Four times what a pipe holds.
    const std::vector<unsigned char> bytes = pattern(256 * 1024);
    const int null = alOpenOutputFile("/dev/null");
    ASSERT_NE(null, 0);
    EXPECT_EQ(alWrite(null, bytes.data(), int(bytes.size())), int(bytes.size()));
    EXPECT_EQ(alClose(null), 1);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int out = alOpenOutputFile(pipe.c_str());
    ASSERT_NE(out, 0);
    EXPECT_EQ(alWrite(out, bytes.data(), 3000), 3000);
    EXPECT_EQ(alClose(out), 1);
    std::vector<unsigned char> got(3001);
    EXPECT_EQ(::read(reader, got.data(), got.size()), 3000);
    got.resize(3000);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin()));
    ::close(reader);
    // The reader gone, it is refused again: no handle is left in use.
    EXPECT_EQ(alOpenOutputFile(pipe.c_str()), 0);
    EXPECT_EQ(input(pattern(4)), 1);
}

TEST_F(LibraryHandlesTest, FailedOpensLeaveNoHandle) {
    EXPECT_EQ(alOpenInputFile(path("missing").c_str()), 0);
    EXPECT_EQ(alOpenInputFile(nullptr), 0);
    EXPECT_EQ(alOpenOutputFile(path("no/such/folder").c_str()), 0);
    EXPECT_EQ(alOpenHttpFile(nullptr, nullptr), 0);
    EXPECT_EQ(alOpenPlayer(-1, 0, 1, 0.05f), 0); // a rate of 0 (no header found)
    EXPECT_EQ(alOpenPlayer(7, 22050, 1, 0.05f), 0);
    EXPECT_EQ(alOpenPlayer(-1, 22050, 1, -1.0f), 0);
    EXPECT_EQ(alOpenPlayer(-1, 22050, 1, 11.0f), 0);
    EXPECT_EQ(alOpenPlayer(-1, 22050, 1, std::nanf("")), 0);
    HeadlessAudio::Faults f;
    f.wave_open = true;
    HeadlessAudio::set_faults(f);
    EXPECT_EQ(alOpenPlayer(-1, 22050, 1, 0.05f), 0);
    HeadlessAudio::set_faults({});
    // Nothing was left in use: the next handle is 1.
    EXPECT_EQ(input(pattern(4)), 1);
}

// The player holds ceil(channels x rate x seconds / 1024) blocks of 1,024 samples per channel
// (at least one); the device plays nothing here, so a blocking write takes exactly that much
// and a further byte gives up once the device is seen to be stuck.
TEST_F(LibraryHandlesTest, PlayerBlocksFollowTheBufferingTime) {
    struct Case {
        int rate, stereo;
        float seconds;
        int blocks, blockbytes;
    };
    const Case cases[] = {
        {22050, 0, 0.05f, 2, 2048}, // ceil(1102.5 / 1024)
        {44100, 1, 0.05f, 5, 4096}, // ceil(4410 / 1024)
        {22050, 1, 0.0f, 1, 4096},  // never none
    };
    std::vector<unsigned char> data = pattern(5 * 4096 + 1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, stereo " << c.stereo << ", " << c.seconds << " s");
        int p = alOpenPlayer(-1, c.rate, c.stereo, c.seconds);
        ASSERT_NE(p, 0);
        const int seq = HeadlessAudio::last_stream();
        const int capacity = c.blocks * c.blockbytes;
        EXPECT_EQ(alWrite(p, data.data(), capacity), capacity);
        EXPECT_EQ(HeadlessAudio::queued_bytes(seq), uint64_t(capacity));
        EXPECT_EQ(alWrite(p, data.data(), 1), 0);
        HeadlessAudio::render(1 << 16); // played out: the close need not wait
        EXPECT_EQ(alClose(p), 1);
    }
}

// A handle stays open while another one links to it, and goes when the last link goes.
TEST_F(LibraryHandlesTest, LinksKeepTheirTargetsOpen) {
    std::vector<unsigned char> data = pattern(64);
    int src = input(data);
    int p = alOpenPlayer(-1, 22050, 0, 0.05f);
    ASSERT_TRUE(src && p);
    EXPECT_EQ(alSetRedirection(src, p), 1);
    EXPECT_EQ(alGetRedirection(src), p);
    EXPECT_EQ(alSetRedirection(src, p), 1); // the same target again changes nothing
    EXPECT_EQ(alClose(p), 1);
    EXPECT_EQ(alWrite(p, data.data(), 4), 4); // still open for its source
    EXPECT_EQ(HeadlessAudio::live_streams(), 1);
    EXPECT_EQ(alSetRedirection(src, 0), 1);
    EXPECT_EQ(alGetRedirection(src), 0);
    EXPECT_EQ(alWrite(p, data.data(), 4), 0); // gone with its last link
    EXPECT_EQ(HeadlessAudio::live_streams(), 0);

    // Closing the source releases its target too.
    p = alOpenPlayer(-1, 22050, 0, 0.05f);
    ASSERT_EQ(alSetRedirection(src, p), 1);
    alClose(p);
    EXPECT_EQ(alClose(src), 1);
    EXPECT_EQ(HeadlessAudio::live_streams(), 0);
    expect_refused(src);
    expect_refused(p);
}

TEST_F(LibraryHandlesTest, ARedirectionToAClosedHandleFailsAndLeavesNoTarget) {
    int src = input(pattern(8));
    int a = alOpenPlayer(-1, 22050, 0, 0.05f);
    int b = alOpenPlayer(-1, 22050, 0, 0.05f);
    ASSERT_EQ(alSetRedirection(src, a), 1);
    ASSERT_EQ(alClose(b), 1);
    EXPECT_EQ(alSetRedirection(src, b), 0);
    EXPECT_EQ(alGetRedirection(src), 0);
    EXPECT_EQ(alWrite(a, "ab", 2), 2); // a was only unlinked; the caller still holds it
}

// Links that would make a loop are refused: the loop's handles could never be freed.
TEST_F(LibraryHandlesTest, LinksThatLoopAreRefused) {
    int a = input(pattern(8));
    int b = input(pattern(8));
    int c = input(pattern(8));
    EXPECT_EQ(alSetRedirection(a, a), 0);
    ASSERT_EQ(alSetRedirection(a, b), 1);
    ASSERT_EQ(alSetRedirection(b, c), 1);
    EXPECT_EQ(alSetRedirection(c, a), 0);
    EXPECT_EQ(alSetRedirection(b, a), 0);
    EXPECT_EQ(alGetRedirection(b), 0); // the refused set cleared the old link
    alClose(a);
    alClose(b);
    alClose(c);
    EXPECT_EQ(input(pattern(8)), 1); // all three were freed
}

TEST_F(LibraryHandlesTest, ExportsCheckTheKindOfHandle) {
    int f = input(pattern(8));
    int p = alOpenPlayer(-1, 22050, 1, 0.05f);
    int o = alOpenOutputFile(path("out").c_str());
    ASSERT_TRUE(f && p && o);
    for (int h : {f, p, o}) {
        EXPECT_EQ(alDecSetVolume(h, 1.0f), 0);
        EXPECT_EQ(alDecSeekAbs(h, 0.0f), 0);
        EXPECT_EQ(alDecGetPos(h), 0.0f);
        EXPECT_EQ(alDecGetLen(h), 0.0f);
    }
    EXPECT_EQ(alOpenDecoder(p), 0);
    EXPECT_EQ(alOpenDecoder(o), 0);
    int out = -5;
    EXPECT_EQ(alGetMPXHeader(p, &out, &out, &out, &out, &out), 0);
    EXPECT_EQ(out, -5);
    // The output file is written and read back through its handle.
    EXPECT_EQ(alWrite(o, "abcd", 4), 4);
    char buf[4];
    EXPECT_EQ(alRead(f, buf, 4), 4);
    EXPECT_EQ(alRead(p, buf, 4), 0); // a player cannot be read
}

// The end deletes every decoder before the source it reads, whatever handles they hold and
// whether the caller still holds the source: a decoder that stands at the end of a block seeks
// its source when it is deleted.
TEST_F(LibraryHandlesTest, TheEndDeletesDecodersBeforeTheirSources) {
    const std::string stream = std::string(MT_TEST_DATA) + "/mpeg-audio/l2-fl11.bit"; // 44,100 Hz stereo
    // The roles of handles 1, 2 and 3: player, input, decoder.
    for (const char* order : {"pid", "pdi", "ipd", "idp", "dpi", "dip"}) {
        for (bool keepinput : {false, true}) {
            SCOPED_TRACE(testing::Message() << order << (keepinput ? ", input kept" : ", input closed"));
            alInitLibrary();
            for (int h = 1; h <= 3; ++h) ASSERT_EQ(input(pattern(4)), h);
            // Each role takes the placeholder freed for it.
            auto slot = [&](char role) {
                int h = int(std::strchr(order, role) - order) + 1;
                alClose(h);
                return h;
            };
            const int p = slot('p');
            ASSERT_EQ(alOpenPlayer(-1, 44100, 1, 0.05f), p);
            const int in = slot('i');
            ASSERT_EQ(alOpenInputFile(stream.c_str()), in);
            const int d = slot('d');
            ASSERT_EQ(alOpenDecoder(in), d);
            if (!keepinput) alClose(in);
            ASSERT_EQ(alSetRedirection(d, p), 1);
            // Two whole blocks of 1,152 stereo samples.
            std::vector<unsigned char> pcm(2 * 4608);
            ASSERT_EQ(alRead(d, pcm.data(), int(pcm.size())), int(pcm.size()));
            alEndLibrary();
            EXPECT_EQ(HeadlessAudio::live_streams(), 0);
            EXPECT_FALSE(HeadlessAudio::output_open());
        }
    }
}

TEST_F(LibraryHandlesTest, NothingWorksBeforeInitialisationOrAfterTheEnd) {
    int h = input(pattern(8));
    int p = alOpenPlayer(-1, 22050, 1, 0.05f);
    ASSERT_EQ(alSetRedirection(h, p), 1);
    alEndLibrary();
    EXPECT_EQ(HeadlessAudio::live_streams(), 0);
    EXPECT_FALSE(HeadlessAudio::output_open());
    expect_refused(h);
    expect_refused(p);
    EXPECT_EQ(input(pattern(8)), 0);
    EXPECT_EQ(alOpenPlayer(-1, 22050, 1, 0.05f), 0);
    EXPECT_EQ(alEnableRedirection(0.01f), 0);
    alDisableRedirection();
    alEndLibrary(); // twice is harmless
    char name[32];
    EXPECT_GT(alDescribePlayerDevice(-1, name, sizeof name), 0); // needs no library
    alInitLibrary();
    alInitLibrary(); // once
    EXPECT_EQ(input(pattern(8)), 1);
}

} // namespace
