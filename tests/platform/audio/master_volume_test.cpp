/*
 * Checks the master volume controls both by the values they store and by what they do to the
 * sound. One test sends a wave stream through the headless output under several sets of controls
 * and compares the rendered samples; the others only query the controls. The controls are static
 * state that outlives a single stream, so each case in the table configures its own set before
 * anything is played.
 */
#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "platform/audio/master_volume.h"
#include "platform/audio/wave_out.h"

using plat::HeadlessAudio;
using plat::MasterVolume;

namespace {

class MasterVolumeTest : public HeadlessAudioTest {};

TEST_F(MasterVolumeTest, DefaultsAreOneVolumeAndOneMuteSwitch) {
    ASSERT_EQ(MasterVolume::count(), 2);
    // The starting values differ from the expected ones, so a call that returns true without
    // writing its result is caught.
    uint32_t lo = 1, hi = 1, v = 0;
    EXPECT_TRUE(MasterVolume::range(0, &lo, &hi));
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 65535u);
    EXPECT_TRUE(MasterVolume::get(0, &v));
    EXPECT_EQ(v, 65535u);
    EXPECT_TRUE(MasterVolume::range(1, &lo, &hi));
    EXPECT_EQ(hi, 1u);
    EXPECT_TRUE(MasterVolume::get(1, &v));
    EXPECT_EQ(v, 0u);
    for (int bad : {-1, 2}) {
        EXPECT_FALSE(MasterVolume::range(bad, &lo, &hi));
        EXPECT_FALSE(MasterVolume::get(bad, &v));
        EXPECT_FALSE(MasterVolume::set(bad, 0));
    }
}

// The master volume scales the whole mix; values are clamped into each control's range,
// whichever way round the range is given.
TEST_F(MasterVolumeTest, ScalesTheWholeMix) {
    auto w = plat::WaveOut::open(0, plat::PcmFormat::pcm(rate, 1, 16));
    ASSERT_TRUE(w);
    std::vector<uint8_t> data = bytes16(std::vector<int16_t>(64, 20000));
    struct Case {
        std::vector<MasterVolume::Control> controls;
        std::vector<uint32_t> set;
        std::vector<uint32_t> read;
        int heard;
    };
    // A volume's gain is its place within its range: 150 in 100..200 gives 50/100, so 20000 is
    // heard as 10000. 32767 of 65535 gives about 9999.8, which the tolerance of 1 accepts as 9999.
    const std::vector<Case> cases = {
        {MasterVolume::defaults(), {65535, 0}, {65535, 0}, 20000},
        {MasterVolume::defaults(), {32767, 0}, {32767, 0}, 9999},
        {MasterVolume::defaults(), {0, 0}, {0, 0}, 0},
        {MasterVolume::defaults(), {65535, 1}, {65535, 1}, 0}, // muted
        {MasterVolume::defaults(), {70000, 7}, {65535, 1}, 0}, // clamped
        {{{100, 200, 200}}, {150}, {150}, 10000},
        {{{200, 100, 100}}, {50}, {100}, 0},                          // reversed range
        {{{0, 100, 100}, {0, 100, 50}}, {100, 50}, {100, 50}, 10000}, // two volumes multiply
        {{}, {}, {}, 20000},                                          // no controls at all
    };
    for (const Case& c : cases) {
        MasterVolume::configure(c.controls);
        ASSERT_EQ(MasterVolume::count(), int(c.controls.size()));
        for (size_t i = 0; i < c.set.size(); ++i) ASSERT_TRUE(MasterVolume::set(int(i), c.set[i]));
        for (size_t i = 0; i < c.read.size(); ++i) {
            uint32_t v = 0;
            ASSERT_TRUE(MasterVolume::get(int(i), &v));
            EXPECT_EQ(v, c.read[i]);
        }
        // Four bytes are two mono frames, just what play(2) uses up, so nothing queued under one
        // case is left to sound in the next.
        w->queue(data.data(), 4);
        std::vector<int16_t> out = play(2);
        EXPECT_NEAR(out[0], c.heard, 1) << c.controls.size() << " controls";
        EXPECT_EQ(out[0], out[3]);
    }
}

TEST_F(MasterVolumeTest, ResetRestoresTheDefaults) {
    // With no controls the count is 0, so the 2 seen below can only come from the reset.
    MasterVolume::configure({});
    HeadlessAudio::reset();
    EXPECT_EQ(MasterVolume::count(), 2);
    HeadlessAudio::set_manual(true);
}

} // namespace
