#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdata/audio/random.h"
#include "tools/mkdata/audio/song.h"

namespace mkaudio {

// A key: the MIDI note of its tonic and the semitones of its degrees within one octave.
struct Scale {
    int tonic = 60;
    std::vector<int> steps = {0, 2, 4, 5, 7, 9, 11};
    // The pitch of a degree counted from the tonic (0), any number of octaves up or down.
    int pitch(int degree) const;
};

// How a melody moves: the rhythms it picks from (a bar of sixteenths each, see Composer), its
// range in degrees and how often it leaps instead of stepping.
struct MelodyStyle {
    std::vector<std::string> rhythms;
    int low = 0, high = 9;
    double leap = 0.25;
};

// Writes parts bar by bar from step patterns: one character a sixteenth note, where a note
// sounds until the next onset or an 'r' (rest); '.' holds. Onsets by kind:
//   hits:      'x' full, 'o' soft, 'g' ghost
//   chords:    'x' the chord, 'o' softer
//   bass:      'R' root, 'O' octave up, '5' fifth, '3' third, 'a' a step leading to the next root
//   arpeggio:  '0'..'7' the chord's notes from the root upwards through the octaves
// A pattern longer than one bar covers the following bars.
class Composer {
public:
    Composer(Song& song, Scale scale, uint64_t seed) : song_(song), scale_(std::move(scale)), random_(seed) {}

    Part& add(Instrument instrument, float gain, float pan = 0, float reverb = 0, float echo = 0, bool wide = false);

    void hits(Part& part, int bar, std::string_view steps);
    // The chord on a degree: `size` notes in thirds, voiced from `octave` octaves off the tonic.
    void chords(Part& part, int bar, int degree, int size, int octave, std::string_view steps, float velocity = 1);
    void bass(Part& part, int bar, int degree, int next, int octave, std::string_view steps);
    void arpeggio(Part& part, int bar, int degree, int octave, std::string_view steps, float velocity = 1);
    // A phrase over the chords (one degree a bar): a two-bar motif stated, answered on the
    // next chords and stated again, closed by a cadence that comes to rest on a chord tone.
    void melody(Part& part, int bar, const std::vector<int>& chords, int octave, const MelodyStyle& style,
                float velocity = 1);

    Random& random() { return random_; }
    const Scale& scale() const { return scale_; }

private:
    struct Step {
        int at, length; // sixteenths from the start of the pattern
        char what;
    };
    static std::vector<Step> parse(std::string_view steps);
    double beat(int bar, int sixteenth) const { return bar * song_.beatsperbar + sixteenth / 4.0; }
    double length(int sixteenths) const { return sixteenths / 4.0; }

    Song& song_;
    Scale scale_;
    Random random_;
};

} // namespace mkaudio
