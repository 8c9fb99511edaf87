#include "tools/mkdata/audio/song_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/mkdata/audio/instrument.h"
#include "tools/mkdata/audio/one_pole.h"
#include "tools/mkdata/audio/reverb.h"

namespace mkaudio {

namespace {

constexpr double kloudness = -16.0; // RMS of the mix, dBFS
constexpr double kceiling = -1.0;   // highest peak, dBFS
constexpr double kknee = -7.0;      // where the peak limiter starts to bend, dBFS
constexpr double kechobeats = 0.75;
constexpr float kechofeedback = 0.38f;

// Adds a note at `start` into a channel, wrapping past the end to the top of the loop; in
// straight runs, which the compiler vectorises.
void addwrapped(Signal& to, const Signal& note, size_t start, float gain) {
    const size_t n = to.size();
    size_t j = start % n, i = 0;
    while (i < note.size()) {
        const size_t run = std::min(note.size() - i, n - j);
        float* out = to.samples().data() + j;
        const float* in = note.samples().data() + i;
        for (size_t k = 0; k < run; ++k) out[k] += gain * in[k];
        i += run;
        j = 0;
    }
}

struct Bus {
    Signal left, right;
    Bus(int rate, size_t n) : left(rate, n), right(rate, n) {}
    void add(const Signal& note, size_t start, float gl, float gr) {
        addwrapped(left, note, start, gl);
        addwrapped(right, note, start, gr);
    }
};

// Constant-power pan gains.
void pangains(float pan, float& gl, float& gr) {
    const double a = (std::clamp(double(pan), -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    gl = float(std::cos(a));
    gr = float(std::sin(a));
}

// Effects first run over the loop's last seconds, then over the whole loop: by its top their
// state carries the tail of its end, as it will when the track starts over. Longer than
// the longest tail here (the room, about three seconds to -60 dB).
constexpr double kpreroll = 6.0;

template <class Step>
void circular(size_t n, int rate, Step step) {
    const size_t preroll = std::min(n, size_t(kpreroll * rate));
    for (size_t i = n - preroll; i < n; ++i) step(i, false);
    for (size_t i = 0; i < n; ++i) step(i, true);
}

// Ping-pong: the send enters on the left and each repeat crosses to the other side.
void echo(const Signal& send, Bus& out, double seconds, int rate) {
    const size_t delay = std::max<size_t>(1, size_t(seconds * rate));
    std::vector<float> l(delay, 0.0f), r(delay, 0.0f);
    OnePole dl(3500, rate), dr(3500, rate);
    size_t pos = 0;
    circular(send.size(), rate, [&](size_t i, bool keep) {
        const float yl = l[pos], yr = r[pos];
        l[pos] = dl.lowpass(send[i] + kechofeedback * yr);
        r[pos] = dr.lowpass(kechofeedback * yl);
        if (++pos == delay) pos = 0;
        if (keep) out.left[i] += yl, out.right[i] += yr;
    });
}

void reverb(const Signal& send, Bus& out, double size, int rate) {
    Reverb room(rate, size, 0.5);
    circular(send.size(), rate, [&](size_t i, bool keep) {
        float l, r;
        room.process(send[i], send[i], l, r);
        if (keep) out.left[i] += l, out.right[i] += r;
    });
}

void master(Bus& mix) {
    const size_t n = mix.left.size();
    OnePole dcl(20, mix.left.rate()), dcr(20, mix.left.rate());
    circular(n, mix.left.rate(), [&](size_t i, bool keep) {
        const float l = dcl.highpass(mix.left[i]), r = dcr.highpass(mix.right[i]);
        if (keep) mix.left[i] = l, mix.right[i] = r;
    });
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(mix.left[i]) * mix.left[i] + double(mix.right[i]) * mix.right[i];
    const double rms = std::sqrt(sum / double(std::max<size_t>(1, 2 * n)));
    if (rms <= 0) return;
    const float gain = float(db_to_gain(kloudness) / rms);
    // A soft knee: unchanged below it, then bent smoothly towards the ceiling, never past it.
    const float knee = float(db_to_gain(kknee)), ceiling = float(db_to_gain(kceiling));
    auto limit = [&](float x) {
        const float a = std::fabs(x * gain);
        if (a <= knee) return x * gain;
        const float room = ceiling - knee;
        return std::copysign(knee + room * std::tanh((a - knee) / room), x);
    };
    for (size_t i = 0; i < n; ++i) mix.left[i] = limit(mix.left[i]), mix.right[i] = limit(mix.right[i]);
}

} // namespace

StereoLoop render_song(const Song& song, int rate) {
    const size_t n = size_t(std::llround(song.seconds() * rate));
    if (n == 0) return {};
    const double spb = song.secondsperbeat();
    // The sends are mono: the room and the echo spread them over both sides themselves.
    Bus dry(rate, n);
    Signal reverbsend(rate, n), echosend(rate, n);
    for (size_t p = 0; p < song.parts.size(); ++p) {
        const Part& part = song.parts[p];
        Random random(song.seed * 0x100000001B3ull + p);
        Signal s;
        for (const Note& note : part.notes) {
            const size_t start = size_t(std::llround(note.beat * spb * rate));
            for (int take = 0; take < (part.wide ? 2 : 1); ++take) {
                render_note(part.instrument, note, spb, rate, random, s);
                float gl, gr;
                pangains(part.wide ? std::clamp(part.pan + (take ? 0.6f : -0.6f), -1.0f, 1.0f) : part.pan, gl, gr);
                const float g = part.gain * (part.wide ? 0.75f : 1.0f);
                dry.add(s, start, g * gl, g * gr);
                if (part.reverb > 0) addwrapped(reverbsend, s, start, g * part.reverb);
                if (part.echo > 0) addwrapped(echosend, s, start, g * part.echo);
            }
        }
    }
    echo(echosend, dry, kechobeats * spb, rate);
    reverb(reverbsend, dry, song.reverbsize, rate);
    master(dry);
    return {std::move(dry.left), std::move(dry.right)};
}

} // namespace mkaudio
