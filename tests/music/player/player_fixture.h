// Shared set-up of the player suites: the library initialised over the headless audio output,
// which plays only when a test renders it, and helpers for PCM files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "music/alLibrary.h"
#include "music/streams/stream_test_util.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/process.h"

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::set_backend(plat::Backend::headless);
        plat::HeadlessAudio::reset();
        plat::HeadlessAudio::set_manual(true);
        plat::HeadlessAudio::start_capture();
        alInitLibrary();
    }
    void TearDown() override {
        alEndLibrary();
        EXPECT_EQ(plat::HeadlessAudio::live_streams(), 0);
        EXPECT_FALSE(plat::HeadlessAudio::output_open());
        plat::HeadlessAudio::reset();
    }

    // An input handle over a new file holding `bytes`.
    int input(const std::vector<unsigned char>& bytes) {
        std::string name = "in" + std::to_string(files_++) + ".pcm";
        dir_.put(name, bytes);
        return alOpenInputFile(dir_.file(name).c_str());
    }
    std::string path(const std::string& name) const { return dir_.file(name); }
    void put(const std::string& name, const std::vector<unsigned char>& bytes) const { dir_.put(name, bytes); }

    // Renders the output until `done` holds (bounded), so that a pump on its own thread can go on.
    template <class F>
    static bool render_until(F done, int frames = 256) {
        // Generous: sanitizer runs share a busy machine.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            plat::HeadlessAudio::render(frames);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    template <class F>
    static bool eventually(F done) {
        return render_until(done, 0);
    }

private:
    TempDir dir_;
    int files_ = 0;
};

// Little-endian bytes of 16-bit samples.
inline std::vector<unsigned char> pcm16(const std::vector<int16_t>& s) {
    std::vector<unsigned char> b(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        b[2 * i] = static_cast<unsigned char>(uint16_t(s[i]) & 0xFF);
        b[2 * i + 1] = static_cast<unsigned char>(uint16_t(s[i]) >> 8);
    }
    return b;
}

inline std::vector<int16_t> samples16(const std::vector<unsigned char>& b) {
    std::vector<int16_t> s(b.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(uint16_t(b[2 * i] | (b[2 * i + 1] << 8)));
    return s;
}
