/*
 * Exercises streamed output: blocks are queued, rendered through the headless mixer, and followed
 * by tickets that tell when each block is finished. The tests compare two views of the sound, the
 * mixed stereo output and the bytes taken from one stream, and check order, underruns, resets,
 * resampling and volume. Most of them render by hand; the last lets a fake clock decide how much
 * has been played.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio_fixture.h"
#include "platform/audio/sound_device.h"
#include "platform/audio/wave_out.h"
#include "platform/core/clock.h"

using plat::HeadlessAudio;
using plat::PcmFormat;
using plat::WaveOut;

namespace {

class WaveOutTest : public HeadlessAudioTest {};

TEST_F(WaveOutTest, PlaysQueuedBlocksInOrderAndReportsEachDone) {
    auto w = WaveOut::open(WaveOut::default_device, PcmFormat::pcm(rate, 2, 16));
    ASSERT_TRUE(w);
    std::vector<uint8_t> a = bytes16(ramp(8, 10, 10));   // 4 frames
    std::vector<uint8_t> b = bytes16(ramp(4, -10, -10)); // 2 frames
    uint64_t ta = w->queue(a.data(), uint32_t(a.size()));
    uint64_t tb = w->queue(b.data(), uint32_t(b.size()));
    // A ticket is the total number of bytes queued so far, this block included: 16, then 16 + 8 =
    // 24. A block is done once the stream has got that far.
    EXPECT_EQ(ta, 16u);
    EXPECT_EQ(tb, 24u);
    EXPECT_EQ(w->pending(), 24u);
    EXPECT_FALSE(w->done(ta));

    std::vector<int16_t> out = play(3);
    EXPECT_FALSE(w->done(ta));
    // Three stereo frames of 4 bytes make 12, short of the first ticket at 16.
    EXPECT_EQ(w->played(), 12u);
    std::vector<int16_t> more = play(5); // the rest, then silence
    EXPECT_TRUE(w->done(ta));
    EXPECT_TRUE(w->done(tb));
    EXPECT_EQ(w->played(), 24u);
    EXPECT_EQ(w->pending(), 0u);
    out.insert(out.end(), more.begin(), more.end());
    std::vector<int16_t> want = ramp(8, 10, 10);
    std::vector<int16_t> tail = ramp(4, -10, -10);
    want.insert(want.end(), tail.begin(), tail.end());
    want.resize(16, 0);
    EXPECT_EQ(out, want);
    // An empty or null block returns 0, which no real block can get, since its ticket is at least
    // its own size.
    EXPECT_EQ(w->queue(a.data(), 0), 0u);
    EXPECT_EQ(w->queue(nullptr, 4), 0u);
}

TEST_F(WaveOutTest, AnUnderrunIsSilenceAndLosesNothing) {
    auto w = WaveOut::open(-1, PcmFormat::pcm(rate, 1, 16));
    ASSERT_TRUE(w);
    HeadlessAudio::start_capture();
    std::vector<uint8_t> a = bytes16({1, 2});
    std::vector<uint8_t> b = bytes16({3, 4, 5});
    w->queue(a.data(), uint32_t(a.size()));
    HeadlessAudio::render(4);
    w->queue(b.data(), uint32_t(b.size()));
    HeadlessAudio::render(3);
    // The two frames missing from the first render are silence in the mix, but the stream's own
    // capture has no gap, because it holds only bytes that were queued.
    EXPECT_EQ(HeadlessAudio::take_output(), (std::vector<int16_t>{1, 1, 2, 2, 0, 0, 0, 0, 3, 3, 4, 4, 5, 5}));
    EXPECT_EQ(HeadlessAudio::take_stream(w->sequence()), bytes16({1, 2, 3, 4, 5}));
}

TEST_F(WaveOutTest, ResetDropsEverythingQueuedAsDone) {
    auto w = WaveOut::open(0, PcmFormat::pcm(rate, 1, 16));
    ASSERT_TRUE(w);
    std::vector<uint8_t> a = bytes16(ramp(100, 1, 1));
    uint64_t t1 = w->queue(a.data(), 100);
    uint64_t t2 = w->queue(a.data() + 100, 100);
    play(10);
    w->reset();
    EXPECT_TRUE(w->done(t1));
    EXPECT_TRUE(w->done(t2));
    // Ten mono frames are 20 bytes. The other 180 count as done but not as played, so done()
    // cannot be worked out from played() alone once a reset has happened.
    EXPECT_EQ(w->played(), 20u); // what was dropped was not played
    EXPECT_EQ(w->pending(), 0u);
    EXPECT_EQ(play(2), std::vector<int16_t>(4, 0));
    // It plays on after a reset.
    uint64_t t3 = w->queue(a.data(), 4);
    // Tickets go on from the 200 bytes queued before the reset, so those handed out earlier stay
    // valid and new ones never repeat them.
    EXPECT_EQ(t3, 204u);
    EXPECT_EQ(play(2), (std::vector<int16_t>{1, 1, 2, 2}));
    EXPECT_TRUE(w->done(t3));
}

// Many blocks queued before any plays (more than the queue holds at first) keep their order.
TEST_F(WaveOutTest, ALongQueueKeepsItsOrder) {
    auto w = WaveOut::open(0, PcmFormat::pcm(rate, 1, 16));
    ASSERT_TRUE(w);
    std::vector<int16_t> src = ramp(300, 0, 7);
    std::vector<uint8_t> data = bytes16(src);
    HeadlessAudio::start_capture();
    // The 600 bytes go in as 30 blocks of 10 frames. By the early render 220 bytes are queued, so
    // its 3 frames come from inside the first block and cause no underrun.
    for (size_t off = 0; off < data.size(); off += 20) {
        w->queue(data.data() + off, 20);
        if (off == 200) HeadlessAudio::render(3); // the queue wraps while it grows
    }
    HeadlessAudio::render(300);
    EXPECT_EQ(HeadlessAudio::take_stream(w->sequence()), data);
    std::vector<int16_t> out = HeadlessAudio::take_output();
    // 3 + 300 frames were rendered, two samples each; the last 3 frames are silence after the 300
    // queued.
    ASSERT_EQ(out.size(), 606u);
    for (size_t i = 0; i < src.size(); ++i) ASSERT_EQ(out[2 * i], src[i]);
}

// The stream's capture holds exactly the bytes played, whatever the output rate; the mix
// holds them resampled. A trailing part of a frame in a block is skipped.
TEST_F(WaveOutTest, StreamsAtOtherRatesAreResampledIntoTheMix) {
    auto w = WaveOut::open(0, PcmFormat::pcm(rate / 2, 2, 16));
    ASSERT_TRUE(w);
    std::vector<int16_t> src = ramp(200, -1000, 10); // 100 stereo frames
    std::vector<uint8_t> data = bytes16(src);
    data.push_back(0x55); // half a sample
    uint64_t t = w->queue(data.data(), uint32_t(data.size()));
    HeadlessAudio::start_capture();
    // 100 frames at half the output rate last 200 output frames; ten more make sure the stream has
    // run out.
    HeadlessAudio::render(210);
    EXPECT_TRUE(w->done(t));
    std::vector<uint8_t> heard = HeadlessAudio::take_stream(w->sequence());
    data.pop_back();
    EXPECT_EQ(heard, data);
    std::vector<int16_t> out = HeadlessAudio::take_output();
    // Even output frames fall on a source frame, odd ones half way between two. Frame 3 expects
    // the mean of left samples -980 and -960, which is -970. The loop ends before the last source
    // frame, so it never needs a neighbour beyond the data.
    for (size_t i = 0; i + 2 < 198; ++i) {
        size_t k = i / 2;
        double l = i % 2 ? (src[2 * k] + src[2 * k + 2]) / 2.0 : src[2 * k];
        ASSERT_NEAR(out[2 * i], l, 1.0) << i;
    }
}

TEST_F(WaveOutTest, DevicesAndFormats) {
    EXPECT_EQ(WaveOut::device_count(), 1);
    std::string name;
    // -1 and 0 both reach the single device; 1 and -2 are the first indexes outside them.
    EXPECT_TRUE(WaveOut::device_name(-1, &name));
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(WaveOut::device_name(0, &name));
    EXPECT_FALSE(WaveOut::device_name(1, &name));
    EXPECT_FALSE(WaveOut::device_name(-2, &name));
    EXPECT_FALSE(WaveOut::open(1, PcmFormat::pcm(rate, 2, 16)));
    EXPECT_FALSE(WaveOut::open(-2, PcmFormat::pcm(rate, 2, 16)));
    EXPECT_FALSE(WaveOut::open(0, PcmFormat::pcm(0, 2, 16)));
    EXPECT_FALSE(WaveOut::open(0, PcmFormat::pcm(rate, 2, 12)));
    HeadlessAudio::Faults f;
    f.wave_open = true;
    HeadlessAudio::set_faults(f);
    EXPECT_FALSE(WaveOut::open(0, PcmFormat::pcm(rate, 2, 16)));
    HeadlessAudio::set_faults({});
    f = {};
    f.no_output = true;
    HeadlessAudio::set_faults(f);
    EXPECT_FALSE(WaveOut::open(0, PcmFormat::pcm(rate, 2, 16)));
}

TEST_F(WaveOutTest, StreamVolumeAndEffectsShareTheMix) {
    auto w = WaveOut::open(0, PcmFormat::pcm(rate, 1, 16));
    auto dev = plat::SoundDevice::create();
    ASSERT_TRUE(w && dev);
    auto b = dev->create_buffer(PcmFormat::pcm(rate, 1, 16), 4);
    ASSERT_TRUE(b);
    uint32_t size = 0;
    auto* p = static_cast<uint8_t*>(b->lock(&size));
    ASSERT_NE(p, nullptr);
    std::vector<uint8_t> fx = bytes16({-300, 300});
    std::copy(fx.begin(), fx.end(), p);
    b->unlock();
    EXPECT_EQ(w->set_volume(-2000), 0);
    EXPECT_EQ(w->volume(), -2000);
    // A refused volume must leave -2000 in force, which the samples below confirm.
    EXPECT_EQ(w->set_volume(5), -1);
    std::vector<uint8_t> music = bytes16({10000, 10000});
    w->queue(music.data(), 4);
    b->play();
    std::vector<int16_t> out = play(2);
    ASSERT_EQ(out.size(), 4u);
    // -2000 is a gain of 0.1, so the music is 1000 and the effect adds -300, then 300. The
    // stream's volume does not touch the effect; otherwise it would add only 30.
    EXPECT_NEAR(out[0], 1000 - 300, 1);
    EXPECT_NEAR(out[2], 1000 + 300, 1);
}

// Paced by the clock, the output plays as much as the time that passed, and no more than a
// second of it after a long pause.
TEST_F(WaveOutTest, ClockPacedOutputPlaysWhatTimeAllows) {
    plat::FakeClock clock(1000);
    plat::ScopedClock scoped(clock);
    HeadlessAudio::set_manual(false);
    auto w = WaveOut::open(0, PcmFormat::pcm(rate, 1, 16));
    ASSERT_TRUE(w);
    // 60 blocks of 1,024 frames last about 1.4 seconds, more than the test plays, so the data
    // never runs out and the one-second limit is what stops the last step.
    std::vector<uint8_t> block(2048 * 60);
    uint64_t first = w->queue(block.data(), 2048); // 1,024 frames: 23.2 ms
    uint64_t rest = w->queue(block.data() + 2048, uint32_t(block.size() - 2048));
    clock.advance(23);
    EXPECT_FALSE(w->done(first));
    // 23 x 44.1 = 1014.3, so 1,014 whole frames, 10 short of the first block's 1,024.
    EXPECT_EQ(w->played(), 2u * 1014); // 23 ms x 44.1 frames
    clock.advance(1);
    EXPECT_TRUE(w->done(first));
    EXPECT_EQ(w->played(), 2u * 1058); // 24 ms, the fraction kept
    clock.advance(100000);
    // The clock jumped 100 seconds, yet only 44,100 frames, one second, are added. That makes
    // 45,158 of the 61,440 frames queued, so the second ticket is still open.
    EXPECT_EQ(w->played(), 2u * (1058 + 44100));
    EXPECT_FALSE(w->done(rest));
    HeadlessAudio::set_manual(true);
}

} // namespace
