// One music file made as the data build makes it, on a short song: encoded and checked,
// kept in the cache, and taken from there while the song stays the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tools/lib/archive_writer.h"
#include "tools/mkdata/audio/lame_encoder.h"
#include "tools/mkdata/audio/track_builder.h"

namespace {

using namespace mkaudio;
namespace fs = std::filesystem;

// Two bars of bass under a held chord.
Song shortsong(int bass) {
    // The tempo is left at the Song's default. Eight beats in two bars make four to a bar, and the
    // 4.0 seconds expected further down mean half a second a beat.
    Song song;
    song.bars = 2;
    Part low, pad;
    low.instrument = Instrument::synth_bass;
    pad.instrument = Instrument::pad;
    pad.wide = true;
    for (int beat = 0; beat < 8; ++beat) low.notes.push_back({double(beat), 0.5, bass, 1});
    for (int pitch : {64, 67, 71}) pad.notes.push_back({0, 8, pitch, 0.8f});
    song.parts = {low, pad};
    return song;
}

// A folder that cannot be opened, such as a cache not made yet, gives an empty list, because the
// error code keeps the iterator's constructor from throwing. The names come in no fixed order.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    return out;
}

// Gives each test a temporary folder of its own. The output folder is made here, while the cache
// is just a name: make_track has to create it.
class TrackBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!encoder_installed()) GTEST_SKIP() << "lame is not installed; tools/deps.sh installs it";
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mt-track-XXXXXX";
        // mkdtemp writes the real name over the X's in place. dir is set after it has succeeded,
        // so TearDown has nothing to remove when it fails.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        out = dir + "/game";
        cache = dir + "/cache";
        fs::create_directory(out);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, and dir is then still empty.
        if (!dir.empty()) fs::remove_all(dir);
    }
    std::string dir, out, cache;
};

TEST_F(TrackBuilder, AFreshTrackIsEncodedCheckedAndKeptInTheCache) {
    const TrackReport r = make_track("loop.mp3", shortsong(40), out, cache);
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.fromcache);
    EXPECT_NEAR(r.seconds, 4.0, 1e-9);
    EXPECT_TRUE(fs::is_regular_file(out + "/loop.mp3"));
    EXPECT_EQ(entries(out).size(), 1u); // nothing half-written left beside it
    const std::vector<std::string> kept = entries(cache);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].starts_with("loop-") && kept[0].ends_with(".mp3")) << kept[0];
}

TEST_F(TrackBuilder, TheSameSongIsTakenFromTheCacheAndAChangedOneReplacesIt) {
    ASSERT_EQ(make_track("loop.mp3", shortsong(40), out, cache).error, "");
    // Mark the cached file, so that a copy from the cache shows.
    const std::string entry = cache + "/" + entries(cache)[0];
    mtools::Bytes marked;
    ASSERT_TRUE(mtools::read_file(entry, marked));
    // One byte more than the encoder made, so a track encoded again would not match.
    marked.push_back(0);
    ASSERT_TRUE(mtools::write_file_atomically(entry, marked));

    const TrackReport again = make_track("loop.mp3", shortsong(40), out, cache);
    ASSERT_EQ(again.error, "");
    EXPECT_TRUE(again.fromcache);
    mtools::Bytes copied;
    ASSERT_TRUE(mtools::read_file(out + "/loop.mp3", copied));
    EXPECT_EQ(copied, marked);

    // Other notes: encoded afresh, and the cache keeps only the new take.
    const TrackReport changed = make_track("loop.mp3", shortsong(43), out, cache);
    ASSERT_EQ(changed.error, "");
    EXPECT_FALSE(changed.fromcache);
    const std::vector<std::string> kept = entries(cache);
    ASSERT_EQ(kept.size(), 1u);
    // The entry's name depends on the notes: bass 43 in place of 40 gives another file, and the
    // count of one shows that the old entry went.
    EXPECT_NE(cache + "/" + kept[0], entry);
}

TEST_F(TrackBuilder, WithoutACacheEveryTrackIsEncoded) {
    // The second round finds the first one's loop.mp3 in the output folder and must still encode:
    // a finished file there does not count as a cache.
    for (int round = 0; round < 2; ++round) {
        const TrackReport r = make_track("loop.mp3", shortsong(40), out, "");
        ASSERT_EQ(r.error, "");
        EXPECT_FALSE(r.fromcache);
    }
    EXPECT_FALSE(fs::exists(cache));
}

TEST_F(TrackBuilder, AnEmptySongOrAFolderThatCannotBeWrittenIsAnError) {
    Song empty = shortsong(40);
    // The notes stay in the parts, so it is the length of zero bars that makes the error.
    empty.bars = 0;
    EXPECT_NE(make_track("loop.mp3", empty, out, cache).error, "");
    EXPECT_NE(make_track("loop.mp3", shortsong(40), dir + "/missing", "").error, "");
}

} // namespace
