// The game's tracks, composed bar by bar. Each is a few sections over its own progression;
// every section ends so that the next one, and the loop's top after the last, follows on.
#include "tools/mkdata/audio/music_tracks.h"

#include "tools/mkdata/audio/composer.h"

namespace mkaudio {

namespace {

// Semitones above the keynote for the seven degrees of each scale. The progressions below number
// those degrees from 0 to 6, so 0 is the home chord and 4 the chord on the fifth.
const std::vector<int> kmajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kminor = {0, 2, 3, 5, 7, 8, 10};
// Differs from kminor in the sixth degree alone, 9 instead of 8. A triad on degree 3 therefore
// takes semitones 5, 9 and 12 and is major, where kminor would give 5, 8 and 12, which is minor.
const std::vector<int> kdorian = {0, 2, 3, 5, 7, 9, 10};

// Sixteen characters, the same length as the other one-bar patterns, so it can replace one of them
// in a section's last bar.
constexpr const char* kfill = "....x...x.x.xxxx"; // a snare run back into the top

// Bright and welcoming: bells over a warm pad in F major, the groove growing section by
// section, a lighter last section that rolls back into the first.
Song title() {
    // The 32 is the length in bars and has to agree with the loop below: four sections of eight
    // bars. Adding or dropping a section means changing both.
    Song song{"title", 100, 32, 4, 0x717E, 0.7, {}};
    Composer c(song, {53, kmajor}, song.seed);
    // Both progressions end on degree 4, which pulls towards degree 0. The last section uses b, so
    // the loop's return to the top resolves from 4 to the 0 that opens a.
    const std::vector<int> a = {0, 4, 5, 3, 0, 4, 3, 4}, b = {5, 3, 0, 4, 5, 3, 1, 4};
    // The references returned by add are kept while more parts are added, so this code relies on
    // earlier parts staying where they are.
    Part& pad = c.add(Instrument::pad, 0.16f, 0, 0.5f, 0, true);
    Part& bell = c.add(Instrument::bell, 0.34f, 0.15f, 0.4f, 0.25f);
    Part& pluck = c.add(Instrument::pluck, 0.22f, -0.35f, 0.3f, 0.2f);
    Part& bass = c.add(Instrument::sub_bass, 0.5f);
    Part& kick = c.add(Instrument::kick, 0.8f);
    Part& clap = c.add(Instrument::clap, 0.35f, 0.1f, 0.3f);
    Part& hat = c.add(Instrument::hat, 0.3f, 0.3f);
    Part& shaker = c.add(Instrument::shaker, 0.3f, -0.3f, 0.2f);
    const MelodyStyle slow{
        {"x.......x.......", "x...x...x.......", "x.....x.x.......", "x...x.x.x...x..."}, 2, 11, 0.3};
    const MelodyStyle light{{"x.x.x...x.......", "x...x.x.x.x.....", "x.......x.x.x..."}, 2, 11, 0.25};
    for (int section = 0; section < 4; ++section) {
        const std::vector<int>& p = section % 2 ? b : a;
        const int first = section * 8;
        for (int i = 0; i < 8; ++i) {
            // The bass line is given the following chord as well as its own. The index wraps, so
            // bar 7 of a section takes the first chord of the same progression instead of reading
            // past its end.
            const int bar = first + i, next = p[size_t((i + 1) % 8)];
            c.chords(pad, bar, p[size_t(i)], 3, 0, "x...............");
            c.bass(bass, bar, p[size_t(i)], next, -1, section == 0 ? "R.......R...R..." : "R.....R.R...R.a.");
            c.hits(kick, bar, section == 3 ? "x..............." : "x.......x.......");
            c.hits(hat, bar, section == 0 ? "..o...o...o...o." : "..x...x...x...x.");
            if (section > 0) c.hits(shaker, bar, "x.o.x.o.x.o.x.o.");
            // Sections 1 and 2 swap the backbeat for the fill in their eighth bar, which is bars
            // 15 and 23 of the track.
            if (section == 1 || section == 2) c.hits(clap, bar, i == 7 ? kfill : "....x.......x...");
            if (section >= 1 && section <= 2) c.arpeggio(pluck, bar, p[size_t(i)], 1, "0.1.2.1.3.2.1.2.", 0.8f);
        }
        // Section 3 has no clap in the loop above, so this puts the fill alone in bar 31, the last
        // before the track starts over.
        if (section == 3) c.hits(clap, first + 7, kfill);
        // Melodies are laid once per section over the whole progression, outside the bar loop. In
        // section 3 the pluck has no arpeggio to play, so it takes the tune from the bell.
        if (section < 3)
            c.melody(bell, first, p, 1, section == 1 ? light : slow);
        else
            c.melody(pluck, first, p, 1, light);
    }
    return song;
}

// Quiet after the game: electric piano and a plucked line in A minor, brushed drums.
Song endgame() {
    // 16 bars for two sections of eight.
    Song song{"endgame", 84, 16, 4, 0xE4D, 0.8, {}};
    Composer c(song, {57, kminor}, song.seed);
    // Each progression closes on degree 4, so b leads back to the 0 that opens a when the track
    // loops.
    const std::vector<int> a = {0, 5, 2, 6, 0, 5, 3, 4}, b = {5, 6, 2, 0, 3, 5, 6, 4};
    Part& keys = c.add(Instrument::epiano, 0.2f, -0.2f, 0.45f);
    Part& pad = c.add(Instrument::pad, 0.1f, 0, 0.6f, 0, true);
    Part& line = c.add(Instrument::pluck, 0.3f, 0.25f, 0.4f, 0.3f);
    Part& bass = c.add(Instrument::sub_bass, 0.45f);
    Part& kick = c.add(Instrument::kick, 0.6f);
    Part& snare = c.add(Instrument::snare, 0.3f, 0.1f, 0.4f);
    Part& hat = c.add(Instrument::hat, 0.22f, 0.3f);
    Part& shaker = c.add(Instrument::shaker, 0.22f, -0.3f);
    const MelodyStyle calm{{"x.......x...x...", "x...........x...", "x.....x.x.......", "x...x...x...x..."}, 0, 9, 0.2};
    for (int section = 0; section < 2; ++section) {
        const std::vector<int>& p = section ? b : a;
        const int first = section * 8;
        for (int i = 0; i < 8; ++i) {
            const int bar = first + i;
            c.chords(keys, bar, p[size_t(i)], 3, 0, "x.......x..x....", 0.9f);
            c.chords(pad, bar, p[size_t(i)], 3, 0, "x...............");
            c.bass(bass, bar, p[size_t(i)], p[size_t((i + 1) % 8)], -1, "R.........R...a.");
            c.hits(kick, bar, "x.........x.....");
            // The busier last bar comes in both sections, at bars 7 and 15, and so marks the loop
            // point as well as the change of progression.
            c.hits(snare, bar, i == 7 ? "........o...o.oo" : "........o.......");
            c.hits(hat, bar, "g.g.g.g.g.g.g.g.");
            if (section) c.hits(shaker, bar, "..o...o...o...o.");
        }
        c.melody(line, first, p, section ? 2 : 1, calm);
    }
    return song;
}

// Driving, in A minor at 124: four on the floor, a bouncing bass, a running arpeggio and a
// saw lead; a breakdown in the middle.
Song cascade() {
    // 40 bars for the five sections of eight below.
    Song song{"cascade", 124, 40, 4, 0xCA5C, 0.55, {}};
    Composer c(song, {57, kminor}, song.seed);
    const std::vector<int> a = {0, 5, 2, 6, 0, 5, 2, 6}, b = {3, 0, 5, 6, 3, 0, 4, 4};
    Part& kick = c.add(Instrument::kick, 0.9f);
    Part& clap = c.add(Instrument::clap, 0.4f, 0, 0.25f);
    Part& hat = c.add(Instrument::hat, 0.28f, 0.25f);
    Part& open = c.add(Instrument::open_hat, 0.22f, -0.2f);
    Part& bass = c.add(Instrument::synth_bass, 0.5f);
    Part& arp = c.add(Instrument::arp, 0.16f, -0.3f, 0.2f, 0.35f);
    Part& lead = c.add(Instrument::lead, 0.26f, 0.1f, 0.3f, 0.3f);
    Part& pad = c.add(Instrument::pad, 0.12f, 0, 0.5f, 0, true);
    const MelodyStyle run{
        {"x.x.x...x...x...", "x..x..x.x.......", "x...x.x.x..x....", "x.x.x.x.x.......", "x.......x.x.x.x."},
        3,
        12,
        0.3};
    // Sections: groove, lead, breakdown, full, full on the second progression.
    for (int section = 0; section < 5; ++section) {
        // Sections 2 and 4 take b and the others a. As b is also the last one played, its closing
        // pair of degree 4 bars leads into the 0 at the top of the loop.
        const std::vector<int>& p = section == 2 || section == 4 ? b : a;
        const int first = section * 8;
        const bool breakdown = section == 2;
        for (int i = 0; i < 8; ++i) {
            const int bar = first + i, chord = p[size_t(i)];
            // The breakdown silences kick, clap and bass for bars 16 to 23. Hat, arpeggio, pad and
            // lead carry on, with the arpeggio and lead turned down.
            if (!breakdown) {
                c.hits(kick, bar, "x...x...x...x...");
                c.hits(clap, bar, i == 7 && section == 4 ? kfill : "....x.......x...");
                c.bass(bass, bar, chord, p[size_t((i + 1) % 8)], -1, "R.R.R.R.R.R.O.a.");
            }
            c.hits(hat, bar, breakdown ? "..o...o...o...o." : "x.o.x.o.x.o.x.o.");
            if (section >= 3) c.hits(open, bar, "..x...x...x...x.");
            c.arpeggio(arp, bar, chord, 1, "0123212301232123", breakdown ? 0.7f : 1.0f);
            if (section >= 2) c.chords(pad, bar, chord, 3, 0, "x...............");
        }
        // The kick's sole hits in the breakdown: two late in bar 23 that lead into its return at
        // bar 24.
        if (breakdown) c.hits(kick, first + 7, "............x.x.");
        if (section >= 1) c.melody(lead, first, p, 1, run, breakdown ? 0.75f : 1.0f);
    }
    return song;
}

// Loose and funky, in D dorian at 108: syncopated bass, offbeat piano stabs, a plucked line
// with echoes, later a pulse lead over a pad.
Song drift() {
    // 32 bars for four sections of eight.
    Song song{"drift", 108, 32, 4, 0xD21F, 0.6, {}};
    Composer c(song, {50, kdorian}, song.seed);
    const std::vector<int> a = {0, 3, 0, 3, 0, 3, 6, 4}, b = {2, 6, 3, 0, 2, 6, 3, 3};
    Part& kick = c.add(Instrument::kick, 0.8f);
    Part& snare = c.add(Instrument::snare, 0.45f, 0.05f, 0.25f);
    Part& hat = c.add(Instrument::hat, 0.3f, 0.3f);
    Part& bass = c.add(Instrument::synth_bass, 0.5f);
    Part& stabs = c.add(Instrument::epiano, 0.18f, -0.25f, 0.35f, 0.2f);
    Part& line = c.add(Instrument::pluck, 0.3f, 0.3f, 0.3f, 0.4f);
    Part& lead = c.add(Instrument::square, 0.22f, -0.1f, 0.35f, 0.3f);
    Part& pad = c.add(Instrument::pad, 0.1f, 0, 0.5f, 0, true);
    const MelodyStyle funky{
        {"..x.x...x..x....", "x..x..x...x.x...", ".x..x.x...x.....", "x.x...x.x..x...."}, 4, 14, 0.3};
    const MelodyStyle sung{{"x.......x...x...", "x...x.......x.x.", "x.....x.x......."}, 0, 10, 0.25};
    for (int section = 0; section < 4; ++section) {
        // Just section 2 moves to b, so the track both starts and finishes on a, whose final
        // degree 4 falls back to 0 at the loop.
        const std::vector<int>& p = section == 2 ? b : a;
        const int first = section * 8;
        for (int i = 0; i < 8; ++i) {
            const int bar = first + i, chord = p[size_t(i)];
            c.hits(kick, bar, "x.....x...x.....");
            c.hits(snare, bar, i == 7 && section == 3 ? kfill : "....x..g.g..x..g");
            c.hits(hat, bar, "xgoxgoxgxgoxgoxg");
            c.bass(bass, bar, chord, p[size_t((i + 1) % 8)], -1, "R..R..5.r.R.O..a");
            c.chords(stabs, bar, chord, 3, 1, "..x.r.x.r.x..xr.", 0.8f);
            if (section == 2) c.chords(pad, bar, chord, 3, 0, "x...............");
        }
        // The plucked line plays in sections 1 and 3 and the pulse lead in 2 and 3. Where they
        // overlap, in section 3, the lead drops to 0.7.
        if (section == 1 || section == 3) c.melody(line, first, p, 1, funky);
        if (section >= 2) c.melody(lead, first, p, 1, sung, section == 3 ? 0.7f : 1.0f);
    }
    return song;
}

// Fast and bright, in E minor at 144: a broken beat, sixteenth bass, a pulse lead and a saw
// lead trading sections, a breakdown before the last run.
Song overdrive() {
    // 48 bars for six sections of eight.
    Song song{"overdrive", 144, 48, 4, 0x0D21, 0.5, {}};
    Composer c(song, {52, kminor}, song.seed);
    const std::vector<int> a = {0, 5, 6, 0, 0, 5, 6, 4}, b = {3, 5, 6, 0, 3, 5, 6, 6};
    Part& kick = c.add(Instrument::kick, 0.9f);
    Part& snare = c.add(Instrument::snare, 0.5f, 0, 0.2f);
    Part& hat = c.add(Instrument::hat, 0.28f, 0.3f);
    Part& open = c.add(Instrument::open_hat, 0.2f, -0.25f);
    Part& bass = c.add(Instrument::synth_bass, 0.5f);
    Part& arp = c.add(Instrument::arp, 0.14f, 0.35f, 0.2f, 0.3f);
    Part& pulse = c.add(Instrument::square, 0.25f, -0.1f, 0.25f, 0.25f);
    Part& lead = c.add(Instrument::lead, 0.24f, 0.1f, 0.3f, 0.3f);
    Part& pad = c.add(Instrument::pad, 0.1f, 0, 0.45f, 0, true);
    const MelodyStyle fast{
        {"x.x.x.x.x...x...", "x..x..x.x.x.x...", "xxx.x.x.x.......", "x...x.x.xx.x...."}, 4, 14, 0.35};
    const MelodyStyle wide{{"x.......x...x...", "x...x...x.x.....", "x.....x.x......."}, 0, 9, 0.3};
    // Sections: groove, pulse lead, saw lead, breakdown, both leads, full with the run home.
    for (int section = 0; section < 6; ++section) {
        const std::vector<int>& p = section == 2 || section == 5 ? b : a;
        const int first = section * 8;
        const bool breakdown = section == 3;
        for (int i = 0; i < 8; ++i) {
            const int bar = first + i, chord = p[size_t(i)];
            if (!breakdown) {
                // The kick pattern spans two bars: even bars are sparser, odd bars add hits on the
                // eleventh and last sixteenths in place of the one on the ninth... and so push
                // into the next bar.
                c.hits(kick, bar, i % 2 ? "x.....x.x.....x." : "x.....x...x.....");
                c.hits(snare, bar, i == 7 && section == 5 ? kfill : "....x..g.g..x..g");
                c.bass(bass, bar, chord, p[size_t((i + 1) % 8)], -1, "R.RRO.R.R.RRO.Ra");
            }
            c.hits(hat, bar, breakdown ? "o...o...o...o..." : "x.x.x.x.x.x.x.x.");
            if (section >= 4) c.hits(open, bar, "..x...x...x...x.");
            // The arpeggio rests in sections 0 and 2. Its pattern repeats in threes across sixteen
            // steps, so the low note keeps shifting against the beat until the final 1 breaks the
            // cycle at the bar line.
            if (section != 0 && section != 2)
                c.arpeggio(arp, bar, chord, 1, "0120120120120121", breakdown ? 0.8f : 1.0f);
            // The pad plays throughout and is raised to 1.2 in the breakdown, where kick and bass
            // are absent.
            c.chords(pad, bar, chord, 3, 0, "x...............", breakdown ? 1.2f : 0.8f);
        }
        // The snare is otherwise silent in the breakdown, so this fill in bar 31 announces the
        // return of the full beat.
        if (breakdown) c.hits(snare, first + 7, kfill);
        // The pulse has section 1, the saw lead section 2, both share section 4 with the saw at
        // 0.7, and the pulse finishes alone in section 5. Sections 0 and 3 have no melody.
        if (section == 1 || section == 4 || section == 5) c.melody(pulse, first, p, 1, fast);
        if (section == 2 || section == 4) c.melody(lead, first, p, 1, wide, section == 4 ? 0.7f : 1.0f);
    }
    return song;
}

} // namespace

// The list is built on the first call and shared from then on. A new track needs an entry here and
// a case in compose.
const std::vector<Track>& music_tracks() {
    static const std::vector<Track> tracks = {
        {TrackId::title, "title.mp3"}, {TrackId::endgame, "endgame.mp3"},     {TrackId::cascade, "cascade.mp3"},
        {TrackId::drift, "drift.mp3"}, {TrackId::overdrive, "overdrive.mp3"},
    };
    return tracks;
}

Song compose(TrackId id) {
    switch (id) {
    case TrackId::title: return title();
    case TrackId::endgame: return endgame();
    case TrackId::cascade: return cascade();
    case TrackId::drift: return drift();
    case TrackId::overdrive: return overdrive();
    }
    // Reached for a value that matches no case, and gives an empty Song. Leaving out a default
    // label lets compilers that check enum switches warn about a missing track.
    return {};
}

} // namespace mkaudio
