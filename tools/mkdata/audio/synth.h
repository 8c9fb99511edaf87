#pragma once
#include <functional>
#include <initializer_list>

#include "tools/mkdata/audio/oscillator.h"
#include "tools/mkdata/audio/random.h"
#include "tools/mkdata/audio/signal.h"
#include "tools/mkdata/audio/svf.h"

// Building blocks of the short sounds: each makes or shapes a Signal; the recipes put them
// together.
namespace mkaudio {

// A function of the time in seconds since the start of the sound.
using Curve = std::function<double(double)>;

Curve constant(double v);
// From `from` to `to` over `seconds` on an exponential path, then held at `to`.
Curve glide(double from, double to, double seconds);
// Linear attack over `attack`, then exponential decay with time constant `decay`.
Curve strike(double attack, double decay);
// Rises over `attack` and falls back to silence at `length` (a smooth hump).
Curve swell(double attack, double length);
Curve product(Curve a, Curve b);

// An oscillator of the wave at pitch hz(t), shaped by amp(t).
Signal tone(int rate, double seconds, Wave wave, const Curve& hz, const Curve& amp);
// Two-operator frequency modulation: a sine carrier at hz(t) whose phase a sine at
// hz(t) * ratio modulates by index(t) radians: bells, chimes and metallic tones.
Signal fm(int rate, double seconds, const Curve& hz, double ratio, const Curve& index, const Curve& amp);
// White noise shaped by amp(t).
Signal noise(int rate, double seconds, Random& random, const Curve& amp);
// Partials at the frequencies with their levels and decay time constants: struck wood, bars, glass.
struct Mode {
    double hz;
    double level;
    double decay;
};
Signal modes(int rate, double seconds, std::initializer_list<Mode> partials, double attack = 0.002);

// Runs the signal through a filter whose cutoff follows hz(t).
void filter(Signal& s, Svf::Mode mode, const Curve& hz, double q);
void highpass(Signal& s, double hz);
void lowpass(Signal& s, double hz);
// The same sound at another sample rate.
Signal resample(const Signal& s, int rate);
// Evens out the level: above the threshold, the level (followed with the attack and release
// times) grows by only 1/ratio of its rise.
void compress(Signal& s, double threshold_db, double ratio, double attack, double release);
// A small room mixed in at `wet`; the signal grows by `tail` seconds of reverberation, which
// fade out over their second half.
void room(Signal& s, double size, double damping, double wet, double tail);

// The common end of every effect: no DC, fades from and to silence (no click at either end),
// the peak at -3 dBFS.
void finish_effect(Signal& s);

} // namespace mkaudio
