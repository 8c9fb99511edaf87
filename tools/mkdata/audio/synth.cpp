/*
 * Makes and shapes short sounds held as one channel of samples. Curves give pitch, loudness,
 * modulation depth or cutoff for a time in seconds; the generators read them sample by sample into
 * a new Signal and pass it through ended(), while filter(), compress(), room() and finish_effect()
 * rework the Signal they are given. Curves hold copies of their parameters, so they may outlive
 * the call that made them. tone() and fm() carry their phase from sample to sample, which keeps
 * the wave continuous while the pitch glides.
 */
#include "tools/mkdata/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/mkdata/audio/one_pole.h"
#include "tools/mkdata/audio/reverb.h"

namespace mkaudio {

namespace {

constexpr double synthktau = 2.0 * std::numbers::pi;
// Effects' fades: long enough that neither end clicks, short enough to keep transients crisp.
constexpr double keffectin = 0.003, keffectout = 0.02;
constexpr double keffectpeak = -3.0;

// Every generated part ends on silence, wherever its decay had got to, so that parts cut
// short inside a longer sound do not click.
Signal& ended(Signal& s) {
    // A very short part gives up at most a quarter of its length: 10 ms of sound fades over 2.5 ms
    // instead of 5.
    s.fade(0.0, std::min(0.005, s.duration() / 4));
    return s;
}

double sinc(double x) { return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

} // namespace

Curve constant(double v) {
    return [v](double) { return v; };
}

Curve glide(double from, double to, double seconds) {
    return [=](double t) {
        // Also keeps a zero duration out of the division below. The path multiplies by to / from,
        // so both ends must be non-zero and of the same sign: from 1.6 to 0.3 it passes 0.69
        // halfway.
        if (t >= seconds || seconds <= 0) return to;
        return from * std::pow(to / from, t / seconds);
    };
}

Curve strike(double attack, double decay) {
    return [=](double t) {
        if (t < 0) return 0.0;
        // With an attack of 0 this branch is not reached, so nothing is divided by zero and the
        // sound starts at full level.
        if (t < attack) return t / attack;
        return std::exp(-(t - attack) / decay);
    };
}

Curve swell(double attack, double length) {
    return [=](double t) {
        if (t <= 0 || t >= length) return 0.0;
        if (t < attack) return 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
        // The divisor is positive here, because attack <= t < length.
        return 0.5 + 0.5 * std::cos(std::numbers::pi * (t - attack) / (length - attack));
    };
}

Curve product(Curve a, Curve b) {
    return [a = std::move(a), b = std::move(b)](double t) { return a(t) * b(t); };
}

Signal tone(int rate, double seconds, Wave wave, const Curve& hz, const Curve& amp) {
    Signal s = Signal::seconds(rate, seconds);
    Oscillator osc(wave);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        s[i] = float(amp(t)) * osc.next(hz(t), rate);
    }
    return ended(s);
}

Signal fm(int rate, double seconds, const Curve& hz, double ratio, const Curve& index, const Curve& amp) {
    Signal s = Signal::seconds(rate, seconds);
    double carrier = 0, modulator = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate, f = hz(t);
        // Phases are counted in turns, not radians, hence the division of the index by tau. The
        // modulator can push the sum below 0 or past 1; floor() wraps either case back into one
        // turn.
        double p = carrier + index(t) / synthktau * SineTable::at(modulator);
        p -= std::floor(p);
        s[i] = float(amp(t)) * SineTable::at(p);
        // Half a turn per sample is the Nyquist frequency; a higher pitch or ratio is held there.
        carrier = advance(carrier, std::min(f / rate, 0.5));
        modulator = advance(modulator, std::min(f * ratio / rate, 0.5));
    }
    return ended(s);
}

Signal noise(int rate, double seconds, Random& random, const Curve& amp) {
    Signal s = Signal::seconds(rate, seconds);
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(amp(double(i) / rate)) * random.bipolar();
    return ended(s);
}

