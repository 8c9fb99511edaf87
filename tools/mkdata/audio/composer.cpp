#include "tools/mkdata/audio/composer.h"

#include <algorithm>
#include <cstdlib>

namespace mkaudio {

namespace {

int floordiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

float hitvelocity(char c) { return c == 'x' ? 1.0f : c == 'o' ? 0.6f : 0.3f; }

// The degree of the chord tone (root, third, fifth) nearest to `degree` within low..high; the
// range spans at least an octave, so there always is one.
int nearestchordtone(int degree, int root, int low, int high) {
    int best = std::clamp(degree, low, high), bestdistance = 1000;
    for (int octave = -3; octave <= 3; ++octave)
        for (int tone : {0, 2, 4}) {
            const int d = root + tone + 7 * octave;
            if (d < low || d > high) continue;
            if (std::abs(d - degree) < bestdistance) best = d, bestdistance = std::abs(d - degree);
        }
    return best;
}

// The next chord tone from `degree` in direction `dir` (+1 or -1), turning back at the range's
// ends.
int nextchordtone(int degree, int root, int dir, int low, int high) {
    for (int turn = 0; turn < 2; ++turn, dir = -dir)
        for (int d = degree + dir; d >= low && d <= high; d += dir)
            if (((d - root) % 7 + 7) % 7 % 2 == 0 && ((d - root) % 7 + 7) % 7 != 6) return d;
    return degree;
}

struct MotifNote {
    int at, length;
    int offset; // degrees above the bar's chord root
};

} // namespace

int Scale::pitch(int degree) const {
    const int n = int(steps.size());
    const int octave = floordiv(degree, n);
    return tonic + 12 * octave + steps[size_t(degree - octave * n)];
}

Part& Composer::add(Instrument instrument, float gain, float pan, float reverb, float echo, bool wide) {
    Part p;
    p.instrument = instrument;
    p.gain = gain;
    p.pan = pan;
    p.reverb = reverb;
    p.echo = echo;
    p.wide = wide;
    song_.parts.push_back(std::move(p));
    return song_.parts.back();
}

std::vector<Composer::Step> Composer::parse(std::string_view steps) {
    std::vector<Step> out;
    const int n = int(steps.size());
    for (int i = 0; i < n; ++i) {
        const char c = steps[size_t(i)];
        if (c == '.' || c == 'r') continue;
        int end = i + 1;
        while (end < n && steps[size_t(end)] == '.') ++end;
        out.push_back({i, end - i, c});
    }
    return out;
}

void Composer::hits(Part& part, int bar, std::string_view steps) {
    for (const Step& s : parse(steps))
        part.notes.push_back({beat(bar, s.at), length(s.length), 60, hitvelocity(s.what)});
}

void Composer::chords(Part& part, int bar, int degree, int size, int octave, std::string_view steps, float velocity) {
    for (const Step& s : parse(steps))
        for (int k = 0; k < size; ++k)
            part.notes.push_back({beat(bar, s.at), length(s.length), scale_.pitch(degree + 2 * k + 7 * octave),
                                  velocity * (s.what == 'o' ? 0.6f : 1.0f)});
}

void Composer::bass(Part& part, int bar, int degree, int next, int octave, std::string_view steps) {
    for (const Step& s : parse(steps)) {
        const int root = degree + 7 * octave;
        int d = root;
        switch (s.what) {
        case 'O': d = root + 7; break;
        case '5': d = root + 4; break;
        case '3': d = root + 2; break;
        case 'a': d = next + 7 * octave + (next > degree ? -1 : 1); break;
        default: break;
        }
        part.notes.push_back({beat(bar, s.at), length(s.length), scale_.pitch(d), s.at % 4 == 0 ? 1.0f : 0.8f});
    }
}

void Composer::arpeggio(Part& part, int bar, int degree, int octave, std::string_view steps, float velocity) {
    for (const Step& s : parse(steps)) {
        if (s.what < '0' || s.what > '7') continue;
        const int k = s.what - '0';
        // Root, third, fifth, then the same an octave up.
        const int d = degree + 7 * octave + 7 * (k / 3) + 2 * (k % 3);
        part.notes.push_back(
            {beat(bar, s.at), length(s.length), scale_.pitch(d), velocity * (s.at % 4 == 0 ? 1.0f : 0.75f)});
    }
}

void Composer::melody(Part& part, int bar, const std::vector<int>& chords, int octave, const MelodyStyle& style,
                      float velocity) {
    if (chords.empty() || style.rhythms.empty()) return;
    const int bars = int(chords.size());
    // The motif: two bars of rhythm with a contour that moves by steps and the odd leap, strong
    // sixteenths on chord tones.
    auto invent = [&](int firstbar, int count, bool cadence) {
        std::vector<MotifNote> motif;
        const int low = style.low, high = std::max(style.high, style.low + 7);
        // From the middle of the range, so that the line has room both ways.
        int degree = nearestchordtone((low + high) / 2 + random_.below(5) - 2, chords[size_t(firstbar)], low, high);
        int previous = -1000;
        for (int b = 0; b < count; ++b) {
            const int root = chords[size_t(firstbar + b)];
            const std::string& rhythm = style.rhythms[size_t(random_.below(int(style.rhythms.size())))];
            std::vector<Step> steps = parse(rhythm);
            for (size_t i = 0; i < steps.size(); ++i) {
                const Step& s = steps[i];
                const bool last = cadence && b == count - 1 && i + 1 == steps.size();
                if (random_.chance(style.leap))
                    degree = nearestchordtone(degree + (random_.chance(0.5) ? 3 : -3), root, low, high);
                else {
                    const int dir = random_.chance(0.5) ? 1 : -1;
                    degree += degree + dir < low || degree + dir > high ? -dir : dir;
                }
                if (s.at % 8 == 0 || last) degree = nearestchordtone(degree, root, low, high);
                // A strong note seldom repeats the one before: the line moves on to the next
                // chord tone instead.
                if (s.at % 8 == 0 && !last && degree == previous && random_.chance(0.75))
                    degree = nextchordtone(degree, root, random_.chance(0.5) ? 1 : -1, low, high);
                if (last) degree = nearestchordtone(degree, chords.front(), low, high);
                previous = degree;
                const int length = last ? 16 - s.at : s.length;
                motif.push_back({16 * b + s.at, length, degree - root});
            }
        }
        return motif;
    };
    auto place = [&](const std::vector<MotifNote>& motif, int firstbar) {
        for (const MotifNote& m : motif) {
            const int b = firstbar + m.at / 16;
            if (b >= bars) continue;
            const int root = chords[size_t(b)];
            const int low = style.low, high = std::max(style.high, style.low + 7);
            int degree = std::clamp(root + m.offset, low, high);
            // Stated again over other chords, its strong notes move to the nearest chord tone.
            if (m.at % 8 == 0) degree = nearestchordtone(degree, root, low, high);
            part.notes.push_back({beat(bar + b, m.at % 16), length(m.length), scale_.pitch(degree + 7 * octave),
                                  velocity * (m.at % 4 == 0 ? 1.0f : 0.8f)});
        }
    };
    const std::vector<MotifNote> motif = invent(0, std::min(2, bars), false);
    // The answer: the motif with its second bar a third higher.
    std::vector<MotifNote> answer = motif;
    for (MotifNote& m : answer)
        if (m.at >= 16) m.offset += 2;
    int b = 0;
    for (; b + 2 < bars; b += 2) place(b % 4 == 2 ? answer : motif, b);
    place(invent(b, bars - b, true), b);
}

} // namespace mkaudio
