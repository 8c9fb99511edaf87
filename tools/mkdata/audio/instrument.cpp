/*
 * Turns single notes into samples. render_note converts a note's length from beats to a gate in
 * seconds and picks the function for the instrument. Drums build a new signal of a fixed length,
 * while pitched voices size the caller's buffer for gate plus release and fill it sample by
 * sample, shaping oscillators, filters or a delay line. Voices that use the random generator
 * advance the caller's one, so the order in which notes are rendered affects how they sound.
 */
#include "tools/mkdata/audio/instrument.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/mkdata/audio/oscillator.h"
#include "tools/mkdata/audio/svf.h"
#include "tools/mkdata/audio/synth.h"

namespace mkaudio {

namespace {

// Phases here run from 0 to 1 per cycle, so a modulation index in radians is divided by this
// before it is added to one.
constexpr double ktau = 2.0 * std::numbers::pi;

// An envelope stepped sample by sample (the per-note loops are the hot part of the music).
class EnvelopeRun {
public:
    // Times become sample counts of at least one, which rules out a division by zero. At a rate of
    // 1000, an attack of 0.004 adds 0.25 a sample and is full on the fourth.
    EnvelopeRun(double attack, double decay, double sustain, double release, double gate, int rate)
        : attackstep_(1.0 / std::max(1.0, attack * rate)), decayfactor_(std::exp(-1.0 / std::max(1.0, decay * rate))),
          sustain_(sustain), release_(std::max(1.0, release * rate)), gate_(size_t(gate * rate)) {}