Signal modes(int rate, double seconds, std::initializer_list<Mode> partials, double attack) {
    Signal s = Signal::seconds(rate, seconds);
    for (const Mode& m : partials) {
        // Partials near or above the Nyquist frequency would fold back as false tones, so they are
        // left out: at 44100 Hz, those from 19845 Hz up.
        if (m.hz >= 0.45 * rate) continue;
        const Curve amp = strike(attack, m.decay);
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = double(i) / rate;
            s[i] += float(m.level * amp(t) * std::sin(synthktau * m.hz * t));
        }
    }
    return ended(s);
}

void filter(Signal& s, Svf::Mode mode, const Curve& hz, double q) {
    Svf f(mode);
    for (size_t i = 0; i < s.size(); ++i) {
        // Coefficients move every 16 samples: smooth enough for any sweep here, and cheap.
        if (i % 16 == 0) f.set(hz(double(i) / s.rate()), q, s.rate());
        s[i] = f.process(s[i]);
    }
}

void highpass(Signal& s, double hz) { filter(s, Svf::Mode::highpass, constant(hz), 0.707); }
void lowpass(Signal& s, double hz) { filter(s, Svf::Mode::lowpass, constant(hz), 0.707); }

Signal resample(const Signal& s, int rate) {
    if (s.empty() || s.rate() == rate) return s;
    // Windowed-sinc interpolation (Lanczos, 8 lobes), band-limited below the lower of the two
    // Nyquist frequencies, so that neither images nor aliases reach the result.
    constexpr int klobes = 8;
    Signal out = Signal::seconds(rate, s.duration());
    const double step = double(s.rate()) / rate;
    // Going from 48000 to 24000 Hz, step is 2, cutoff 0.46 and reach about 17.4 input samples to
    // each side; going up, cutoff stays at 0.92.
    const double cutoff = std::min(1.0, 1.0 / step) * 0.92;
    const double reach = klobes / cutoff;
    for (size_t i = 0; i < out.size(); ++i) {
        const double x = double(i) * step;
        const long first = long(std::ceil(x - reach)), last = long(std::floor(x + reach));
        double acc = 0;
        // Input samples before the start or past the end count as silence.
        for (long k = std::max(0L, first); k <= last && k < long(s.size()); ++k) {
            const double d = (x - double(k)) * cutoff;
            // The factor cutoff makes up for the wider kernel, which sums more samples, and so
            // keeps the loudness.
            acc += s[size_t(k)] * cutoff * sinc(d) * sinc(d / klobes);
        }
        out[i] = float(acc);
    }
    return out;
}

void compress(Signal& s, double threshold_db, double ratio, double attack, double release) {
    const double threshold = db_to_gain(threshold_db);
    const double up = 1.0 - std::exp(-1.0 / (attack * s.rate())), down = 1.0 - std::exp(-1.0 / (release * s.rate()));
    double level = 0;
    for (float& v : s.samples()) {
        const double a = std::fabs(v);
        level += (a > level ? up : down) * (a - level);
        // With a ratio of 4, a level 12 dB over the threshold is turned down by 9 dB and ends 3 dB
        // over it.
        if (level > threshold) v *= float(std::pow(level / threshold, 1.0 / ratio - 1.0));
    }
}

void room(Signal& s, double size, double damping, double wet, double tail) {
    Reverb reverb(s.rate(), size, damping);
    Signal out = s;
    out.samples().resize(s.size() + size_t(tail * s.rate()), 0.0f);
    // Past the end of s the reverb is fed silence, so that its own echoes fill the tail. Both
    // inputs get the same sample, and the left output alone is kept.
    for (size_t i = 0; i < out.size(); ++i) {
        const float x = i < s.size() ? s[i] : 0.0f;
        float l, r;
        reverb.process(x, x, l, r);
        out[i] = x * float(1 - wet) + l * float(wet);
    }
    out.fade(0, std::min(tail, out.duration()) / 2);
    s = std::move(out);
}

void finish_effect(Signal& s) {
    // The order matters: an offset left in would shift the peak, and the fades can lower it, so
    // the level is set last.
    OnePole dc(20.0, s.rate());
    for (float& v : s.samples()) v = dc.highpass(v);
    s.fade(keffectin, keffectout);
    s.normalise(keffectpeak);
}

} // namespace mkaudio
