// Shared set-up of the sound suites: the headless audio output paced by hand, a fresh working
// folder, the log captured, and WAVE files made by sox from samples the test chose.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/uti/uti_log.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/process.h"
#include "support/temp_folder.h"

// A fresh folder made the working directory for one test, removed afterwards.
class SndTempDir : public mt_test::TempWorkingFolder {
public:
    SndTempDir() : TempWorkingFolder("mt-snd") {}
};

inline std::vector<unsigned char> readbytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void writebytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline bool havetool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Samples of a test sound, as 16-bit values per channel; 8-bit sounds hold multiples of 256
// in -32768..32512, which is what their unsigned bytes mean.
struct TestSound {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    std::vector<int16_t> samples; // interleaved

    size_t frames() const { return samples.size() / size_t(channels); }
    int16_t left(size_t frame) const { return samples[frame * size_t(channels)]; }
    int16_t right(size_t frame) const { return samples[frame * size_t(channels) + size_t(channels - 1)]; }

    // The raw bytes of the samples in the sound's own encoding.
    std::vector<unsigned char> raw() const {
        std::vector<unsigned char> b;
        for (int16_t s : samples) {
            if (bits == 8) {
                b.push_back(static_cast<unsigned char>((s >> 8) + 128));
            } else {
                b.push_back(static_cast<unsigned char>(uint16_t(s) & 0xFF));
                b.push_back(static_cast<unsigned char>(uint16_t(s) >> 8));
            }
        }
        return b;
    }
};

// A sound of `frames` frames whose values stay clear of 0 (so a frame that plays is seen), set
// by a formula that differs per channel and per seed.
inline TestSound makesound(int rate, int channels, int bits, size_t frames, int seed) {
    TestSound t;
    t.rate = rate;
    t.channels = channels;
    t.bits = bits;
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            int v = 1500 + int((i * 37 + size_t(seed) * 101 + size_t(c) * 977) % 4000);
            if ((i / 7 + size_t(c) + size_t(seed)) % 2) v = -v;
            if (bits == 8) v = v / 256 * 256 + (v < 0 ? -256 : 256);
            t.samples.push_back(int16_t(v));
        }
    }
    return t;
}

// Writes the sound as a WAVE file through sox; false when sox failed.
inline bool soxwave(const TestSound& t, const std::string& path) {
    const std::string raw = path + ".raw";
    writebytes(raw, t.raw());
    std::string cmd = "sox -t raw -r " + std::to_string(t.rate) + " -e " + (t.bits == 8 ? "unsigned" : "signed") +
                      " -b " + std::to_string(t.bits) + " -c " + std::to_string(t.channels) + " '" + raw +
                      "' -t wav '" + path + "' 2>/dev/null";
    bool ok = std::system(cmd.c_str()) == 0;
    std::filesystem::remove(raw);
    return ok;
}

// Log lines captured while a test runs.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        uti_setloghook(&LogCapture::hook);
    }
    ~LogCapture() { uti_setloghook(nullptr); }

    static std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex());
        std::vector<std::string> out;
        out.swap(lines());
        return out;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& l : lines)
            if (l == text) return true;
        return false;
    }

private:
    static void hook(const char* text) {
        std::lock_guard<std::mutex> lock(mutex());
        lines().push_back(text);
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::set_backend(plat::Backend::headless);
        plat::HeadlessAudio::reset();
        plat::HeadlessAudio::set_manual(true);
        plat::HeadlessAudio::set_rate(rate);
        if (!havetool("sox")) GTEST_SKIP() << "sox is not installed; tools/deps.sh installs it";
    }
    void TearDown() override {
        // Every test leaves nothing open behind it.
        EXPECT_EQ(plat::HeadlessAudio::live_buffers(), 0);
        EXPECT_EQ(plat::HeadlessAudio::live_streams(), 0);
        EXPECT_FALSE(plat::HeadlessAudio::output_open());
        plat::HeadlessAudio::reset();
    }

    // Renders `frames` frames and returns them (interleaved stereo).
    static std::vector<int16_t> render(int frames) {
        plat::HeadlessAudio::start_capture();
        plat::HeadlessAudio::take_output();
        plat::HeadlessAudio::render(frames);
        plat::HeadlessAudio::stop_capture();
        return plat::HeadlessAudio::take_output();
    }

    int rate = 22050;
    SndTempDir dir;
    LogCapture log;
};
