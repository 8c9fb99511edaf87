// The game's music as composed and rendered: the files the game looks for, several minutes
// together, each loop joining its start cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "tools/mkdata/audio/listen_checks.h"
#include "tools/mkdata/audio/music_tracks.h"
#include "tools/mkdata/audio/song_renderer.h"

namespace {

using namespace mkaudio;

constexpr int trackskr = 44100;

// Rendered once for the whole suite.
const StereoLoop& rendered(TrackId id) {
    static std::map<TrackId, StereoLoop> loops;
    auto it = loops.find(id);
    // The lookup comes first because the arguments of emplace are evaluated even when the key
    // exists, which would render the song again. References into a std::map survive later
    // insertions, so a loop handed out earlier stays valid.
    if (it == loops.end()) it = loops.emplace(id, render_song(compose(id), trackskr)).first;
    return it->second;
}

TEST(MusicTracks, TheTitleAndEndgameTracksAndSomeInGameOnesAreMade) {
    std::set<std::string> files;
    int ingame = 0;
    for (const Track& t : music_tracks()) {
        const std::string f = t.file;
        // insert reports false in `second` for a name already in the set, so two tracks writing to
        // the same file fail here.
        EXPECT_TRUE(files.insert(f).second) << f;
        EXPECT_TRUE(f.ends_with(".mp3")) << f;
        // The game's pick skips any name that contains either of these.
        if (f != "title.mp3" && f != "endgame.mp3") {
            ++ingame;
            EXPECT_EQ(f.find("title.mp3"), std::string::npos) << f;
            EXPECT_EQ(f.find("endgame.mp3"), std::string::npos) << f;
        }
    }
    EXPECT_TRUE(files.count("title.mp3"));
    EXPECT_TRUE(files.count("endgame.mp3"));
    EXPECT_GE(ingame, 2);
}

TEST(MusicTracks, EachHasMelodyBassAndDrumsAndTogetherTheyLastSeveralMinutes) {
    double total = 0;
    std::set<double> tempos;
    for (const Track& t : music_tracks()) {
        const Song song = compose(t.id);
        SCOPED_TRACE(t.file);
        bool drums = false, bass = false, melody = false;
        for (const Part& p : song.parts) {
            // A part without notes makes no sound, so its instrument must not count towards the
            // three roles.
            if (p.notes.empty()) continue;
            drums = drums || p.instrument == Instrument::kick || p.instrument == Instrument::snare;
            bass = bass || p.instrument == Instrument::sub_bass || p.instrument == Instrument::synth_bass;
            melody = melody || p.instrument == Instrument::lead || p.instrument == Instrument::bell ||
                     p.instrument == Instrument::pluck || p.instrument == Instrument::square;
        }
        EXPECT_TRUE(drums && bass && melody);
        EXPECT_GE(song.seconds(), 30.0);
        total += song.seconds();
        tempos.insert(song.bpm);
    }
    EXPECT_GE(total, 240.0);
    // The set keeps equal tempos once, so its size matches the number of tracks only when no two
    // share a bpm.
    EXPECT_EQ(tempos.size(), music_tracks().size()) << "every track keeps its own tempo";
}

TEST(MusicTracks, EachLoopEndsWhereItStartsWithNeitherASeamNorAFade) {
    for (const Track& t : music_tracks()) {
        SCOPED_TRACE(t.file);
        const StereoLoop& loop = rendered(t.id);
        // Stops here on an empty render, as the measurements below need samples.
        ASSERT_FALSE(loop.left.empty());
        for (const Signal* c : {&loop.left, &loop.right}) {
            // Left and right are measured separately, since a jump in one channel is enough to be
            // heard.
            EXPECT_LE(seam_ratio(*c), kmaxseam);
            // Music on both sides of the join: no fade out, no silence before the top.
            EXPECT_GT(edge_level(*c, 0.05, true), -40.0);
            // 0.05 s is 2205 samples at 44100 Hz, and -40 dB is a hundredth of full amplitude.
            EXPECT_GT(edge_level(*c, 0.05, false), -40.0);
            EXPECT_LT(std::fabs(c->mean()), 0.002);
            // -1 dB is a peak of about 0.89 of full scale, which leaves a little headroom.
            EXPECT_LE(gain_to_db(c->peak()), -1.0);
        }
    }
}

} // namespace