    // Must be called exactly once per sample, since the count of calls is the envelope's only
    // clock.
    double next() {
        if (n_ < gate_) {
            if (attacking_) {
                level_ += attackstep_;
                if (level_ >= 1.0) level_ = 1.0, attacking_ = false;
            } else {
                // The distance to the sustain level shrinks by the same factor each sample, which
                // gives an exponential decay without calling exp() in the loop.
                level_ = sustain_ + (level_ - sustain_) * decayfactor_;
            }
            // Kept up to date while the note is held, so that release starts from whatever level
            // was reached, even in mid-attack. A level of 0.6 with 300 release samples falls by
            // 0.002 a sample.
            releasestep_ = level_ / release_;
        } else {
            level_ = std::max(0.0, level_ - releasestep_);
        }
        ++n_;
        return level_;
    }

private:
    double attackstep_, decayfactor_, sustain_, release_;
    size_t gate_;
    size_t n_ = 0;
    double level_ = 0, releasestep_ = 0;
    bool attacking_ = true;
};

// Notes are written into one buffer per part, reused from note to note: the long ones (pads,
// held leads) would otherwise cost a fresh allocation and its page faults each.
void span(Signal& s, int rate, double gate, double release) {
    // The release passed here has to match the one given to the voice's envelope, or the note
    // would be cut off before it is silent. Gate 0.5 and release 0.05 at a rate of 1000 make 550
    // samples.
    s.reset(rate, size_t(std::lround((gate + release) * rate)));
}

// Like the other drums it takes no gate, so the length written in a pattern does not change the
// sound.
Signal kick(int rate, float v, Random& random) {
    Signal s = tone(rate, 0.32, Wave::sine, glide(165, 48, 0.05), strike(0.0008, 0.13));
    Signal click = noise(rate, 0.01, random, strike(0.0002, 0.0015));
    lowpass(click, 3000);
    s.mix(click, 0, 0.5f);
    s.scale(v);
    return s;
}

// The highpass keeps the noise above the body, which falls from 240 to 180 Hz.
Signal snare(int rate, float v, Random& random) {
    Signal s = tone(rate, 0.22, Wave::triangle, glide(240, 180, 0.03), strike(0.0008, 0.04));
    Signal rattle = noise(rate, 0.22, random, strike(0.0005, 0.055));
    filter(rattle, Svf::Mode::highpass, constant(1200), 0.8);
    s.mix(rattle, 0, 0.9f);
    s.scale(0.8f * v);
    return s;
}

// Three short bursts start at 0, 9 and 18 ms and a longer tail follows at 27 ms, so the ear hears
// several hands. One bandpass over the mix gives them a common colour.
Signal clap(int rate, float v, Random& random) {
    Signal s = Signal::seconds(rate, 0.25);
    for (int i = 0; i < 3; ++i) s.mix(noise(rate, 0.02, random, strike(0.0005, 0.004)), s.at(0.009 * i), 0.8f);
    s.mix(noise(rate, 0.22, random, strike(0.001, 0.05)), s.at(0.027));
    filter(s, Svf::Mode::bandpass, constant(1300), 1.1);
    s.scale(1.6f * v);
    return s;
}

// The length follows the decay: 0.022 makes a closed hat of 0.11 s and 0.09 an open one of 0.45 s.
Signal hat(int rate, float v, Random& random, double decay) {
    Signal s = noise(rate, decay * 5, random, strike(0.0004, decay));
    filter(s, Svf::Mode::highpass, constant(7500), 0.9);
    s.scale(0.45f * v);
    return s;
}

Signal shaker(int rate, float v, Random& random) {
    Signal s = noise(rate, 0.09, random, swell(0.025, 0.09));
    filter(s, Svf::Mode::bandpass, constant(6500), 1.4);
    s.scale(0.5f * v);
    return s;
}

// The quiet triangle an octave up adds overtones that keep very low notes audible on small
// speakers.
void subbass(Signal& s, int rate, const Note& n, double gate, float v) {
    span(s, rate, gate, 0.05);
    EnvelopeRun env(0.004, 0.4, 0.7, 0.05, gate, rate);
    const double hz = midi_hz(n.pitch);
    Oscillator sine(Wave::sine), tri(Wave::triangle);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(env.next()) * v * (sine.next(hz, rate) + 0.2f * tri.next(2 * hz, rate));
}

void synthbass(Signal& s, int rate, const Note& n, double gate, float v) {
    span(s, rate, gate, 0.04);
    EnvelopeRun env(0.003, 0.25, 0.65, 0.04, gate, rate);
    // This envelope falls to zero while the loudness holds at 0.65, so a note opens bright and
    // then darkens.
    EnvelopeRun cutoff(0.002, 0.09, 0.0, 0.04, gate, rate);
    const double hz = midi_hz(n.pitch);
    Oscillator saw(Wave::saw), sub(Wave::sine);
    Svf f(Svf::Mode::lowpass);
    for (size_t i = 0; i < s.size(); ++i) {
        const double c = cutoff.next();
        // The filter is set once every 16 samples, but its envelope still steps on each one to
        // stay in time. For a 110 Hz note the cutoff falls from about 1565 Hz towards 165 Hz.
        if (i % 16 == 0) f.set(hz * 1.5 + 1400 * c, 1.3, rate);
        const float raw = saw.next(hz, rate) * 0.7f + sub.next(hz, rate) * 0.6f;
        s[i] = float(env.next()) * v * f.process(raw);
    }
}

// One slightly detuned saw a take: pads are played wide, so the two takes, one each side,
// beat against each other into a chorus.
void pad(Signal& s, int rate, const Note& n, double gate, float v, Random& random) {
    const double release = 0.7;
    span(s, rate, gate, release);
    EnvelopeRun env(0.35, 1.0, 0.85, release, gate, rate);
    // Detunes by up to 0.4 percent either way, about 7 cents; a 440 Hz note lands between 438.2
    // and 441.8 Hz.
    const double hz = midi_hz(n.pitch) * (1.0 + 0.008 * (random.uniform() - 0.5));
    Oscillator saw(Wave::saw, random.uniform());
    Svf f(Svf::Mode::lowpass);
    // Five times the pitch until the cap takes over, above 480 Hz.
    f.set(std::min(2400.0, hz * 5), 0.8, rate);
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(env.next()) * v * 0.7f * f.process(saw.next(hz, rate));
}

// Karplus-Strong: a noise burst circulating in a delay line one period long, softened a
// little on every round.
void pluck(Signal& s, int rate, const Note& n, double gate, float v, Random& random) {
    const double hz = midi_hz(n.pitch);
    // Even a very short note rings for 0.6 s, so its sound can run on past its gate.
    const double ring = std::max(gate, 0.6);
    span(s, rate, ring, 0.08);
    // Averaging two neighbouring samples in the loop adds half a sample of delay, which is taken
    // off here. A period of 100.5 samples gets a line of 100.
    const size_t period = std::max<size_t>(2, size_t(std::lround(rate / hz - 0.5)));
    std::vector<float> line(period);
    for (float& x : line) x = random.bipolar();
    // A softer pick: the burst itself lowpassed.
    for (size_t i = 1; i < line.size(); ++i) line[i] = 0.5f * (line[i] + line[i - 1]);
    // Applied once per round, and there are ring * hz rounds: 0.6 s at 200 Hz makes 120 rounds and
    // a factor of about 0.944.
    const float loss = float(std::pow(0.001, 1.0 / (ring * hz))); // -60 dB after `ring` seconds
    size_t pos = 0;
    float last = 0;
    const size_t end = s.at(ring);
    for (size_t i = 0; i < s.size(); ++i) {
        const float x = line[pos];
        const float y = loss * 0.5f * (x + last);
        last = x;
        line[pos] = y;
        pos = (pos + 1) % period;
        // The string still sounds faintly at `end`, so the last stretch is ramped down to avoid a
        // click.
        const float tailgain = i < end ? 1.0f : float(1.0 - double(i - end) / double(s.size() - end));
        s[i] = v * x * tailgain;
    }
    // The noise burst can start at any value, so a millisecond of fade-in removes the click; the
    // ramp above has already dealt with the end.
    s.fade(0.001, 0);
}

// FM with the modulator at 3.5 times the carrier: inharmonic, bright at the strike and
// mellowing as the index falls.
void bell(Signal& s, int rate, const Note& n, double gate, float v) {
    const double ring = std::max(gate, 1.2);
    span(s, rate, ring, 0.1);
    // With this decay about 3 percent of the level is left when `ring` is over, and the release
    // takes that to silence.
    EnvelopeRun env(0.002, ring / 3.5, 0.0, 0.1, ring, rate);
    EnvelopeRun index(0.0005, 0.25, 0.1, 0.1, ring, rate);
    const double step = midi_hz(n.pitch) / rate;
    double carrier = 0, mod = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double p = carrier + 2.2 * index.next() * SineTable::at(mod) / ktau;
        // Modulation can push the phase below 0 or past 1, and floor wraps both: -0.2 becomes 0.8.
        p -= std::floor(p);
        s[i] = float(env.next() * v * 0.6) * SineTable::at(p);
        carrier = advance(carrier, step);
        // Half a cycle per sample is the highest frequency the rate can hold, so the modulator's
        // step stops there.
        mod = advance(mod, std::min(3.5 * step, 0.5));
    }
}

void epiano(Signal& s, int rate, const Note& n, double gate, float v) {
    const double release = 0.25;
    span(s, rate, gate, release);
    EnvelopeRun env(0.003, 0.9, 0.35, release, gate, rate);
    // Scales both modulators, so the body's index falls from 1.6 towards 0.16 and the note mellows
    // from a bright strike to nearly a sine.
    EnvelopeRun bright(0.002, 0.25, 0.1, release, gate, rate);
    const double step = midi_hz(n.pitch) / rate;
    double carrier = 0, tine = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // The modulator runs with the carrier (ratio 1) for the body, plus a faint high tine.
        const double b = bright.next();
        double p = carrier + (1.6 * b * SineTable::at(carrier) + 0.3 * b * SineTable::at(tine)) / ktau;
        p -= std::floor(p);
        s[i] = float(env.next() * v * 0.7) * SineTable::at(p);
        carrier = advance(carrier, step);
        tine = advance(tine, std::min(14.0 * step, 0.5));
    }
}

