/*
 * Exercises sound buffers from creation to the mixed output: samples are copied in under a lock,
 * the buffer is played, and the rendered stereo frames are compared with values worked out by
 * hand. The tests cover sample formats, resampling, mixing, duplicates, volume, locking and
 * refused requests. Time moves only as far as a test renders, so cursors and end states can be
 * checked to the exact frame. Faults injected into the headless backend stay set until they are
 * replaced, which is why the failure test clears them between steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio_fixture.h"
#include "platform/audio/master_volume.h"
#include "platform/audio/sound_device.h"

using plat::HeadlessAudio;
using plat::PcmFormat;
using plat::SoundBuffer;
using plat::SoundDevice;

namespace {

class SoundBufferTest : public HeadlessAudioTest {
protected:
    // A buffer holding exactly `data`, made by `dev`.
    static std::unique_ptr<SoundBuffer> load(SoundDevice& dev, const PcmFormat& f, const std::vector<uint8_t>& data) {
        // A refused buffer comes back as null for the caller to assert on. The checks below are
        // EXPECTs because ASSERT can only be used in functions returning void; a failed lock
        // therefore carries on, and the copy needs its own null test.
        auto b = dev.create_buffer(f, uint32_t(data.size()));
        if (!b) return nullptr;
        uint32_t size = 0;
        void* p = b->lock(&size);
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(size, data.size());
        if (p) std::memcpy(p, data.data(), data.size());
        // The lock must be released before the caller plays the buffer, since a locked buffer is
        // silent.
        b->unlock();
        return b;
    }
};

// What each format plays as at the output's own rate: 8-bit samples are unsigned around 128,
// mono goes to both channels.
TEST_F(SoundBufferTest, EveryFormatPlaysItsSamplesAtTheOutputRate) {
    struct Case {
        int channels, bits;
        std::vector<uint8_t> data;
        std::vector<int16_t> heard; // stereo frames
    };
    // 8-bit samples are widened as (value - 128) * 256: 0xFF gives 127 * 256 = 32512, 0x00 gives
    // -32768 and 0x81 gives 256. The same four bytes are four mono frames or two stereo frames.
    const std::vector<Case> cases = {
        {1, 8, {0x80, 0xFF, 0x00, 0x81}, {0, 0, 32512, 32512, -32768, -32768, 256, 256}},
        {2, 8, {0x80, 0xFF, 0x00, 0x81}, {0, 32512, -32768, 256}},
        {1, 16, bytes16({1, -2, 32767, -32768}), {1, 1, -2, -2, 32767, 32767, -32768, -32768}},
        {2, 16, bytes16({1, -2, 32767, -32768}), {1, -2, 32767, -32768}},
    };
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        auto b = load(*dev, PcmFormat::pcm(rate, c.channels, c.bits), c.data);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->play(), SoundBuffer::ok);
        EXPECT_TRUE(b->playing());
        // Three frames more than the buffer holds are rendered, which are the six zero samples
        // added to the expected output.
        std::vector<int16_t> out = play(int(c.heard.size() / 2) + 3);
        std::vector<int16_t> want = c.heard;
        want.resize(want.size() + 6, 0); // silence once it has played
        EXPECT_EQ(out, want);
        EXPECT_FALSE(b->playing());
        EXPECT_EQ(b->position(), 0u); // rewound at its end
    }
}

TEST_F(SoundBufferTest, ResamplesLinearlyToTheOutputRate) {
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    for (int source_rate : {22050, 11025, 32000, 48000}) {
        SCOPED_TRACE(source_rate);
        std::vector<int16_t> src = ramp(400, -20000, 97);
        auto b = load(*dev, PcmFormat::pcm(source_rate, 1, 16), bytes16(src));
        ASSERT_TRUE(b);
        b->play();
        const double step = double(source_rate) / rate;
        // The last frame compared must still have a source sample after it to interpolate towards.
        // At 22050 the step is 0.5, so 399 / 0.5 - 1 = 797 frames; the last one, 796, reads
        // samples 398 and 399 of 400.
        const int frames = int(std::floor((src.size() - 1) / step)) - 1;
        std::vector<int16_t> out = play(frames);
        ASSERT_EQ(out.size(), size_t(2 * frames));
        for (int i = 0; i < frames; ++i) {
            double x = i * step;
            size_t k = size_t(x);
            // The expected value lies on the line between two neighbouring samples. With a step of
            // 0.5, frame 3 falls at 1.5, half way between samples 1 and 2.
            double want = src[k] + (src[k + 1] - src[k]) * (x - double(k));
            ASSERT_NEAR(out[2 * size_t(i)], want, 1.5) << "frame " << i;
            ASSERT_EQ(out[2 * size_t(i)], out[2 * size_t(i) + 1]);
        }
        b->stop();
    }
}

TEST_F(SoundBufferTest, SeveralBuffersAddAndSaturate) {
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    PcmFormat f = PcmFormat::pcm(rate, 1, 16);
    auto a = load(*dev, f, bytes16({1000, 30000, -30000, 5}));
    auto b = load(*dev, f, bytes16({-400, 30000, -30000, 7}));
    auto c = load(*dev, f, bytes16({10, 10, -10, 1}));
    ASSERT_TRUE(a && b && c);
    a->play();
    b->play();
    c->play();
    std::vector<int16_t> out = play(4);
    // The first frame is 1000 - 400 + 10 = 610. The second would be 60010 and the third -60010, so
    // they stop at the 16-bit limits instead of wrapping round.
    EXPECT_EQ(out, (std::vector<int16_t>{610, 610, 32767, 32767, -32768, -32768, 13, 13}));
}

TEST_F(SoundBufferTest, DuplicatesShareSamplesButNotTheirCursorOrVolume) {
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    std::vector<int16_t> src = ramp(8, 100, 100);
    auto main = load(*dev, PcmFormat::pcm(rate, 1, 16), bytes16(src));
    ASSERT_TRUE(main);
    auto dup = dev->duplicate(*main);
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->bytes(), main->bytes());
    EXPECT_FALSE(dup->playing());

    // The main buffer is half way through when the duplicate starts.
    main->play();
    std::vector<int16_t> first = play(4);
    dup->play();
    std::vector<int16_t> second = play(4);
    // The main buffer goes on with samples 4 to 7 while the duplicate starts at 0, so the first
    // sum is 500 + 100 = 600. After these four frames the main buffer has ended and the duplicate
    // is half way, still playing, so the silence expected further down must come from the zeroed
    // samples and not from a finished buffer.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(second[2 * size_t(i)], src[size_t(4 + i)] + src[size_t(i)]);
    EXPECT_FALSE(main->playing());
    EXPECT_TRUE(dup->playing());

    // New samples written through the main buffer are heard through the duplicate.
    uint32_t size = 0;
    auto* p = static_cast<uint8_t*>(main->lock(&size));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0, size);
    main->unlock();
    EXPECT_EQ(play(4), std::vector<int16_t>(8, 0));

    // Volume is per buffer.
    EXPECT_EQ(dup->set_volume(-10000), 0);
    EXPECT_EQ(main->volume(), 0);
}

TEST_F(SoundBufferTest, PlayGoesOnWhilePlayingAndStopKeepsThePosition) {
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    std::vector<int16_t> src = ramp(10, 1, 1);
    auto b = load(*dev, PcmFormat::pcm(rate, 1, 16), bytes16(src));
    ASSERT_TRUE(b);
    b->play();
    std::vector<int16_t> out = play(3);
    b->play(); // no restart
    std::vector<int16_t> more = play(2);
    b->stop();
    // The position counts frames, not bytes: 3 + 2 mono frames were played, which is 10 bytes of
    // data.
    EXPECT_EQ(b->position(), 5u);
    EXPECT_EQ(play(2), std::vector<int16_t>(4, 0));
    b->play(); // resumes at 5
    std::vector<int16_t> rest = play(5);
    out.insert(out.end(), more.begin(), more.end());
    out.insert(out.end(), rest.begin(), rest.end());
    std::vector<int16_t> want;
    for (int16_t s : src) {
        want.push_back(s);
        want.push_back(s);
    }
    EXPECT_EQ(out, want);
}

TEST_F(SoundBufferTest, VolumesInHundredthsOfADecibel) {
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    auto primary = dev->create_primary();
    ASSERT_TRUE(primary);
    EXPECT_TRUE(primary->primary());
    EXPECT_EQ(primary->play(), SoundBuffer::ok);
    auto b = load(*dev, PcmFormat::pcm(rate, 1, 16), bytes16({20000, 20000}));
    ASSERT_TRUE(b);

    struct Case {
        int buffer, primary;
        double gain;
    };
    // The gain is 10^(volume / 2000), so -600 is about 0.5 and -2000 is 0.1. The buffer's and the
    // primary's volumes add up: -1000 and -1000 act like -2000. The lowest value, -10000, is
    // expected as silence.
    const Case cases[] = {
        {0, 0, 1.0},      {-600, 0, std::pow(10.0, -0.3)}, {0, -2000, 0.1}, {-1000, -1000, 0.1}, {-10000, 0, 0.0},
        {0, -10000, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buffer << " / " << c.primary);
        ASSERT_EQ(b->set_volume(c.buffer), 0);
        ASSERT_EQ(primary->set_volume(c.primary), 0);
        EXPECT_EQ(b->volume(), c.buffer);
        EXPECT_EQ(primary->volume(), c.primary);
        // Each case renders one frame of a two-frame buffer, so this call by turns starts it
        // afresh and finds it still playing. Both samples are 20000, so either frame serves.
        b->play();
        std::vector<int16_t> out = play(1);
        EXPECT_NEAR(out[0], 20000 * c.gain, 2.0);
    }
    // These lie just outside the accepted range of -10000 to 0. A refused value must leave the
    // volume as it was, which is 0 from the last case.
    for (int bad : {1, -10001}) EXPECT_EQ(b->set_volume(bad), -1);
    EXPECT_EQ(b->volume(), 0);
}

TEST_F(SoundBufferTest, ALockedBufferIsSilentAndCannotBeLockedTwice) {
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    auto b = load(*dev, PcmFormat::pcm(rate, 1, 16), bytes16({9, 9, 9, 9}));
    ASSERT_TRUE(b);
    auto dup = dev->duplicate(*b);
    ASSERT_TRUE(dup);
    b->play();
    dup->play();
    uint32_t size = 0;
    ASSERT_NE(b->lock(&size), nullptr);
    EXPECT_EQ(b->lock(&size), nullptr);
    EXPECT_EQ(dup->lock(&size), nullptr); // the same samples
    // The first lock had set the size to 8, so a failed lock clears it.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(play(2), std::vector<int16_t>(4, 0));
    b->unlock();
    // Two voices of 9 make 18: both buffers sound again after the unlock without another call to
    // play().
    EXPECT_EQ(play(2), (std::vector<int16_t>{18, 18, 18, 18}));
    EXPECT_NE(dup->lock(&size), nullptr);
    dup->unlock();
}

TEST_F(SoundBufferTest, RefusesFormatsAndSizesTheMixerCannotPlay) {
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    PcmFormat good = PcmFormat::pcm(rate, 2, 16);
    // Each format below is a good one with a single property changed. The last claims 2 bytes per
    // frame, where two 16-bit channels need 4.
    PcmFormat adpcm = good;
    adpcm.tag = 2;
    PcmFormat bits24 = PcmFormat::pcm(rate, 2, 24);
    PcmFormat three = PcmFormat::pcm(rate, 3, 16);
    PcmFormat slow = PcmFormat::pcm(999, 1, 8);
    PcmFormat fast = PcmFormat::pcm(192001, 1, 8);
    PcmFormat align = good;
    align.block_align = 2;
    for (const PcmFormat& f : {adpcm, bits24, three, slow, fast, align}) EXPECT_FALSE(dev->create_buffer(f, 64));
    EXPECT_FALSE(dev->create_buffer(good, 0));
    // A frame of this format is 4 bytes, so 3 bytes do not hold a whole one.
    EXPECT_FALSE(dev->create_buffer(good, 3));
    EXPECT_FALSE(dev->create_buffer(good, SoundDevice::max_bytes + 1));
    EXPECT_TRUE(dev->create_buffer(PcmFormat::pcm(8000, 1, 8), 4));
    auto primary = dev->create_primary();
    ASSERT_TRUE(primary);
    EXPECT_FALSE(dev->duplicate(*primary));
    EXPECT_EQ(primary->lock(nullptr), nullptr);
}

// Each failure the callers handle, as the headless backend produces it.
TEST_F(SoundBufferTest, InjectedFailures) {
    HeadlessAudio::Faults f;
    // This fault is tried before any device exists because it makes create() itself fail. The
    // faults after it need a live device, so they are cleared before one is made.
    f.no_output = true;
    HeadlessAudio::set_faults(f);
    EXPECT_FALSE(SoundDevice::create());

    HeadlessAudio::set_faults({});
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    PcmFormat fmt = PcmFormat::pcm(rate, 1, 16);
    EXPECT_TRUE(dev->set_cooperative_level(nullptr));

    f = {};
    f.cooperative = true;
    HeadlessAudio::set_faults(f);
    EXPECT_FALSE(dev->set_cooperative_level(nullptr));

    f = {};
    f.primary = true;
    HeadlessAudio::set_faults(f);
    EXPECT_FALSE(dev->create_primary());

    f = {};
    f.primary_play = true;
    HeadlessAudio::set_faults(f);
    // Creating the primary still succeeds here; only playing it is refused.
    auto primary = dev->create_primary();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->play(), SoundBuffer::refused);

    f = {};
    f.create_buffer = true;
    HeadlessAudio::set_faults(f);
    EXPECT_FALSE(dev->create_buffer(fmt, 16));

    HeadlessAudio::set_faults({});
    // The buffer is made while no fault is set, so that the failures below come from duplicate(),
    // lock() and play() alone.
    auto b = dev->create_buffer(fmt, 16);
    ASSERT_TRUE(b);
    f = {};
    f.duplicate = true;
    HeadlessAudio::set_faults(f);
    EXPECT_FALSE(dev->duplicate(*b));

    f = {};
    f.lock = true;
    HeadlessAudio::set_faults(f);
    // Starts at 1 to show that a failing lock writes 0.
    uint32_t size = 1;
    EXPECT_EQ(b->lock(&size), nullptr);
    EXPECT_EQ(size, 0u);

    for (int result : {int(SoundBuffer::lost), int(SoundBuffer::refused)}) {
        f = {};
        f.play = result;
        HeadlessAudio::set_faults(f);
        EXPECT_EQ(b->play(), result);
        EXPECT_FALSE(b->playing());
    }
    HeadlessAudio::set_faults({});
    // The failed plays left nothing behind: the same buffer plays once the faults are gone.
    EXPECT_EQ(b->play(), SoundBuffer::ok);
}

TEST_F(SoundBufferTest, BuffersKeepTheOutputOpenAfterTheirDevice) {
    auto dev = SoundDevice::create();
    ASSERT_TRUE(dev);
    auto b = dev->create_buffer(PcmFormat::pcm(rate, 1, 16), 8);
    ASSERT_TRUE(b);
    // The device goes first on purpose. The buffer alone must then keep the output open, and
    // releasing the buffer closes it.
    dev.reset();
    EXPECT_TRUE(HeadlessAudio::output_open());
    EXPECT_EQ(b->play(), SoundBuffer::ok);
    b.reset();
    EXPECT_FALSE(HeadlessAudio::output_open());
}

} // namespace
