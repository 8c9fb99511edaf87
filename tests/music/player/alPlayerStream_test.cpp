/*
 * Drives a player stream over the headless output, which moves only when a test renders frames, so
 * how much has been played is the test's own choice. Written bytes gather in a block, a full block
 * goes to the device queue, and rendering frees it again. Tests check that path from both ends:
 * the free-byte count the stream reports, and the captured bytes the device heard. Where a call
 * must wait for the device, a second thread does the rendering, because the waiting thread cannot.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "music/alPlayerStream.h"
#include "player_fixture.h"

using plat::HeadlessAudio;

namespace {

// The inherited TearDown expects no live output streams, so a stream made in a test must be gone
// when the body ends.
class PlayerStreamTest : public PlayerTest {};

TEST_F(PlayerStreamTest, FullBlocksAreQueuedAndAPartOneWaits) {
    alPlayerStream p;
    // 1024 mono frames of two bytes make a 2048-byte block, and two empty blocks give 4096 free
    // bytes.
    ASSERT_EQ(p.open(22050, 0, 1, 1024, 2, -1), 0);
    const int seq = HeadlessAudio::last_stream();
    EXPECT_EQ(p.blockbytes(), 2048);
    EXPECT_EQ(p.getflags(), alStream::FLAG_OPEN | alStream::FLAG_WRITE);
    EXPECT_EQ(p.control(14, nullptr, 0), 4096);

    std::vector<unsigned char> data = pattern(4096, 3);
    EXPECT_EQ(p.write(data.data(), 3000), 3000);
    EXPECT_EQ(HeadlessAudio::queued_bytes(seq), 2048u); // one block queued, 952 bytes held
    // The block being filled counts as free.
    EXPECT_EQ(p.control(14, nullptr, 0), 2048);
    // More frames than the one queued block needs, so the 952 held bytes would show up in the
    // capture if they had been queued too early.
    HeadlessAudio::render(5000);
    EXPECT_EQ(HeadlessAudio::take_stream(seq), std::vector<unsigned char>(data.begin(), data.begin() + 2048));
    EXPECT_EQ(p.control(14, nullptr, 0), 4096);

    // 952 held bytes and these 1096 make exactly 2048, which completes the second block and queues
    // it.
    EXPECT_EQ(p.write(data.data() + 3000, 1096), 1096);
    EXPECT_EQ(HeadlessAudio::queued_bytes(seq), 4096u);
    HeadlessAudio::render(5000);
    EXPECT_EQ(HeadlessAudio::take_stream(seq), std::vector<unsigned char>(data.begin() + 2048, data.end()));
    EXPECT_EQ(p.control(1, nullptr, 0), 4096); // bytes written
}

TEST_F(PlayerStreamTest, FreeBytesCountBlocksNotQueuedOrDone) {
    alPlayerStream p;
    ASSERT_EQ(p.open(44100, 1, 1, 1024, 4, -1), 0);
    ASSERT_EQ(p.blockbytes(), 4096);
    std::vector<unsigned char> data(4096 * 3, 1);
    ASSERT_EQ(p.write(data.data(), 4096), 4096);
    EXPECT_EQ(p.control(14, nullptr, 0), 3 * 4096);
    ASSERT_EQ(p.write(data.data(), 4096 * 2), 4096 * 2);
    // Three of the four blocks are queued, so one is free; each block that finishes playing below
    // adds 4096 again.
    EXPECT_EQ(p.control(14, nullptr, 0), 4096);
    HeadlessAudio::render(1024); // the first block is done
    EXPECT_EQ(p.control(14, nullptr, 0), 2 * 4096);
    HeadlessAudio::render(4096);
    EXPECT_EQ(p.control(14, nullptr, 0), 4 * 4096);
}

// With no free block a non-blocking write comes short at once; a blocking one waits for the
// device, and gives up with a short count when the device plays nothing at all.
TEST_F(PlayerStreamTest, WritesIntoAFullPlayer) {
    alPlayerStream p;
    ASSERT_EQ(p.open(22050, 0, 1, 1024, 2, -1), 0);
    std::vector<unsigned char> data = pattern(8192, 5);
    // Control 38 sets blocking and returns the setting before it, so a new stream blocks; 39 only
    // reads it.
    EXPECT_EQ(p.control(38, nullptr, 0), 1);
    EXPECT_EQ(p.control(39, nullptr, 0), 0);
    // Two blocks take 4096 of the 5000 bytes, and nothing renders here, so the other 904 are
    // turned away.
    EXPECT_EQ(p.write(data.data(), 5000), 4096);
    EXPECT_EQ(p.control(11, nullptr, 0), 1); // write-short flag
    EXPECT_EQ(p.control(38, nullptr, 1), 0);
    EXPECT_EQ(p.write(data.data(), 100), 0); // the device is stuck: bounded, short
    // A device that plays lets a blocking write finish.
    std::atomic<bool> stop{false};
    // Rendering needs its own thread: the write below fills both blocks again and holds this
    // thread until the queued ones have played.
    std::thread device([&] {
        while (!stop) HeadlessAudio::render(64), std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    EXPECT_EQ(p.write(data.data() + 4096, 4096), 4096);
    stop = true;
    device.join();
    // Plays out what is left, since a stream drains by default when closed and the device thread
    // has stopped.
    HeadlessAudio::render(1 << 16);
}

TEST_F(PlayerStreamTest, DrainAndBlockingControls) {
    alPlayerStream p;
    ASSERT_EQ(p.open(8000, 0, 0, 16, 3, -1), 0);
    EXPECT_EQ(p.blockbytes(), 16); // 8-bit mono
    EXPECT_EQ(p.control(41, nullptr, 0), -1);
    EXPECT_EQ(p.control(40, nullptr, 0), -1);
    EXPECT_EQ(p.control(41, nullptr, 0), 0);
    // The value is clamped, not cut to its low 32 bits, which are 0 here and would switch draining
    // off.
    EXPECT_EQ(p.control(40, nullptr, int64_t(1) << 40), 0);
    EXPECT_EQ(p.control(41, nullptr, 0), INT32_MAX);
    EXPECT_EQ(p.control(16, nullptr, 0), 0); // other codes reach the base
}

// A draining close waits until the queued blocks have played; without draining (or when the
// device is stuck) the queued blocks are dropped. A partly filled block is never played.
TEST_F(PlayerStreamTest, CloseDrainsWhatIsQueued) {
    struct Case {
        int drain;
        bool device_plays;
        size_t heard;
    };
    // 5000 bytes fill two blocks, 4096 bytes, and leave 904 in a partial one, so 4096 is the most
    // that can be heard.
    const Case cases[] = {{-1, true, 4096}, {0, false, 0}, {-1, false, 0}};
    std::vector<unsigned char> data = pattern(5000, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drain " << c.drain << ", playing " << c.device_plays);
        auto p = std::make_unique<alPlayerStream>();
        ASSERT_EQ(p->open(22050, 0, 1, 1024, 4, -1), 0);
        const int seq = HeadlessAudio::last_stream();
        p->control(40, nullptr, c.drain);
        ASSERT_EQ(p->write(data.data(), 5000), 5000);
        std::atomic<bool> stop{false};
        std::thread device;
        if (c.device_plays)
            device = std::thread([&] {
                while (!stop) HeadlessAudio::render(64), std::this_thread::sleep_for(std::chrono::microseconds(100));
            });
        EXPECT_EQ(p->close(), 0);
        stop = true;
        if (device.joinable()) device.join();
        EXPECT_EQ(p->getflags(), 0);
        EXPECT_EQ(HeadlessAudio::live_streams(), 0);
        std::vector<unsigned char> heard = HeadlessAudio::take_stream(seq);
        EXPECT_EQ(heard.size(), c.heard);
        if (c.heard) {
            EXPECT_EQ(heard, std::vector<unsigned char>(data.begin(), data.begin() + long(c.heard)));
        }
        EXPECT_EQ(p->write(data.data(), 10), 0); // closed
    }
}

TEST_F(PlayerStreamTest, OpenRefusesWhatCannotPlay) {
    alPlayerStream p;
    // Each refusal changes one argument of an otherwise good call; the last open with the same
    // base values succeeds.
    EXPECT_EQ(p.open(0, 1, 1, 1024, 2, -1), -1);
    EXPECT_EQ(p.open(999, 1, 1, 1024, 2, -1), -1);
    EXPECT_EQ(p.open(192001, 1, 1, 1024, 2, -1), -1);
    EXPECT_EQ(p.open(22050, 1, 1, 0, 2, -1), -1);
    EXPECT_EQ(p.open(22050, 1, 1, 1024, 0, -1), -1);
    // This block size and the block count below both come to 2 to the power 32 bytes, which wraps
    // to 0 in 32-bit arithmetic, so a plain product would look small.
    EXPECT_EQ(p.open(22050, 1, 1, 1 << 30, 2, -1), -1);
    EXPECT_EQ(p.open(22050, 1, 1, 1024, 1 << 20, -1), -1);
    EXPECT_EQ(p.open(22050, 1, 1, 1024, 2, 1), -1); // no such device
    HeadlessAudio::Faults f;
    f.wave_open = true;
    HeadlessAudio::set_faults(f);
    EXPECT_EQ(p.open(22050, 1, 1, 1024, 2, -1), -1);
    HeadlessAudio::set_faults({});
    EXPECT_EQ(p.getflags(), 0);
    EXPECT_EQ(p.write("ab", 2), 0);
    EXPECT_EQ(p.control(14, nullptr, 0), 0);
    EXPECT_EQ(p.open(22050, 1, 1, 1024, 2, -1), 0);
    // Opening again closes what was open.
    EXPECT_EQ(p.open(11025, 0, 1, 1024, 2, 0), 0);
    // One live stream, not two, shows that the second open released the first.
    EXPECT_EQ(HeadlessAudio::live_streams(), 1);
}

TEST_F(PlayerStreamTest, DescribesDevices) {
    char buf[64];
    int n = alDescribePlayerDevice(-1, buf, sizeof buf);
    EXPECT_GT(n, 0);
    EXPECT_EQ(size_t(n), std::strlen(buf));
    std::string full = buf;
    EXPECT_EQ(alDescribePlayerDevice(0, buf, sizeof buf), n);
    // Five bytes hold four characters and the terminator; the result counts characters only.
    EXPECT_EQ(alDescribePlayerDevice(0, buf, 5), 4); // cut to fit
    EXPECT_EQ(std::string(buf), full.substr(0, 4));
    EXPECT_EQ(alDescribePlayerDevice(0, buf, 1), 0);
    EXPECT_EQ(buf[0], 0);
    std::strcpy(buf, "junk");
    EXPECT_EQ(alDescribePlayerDevice(1, buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(alDescribePlayerDevice(0, nullptr, 10), 0);
    buf[0] = 'x';
    // With size 0 there is no room even for a terminator, so the marker must survive.
    EXPECT_EQ(alDescribePlayerDevice(0, buf, 0), 0);
    EXPECT_EQ(buf[0], 'x');
}

} // namespace