void lead(Signal& s, int rate, const Note& n, double gate, float v, Random& random) {
    const double release = 0.12;
    span(s, rate, gate, release);
    EnvelopeRun env(0.008, 0.3, 0.75, release, gate, rate);
    EnvelopeRun cutoff(0.005, 0.2, 0.35, release, gate, rate);
    const double hz = midi_hz(n.pitch);
    Oscillator a(Wave::saw, random.uniform()), b(Wave::saw, random.uniform());
    Svf f(Svf::Mode::lowpass);
    for (size_t i = 0; i < s.size(); ++i) {
        // The vibrato begins at 0.18 s and grows to its full depth of 0.4 percent by 0.43 s.
        const double t = double(i) / rate;
        // Vibrato only on held notes, after they have settled.
        const double vib =
            1.0 + (t > 0.18 ? 0.004 * SineTable::at(5.5 * t - std::floor(5.5 * t)) * std::min(1.0, (t - 0.18) * 4) : 0);
        const double c = cutoff.next();
        if (i % 16 == 0) f.set(hz * 2 + 4200 * c, 1.1, rate);
        // The saws sit 0.3 percent above and below the pitch, about 10 cents apart; at 440 Hz they
        // beat roughly 2.6 times a second.
        s[i] =
            float(env.next()) * v * 0.5f * f.process(a.next(hz * vib * 1.003, rate) + b.next(hz * vib / 1.003, rate));
    }
}

