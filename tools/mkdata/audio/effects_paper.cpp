// The paper skin's game sounds: soft taps, knocks and rustles of paper and wood.
#include "tools/mkdata/audio/effect_recipes.h"
#include "tools/mkdata/audio/synth.h"

namespace mkaudio {

namespace {

constexpr int paperkr = keffectrate;

// A ball bursts like a crumpled paper ball: a run of short, band-limited crackles that thin
// out, over a soft low puff.
Signal paperexplo() {
    Random random(0xC2A9);
    Signal s = noise(paperkr, 0.3, random, strike(0.004, 0.05));
    lowpass(s, 450);
    s.scale(2.5f);
    double t = 0;
    for (int i = 0; i < 11; ++i) {
        const double level = 1.0 - i / 12.0;
        Signal grain = noise(paperkr, 0.04, random, strike(0.0005, 0.004 + 0.006 * random.uniform()));
        filter(grain, Svf::Mode::bandpass, constant(1400 + 2600 * random.uniform()), 1.6);
        s.mix(grain, s.at(t), float(level));
        t += 0.006 + 0.016 * random.uniform();
    }
    lowpass(s, 7000); // soft paper, not hiss
    return s;
}

// Landing: a wooden knock, three modes of a small block and a soft contact click.
Signal paperdrop() {
    Random random(0x7A9);
    Signal s = modes(paperkr, 0.18, {{230, 1.0, 0.035}, {634, 0.45, 0.018}, {1240, 0.2, 0.009}}, 0.0008);
    Signal click = noise(paperkr, 0.01, random, strike(0.0003, 0.0015));
    lowpass(click, 2500);
    s.mix(click, 0, 0.6f);
    return s;
}

// Turning a piece: a sheet flipped over, noise through a rising band that swells and fades.
Signal paperrotate() {
    Random random(0xF11);
    Signal s = noise(paperkr, 0.11, random, swell(0.03, 0.11));
    filter(s, Svf::Mode::bandpass, glide(1100, 3600, 0.09), 1.2);
    return s;
}

// A sideways step: a pencil tapping the desk.
Signal papermove() {
    Random random(0x7A7);
    Signal s = noise(paperkr, 0.05, random, strike(0.0005, 0.006));
    filter(s, Svf::Mode::bandpass, constant(2600), 3.0);
    s.mix(modes(paperkr, 0.05, {{910, 0.5, 0.01}}, 0.0008));
    return s;
}

// A chat line arrives: two marimba notes, a rising fifth.
Signal paperchat() {
    Signal s = Signal::seconds(paperkr, 0.6);
    auto bar = [](double hz) {
        return modes(paperkr, 0.5, {{hz, 1.0, 0.14}, {hz * 3.99, 0.25, 0.03}, {hz * 9.9, 0.06, 0.01}});
    };
    s.mix(bar(1046.5));
    s.mix(bar(1568.0), s.at(0.1));
    return s;
}

} // namespace

Signal paper_effect(SkinSoundId id) {
    switch (id) {
    case SkinSoundId::piece_explo: return paperexplo();
    case SkinSoundId::piece_drop: return paperdrop();
    case SkinSoundId::piece_rotate: return paperrotate();
    case SkinSoundId::piece_horz_move: return papermove();
    case SkinSoundId::chat_line: return paperchat();
    default: return {};
    }
}

} // namespace mkaudio
