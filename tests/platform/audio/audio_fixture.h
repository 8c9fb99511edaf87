// Shared set-up of the audio suites: the headless backend at a chosen rate, paced by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/headless_audio.h"
#include "platform/core/process.h"

class HeadlessAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::set_backend(plat::Backend::headless);
        plat::HeadlessAudio::reset();
        plat::HeadlessAudio::set_manual(true);
        plat::HeadlessAudio::set_rate(rate);
    }
    void TearDown() override {
        // Every test leaves nothing open behind it.
        EXPECT_EQ(plat::HeadlessAudio::live_buffers(), 0);
        EXPECT_EQ(plat::HeadlessAudio::live_streams(), 0);
        EXPECT_FALSE(plat::HeadlessAudio::output_open());
        plat::HeadlessAudio::reset();
    }

    // Renders `frames` frames and returns them (interleaved stereo).
    static std::vector<int16_t> play(int frames) {
        plat::HeadlessAudio::start_capture();
        plat::HeadlessAudio::take_output();
        plat::HeadlessAudio::render(frames);
        plat::HeadlessAudio::stop_capture();
        return plat::HeadlessAudio::take_output();
    }

    int rate = 44100;
};

// Little-endian bytes of 16-bit samples.
inline std::vector<uint8_t> bytes16(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        b[2 * i] = uint8_t(uint16_t(s[i]) & 0xFF);
        b[2 * i + 1] = uint8_t(uint16_t(s[i]) >> 8);
    }
    return b;
}

// A ramp of n values from `start` in steps of `step`, wrapping in 16 bits.
inline std::vector<int16_t> ramp(size_t n, int start, int step) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(uint16_t(start + int(i) * step));
    return s;
}