void square(Signal& s, int rate, const Note& n, double gate, float v) {
    const double release = 0.08;
    span(s, rate, gate, release);
    EnvelopeRun env(0.004, 0.2, 0.7, release, gate, rate);
    const double hz = midi_hz(n.pitch);
    Oscillator p(Wave::pulse, 0.0, 0.3);
    Svf f(Svf::Mode::lowpass);
    f.set(3600, 0.8, rate);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        // The width swings between 0.15 and 0.45 about 0.7 times a second, so a held note keeps
        // changing its tone.
        p.setwidth(0.3 + 0.15 * SineTable::at(0.7 * t - std::floor(0.7 * t)));
        s[i] = float(env.next()) * v * 0.45f * f.process(p.next(hz, rate));
    }
}

void arp(Signal& s, int rate, const Note& n, double gate, float v) {
    const double release = 0.06;
    span(s, rate, gate, release);
    EnvelopeRun env(0.002, 0.12, 0.2, release, gate, rate);
    EnvelopeRun cutoff(0.001, 0.06, 0.0, release, gate, rate);
    const double hz = midi_hz(n.pitch);
    Oscillator p(Wave::pulse, 0.0, 0.25);
    Svf f(Svf::Mode::lowpass);
    for (size_t i = 0; i < s.size(); ++i) {
        // The envelope advances in both branches; stepped only when the filter is set, it would
        // run 16 times too slow.
        if (i % 16 == 0)
            f.set(hz + 3800 * cutoff.next(), 1.4, rate);
        else
            cutoff.next();
        s[i] = float(env.next()) * v * 0.5f * f.process(p.next(hz, rate));
    }
}

} // namespace

// Note 69 is 440 Hz and 12 semitones double it, so 81 gives 880 Hz. Fractional pitches work too.
double midi_hz(double pitch) { return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0); }

void render_note(Instrument instrument, const Note& note, double secondsperbeat, int rate, Random& random,
                 Signal& out) {
    // A quarter of a beat at 0.5 s a beat gives 0.125 s; the floor of 10 ms keeps a zero length
    // from giving an empty gate.
    const double gate = std::max(0.01, note.length * secondsperbeat);
    const float v = note.velocity;
    switch (instrument) {
    case Instrument::kick: out = kick(rate, v, random); return;
    case Instrument::snare: out = snare(rate, v, random); return;
    case Instrument::clap: out = clap(rate, v, random); return;
    case Instrument::hat: out = hat(rate, v, random, 0.022); return;
    case Instrument::open_hat: out = hat(rate, v, random, 0.09); return;
    case Instrument::shaker: out = shaker(rate, v, random); return;
    case Instrument::sub_bass: return subbass(out, rate, note, gate, v);
    case Instrument::synth_bass: return synthbass(out, rate, note, gate, v);
    case Instrument::pad: return pad(out, rate, note, gate, v, random);
    case Instrument::pluck: return pluck(out, rate, note, gate, v, random);
    case Instrument::bell: return bell(out, rate, note, gate, v);
    case Instrument::epiano: return epiano(out, rate, note, gate, v);
    case Instrument::lead: return lead(out, rate, note, gate, v, random);
    case Instrument::square: return square(out, rate, note, gate, v);
    case Instrument::arp: return arp(out, rate, note, gate, v);
    }
    // Reached only by a value without a case above. It empties the reused buffer, so that the
    // previous note is not heard again.
    out.reset(rate, 0);
}

} // namespace mkaudio
