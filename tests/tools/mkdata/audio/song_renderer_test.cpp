// One round of a song is rendered as a circle: whatever rings on past its end sounds over its
// start, as it does when the track starts over.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/mkdata/audio/listen_checks.h"
#include "tools/mkdata/audio/song_renderer.h"

namespace {

using namespace mkaudio;

constexpr int rendererkr = 44100;

// One bar at 120 bpm: two seconds, half a second a beat.
Song onebar(Instrument instrument, Note note, float reverb = 0, float echo = 0) {
    Song song;
    song.bpm = 120;
    song.bars = 1;
    Part part;
    part.instrument = instrument;
    part.reverb = reverb;
    part.echo = echo;
    part.notes.push_back(note);
    song.parts.push_back(part);
    return song;
}

// RMS in dBFS of the left channel between two times.
double level(const StereoLoop& loop, double from, double to) {
    Signal part(rendererkr, 0);
    part.samples().assign(loop.left.samples().begin() + std::ptrdiff_t(loop.left.at(from)),
                          loop.left.samples().begin() + std::ptrdiff_t(loop.left.at(to)));
    return edge_level(part, to - from, false);
}

TEST(SongRenderer, ANoteHeldPastTheEndSoundsOnOverTheStartWithoutASeam) {
    // From beat 3 for two beats: its second half belongs to the top of the loop.
    const StereoLoop loop = render_song(onebar(Instrument::sub_bass, {3, 2, 45, 1}), rendererkr);
    ASSERT_EQ(loop.size(), size_t(2 * rendererkr));
    EXPECT_GT(level(loop, 0.0, 0.4), -20.0);
    EXPECT_LT(level(loop, 0.7, 1.4), -80.0); // between its end and its start: silence
    EXPECT_GT(level(loop, 1.6, 2.0), -20.0);
    EXPECT_LE(seam_ratio(loop.left), kmaxseam);
    EXPECT_LE(seam_ratio(loop.right), kmaxseam);
}

TEST(SongRenderer, EchoesAndTheRoomOfTheLastBeatCarryOverTheTop) {
    const StereoLoop wet = render_song(onebar(Instrument::snare, {3.75, 0.25, 60, 1}, 0.6f, 0.5f), rendererkr);
    const StereoLoop dry = render_song(onebar(Instrument::snare, {3.75, 0.25, 60, 1}), rendererkr);
    // The hit itself is over within a quarter of a second; what follows the top is tail.
    EXPECT_LT(level(dry, 0.3, 0.6), -80.0);
    EXPECT_GT(level(wet, 0.3, 0.6), -45.0);
    EXPECT_LE(seam_ratio(wet.left), kmaxseam);
    EXPECT_LE(seam_ratio(wet.right), kmaxseam);
}

TEST(SongRenderer, TheMixIsLevelledWithItsPeaksUnderTheCeiling) {
    Song song = onebar(Instrument::kick, {0, 1, 36, 1});
    for (int beat = 1; beat < 4; ++beat) song.parts[0].notes.push_back({double(beat), 1, 36, 1});
    const StereoLoop loop = render_song(song, rendererkr);
    EXPECT_LE(gain_to_db(std::max(loop.left.peak(), loop.right.peak())), -1.0);
    EXPECT_NEAR(edge_level(loop.left, 2.0, false), -16.0, 1.5);
    song.bars = 0;
    EXPECT_TRUE(render_song(song, rendererkr).left.empty());
}

} // namespace
