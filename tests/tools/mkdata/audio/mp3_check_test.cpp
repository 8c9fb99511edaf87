// Tracks encoded with lame and read back through the game's music library; the check must
// pass the real thing and refuse what differs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tools/mkdata/audio/lame_encoder.h"
#include "tools/mkdata/audio/mp3_check.h"
#include "tools/mkdata/audio/song_renderer.h"
#include "tools/mkdata/audio/wave_writer.h"

namespace {

using namespace mkaudio;
namespace fs = std::filesystem;

constexpr int checkkr = 44100;

// Two bars of bass, chords and drums: enough to tell one sound from another.
std::vector<int16_t> music() {
    Song song;
    song.bars = 2;
    Part bass, hat, pad;
    bass.instrument = Instrument::synth_bass;
    hat.instrument = Instrument::hat;
    pad.instrument = Instrument::pad;
    for (int beat = 0; beat < 8; ++beat) {
        bass.notes.push_back({double(beat), 0.5, beat < 4 ? 40 : 43, 1});
        hat.notes.push_back({beat + 0.5, 0.25, 60, 1});
    }
    for (int pitch : {64, 67, 71}) pad.notes.push_back({0, 8, pitch, 1});
    song.parts = {bass, hat, pad};
    const StereoLoop loop = render_song(song, checkkr);
    return interleave({&loop.left, &loop.right});
}

class Mp3Check : public ::testing::Test {
protected:
    void SetUp() override {
        if (!encoder_installed()) GTEST_SKIP() << "lame is not installed; tools/deps.sh installs it";
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mt-mp3check-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    std::string dir;
};

TEST_F(Mp3Check, AnEncodedTrackReadsBackAsWhatWasEncoded) {
    const std::vector<int16_t> pcm = music();
    const std::string path = dir + "/short.mp3";
    std::string error;
    ASSERT_TRUE(encode_mp3(pcm, checkkr, path, &error)) << error;
    EXPECT_FALSE(fs::exists(path + ".partial"));
    EXPECT_TRUE(verify_mp3(path, pcm, checkkr, &error)) << error;
}

TEST_F(Mp3Check, WhatDiffersFromTheSourceIsRefused) {
    const std::vector<int16_t> pcm = music();
    const std::string path = dir + "/short.mp3";
    std::string error;
    ASSERT_TRUE(encode_mp3(pcm, checkkr, path, &error)) << error;

    // Other sounds of the same length.
    std::vector<int16_t> other(pcm.rbegin(), pcm.rend());
    EXPECT_FALSE(verify_mp3(path, other, checkkr, &error));
    EXPECT_NE(error.find("something else"), std::string::npos) << error;
    // A source twice as long as what the file holds.
    std::vector<int16_t> longer = pcm;
    longer.insert(longer.end(), pcm.begin(), pcm.end());
    EXPECT_FALSE(verify_mp3(path, longer, checkkr, &error));
    // Another rate than the one the frames carry.
    EXPECT_FALSE(verify_mp3(path, pcm, 48000, &error));
    // Not an MP3 file at all, and no file.
    ASSERT_TRUE(mtools::write_file_atomically(dir + "/noise.mp3", mtools::Bytes(4000, 0x55)));
    EXPECT_FALSE(verify_mp3(dir + "/noise.mp3", pcm, checkkr, &error));
    EXPECT_FALSE(verify_mp3(dir + "/missing.mp3", pcm, checkkr, &error));
}

TEST_F(Mp3Check, AnEncoderThatCannotRunLeavesNoFileAndSaysWhy) {
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    setenv("PATH", dir.c_str(), 1); // a folder without lame
    std::string error;
    const bool ok = encode_mp3(music(), checkkr, dir + "/none.mp3", &error);
    const bool found = encoder_installed();
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(found);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir + "/none.mp3"));
    EXPECT_FALSE(fs::exists(dir + "/none.mp3.partial"));
}

} // namespace
