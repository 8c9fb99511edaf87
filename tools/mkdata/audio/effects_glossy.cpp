// The default skin's game sounds: bright and synthetic, like polished glass marbles.
#include "tools/mkdata/audio/effect_recipes.h"
#include "tools/mkdata/audio/synth.h"

namespace mkaudio {

namespace {

constexpr int kr = keffectrate;

// A glassy pop with a sparkle on top: a falling sine body, a bright noise crack and three
// high bell partials that ring on after it. Played once a frame through a whole cascade, so
// it stays short.
Signal explo() {
    Random random(0x51A55);
    Signal s = tone(kr, 0.34, Wave::sine, glide(900, 260, 0.07), strike(0.001, 0.05));
    Signal crack = noise(kr, 0.34, random, strike(0.0005, 0.018));
    filter(crack, Svf::Mode::bandpass, glide(6000, 2500, 0.05), 0.9);
    s.mix(crack, 0, 1.4f);
    const double sparkle[][3] = {{2637.0, 0.000, 0.09}, {3520.0, 0.018, 0.07}, {4699.6, 0.036, 0.05}};
    for (const auto& p : sparkle) {
        Signal bell = fm(kr, 0.3, constant(p[0]), 1.5, glide(1.2, 0.2, 0.1), strike(0.001, p[2]));
        s.mix(bell, s.at(p[1]), 0.28f);
    }
    return s;
}

// Landing: a soft, round thock, a falling low sine with a faint click on its front.
Signal drop() {
    Random random(0xD20F);
    Signal s = tone(kr, 0.2, Wave::sine, glide(210, 75, 0.05), strike(0.001, 0.055));
    Signal overtone = tone(kr, 0.2, Wave::triangle, glide(420, 150, 0.04), strike(0.001, 0.025));
    s.mix(overtone, 0, 0.25f);
    Signal click = noise(kr, 0.02, random, strike(0.0003, 0.004));
    lowpass(click, 3500);
    s.mix(click, 0, 0.5f);
    return s;
}

// Turning a piece: a quick upward chirp, a filtered square with a sine an octave up.
Signal rotate() {
    Signal s = tone(kr, 0.1, Wave::square, glide(620, 1240, 0.045), strike(0.002, 0.03));
    lowpass(s, 3200);
    Signal top = tone(kr, 0.1, Wave::sine, glide(1240, 2480, 0.045), strike(0.002, 0.025));
    s.mix(top, 0, 0.35f);
    return s;
}

// A sideways step: a tiny glassy tick, quiet in character so that it can repeat fast.
Signal move() {
    Signal s = tone(kr, 0.055, Wave::sine, constant(1850), strike(0.001, 0.012));
    Signal low = tone(kr, 0.055, Wave::triangle, constant(925), strike(0.001, 0.009));
    s.mix(low, 0, 0.4f);
    return s;
}

// A chat line arrives: two FM bell notes, a rising fifth.
Signal chat() {
    Signal s = Signal::seconds(kr, 0.55);
    s.mix(fm(kr, 0.45, constant(1318.5), 3.5, glide(2.0, 0.3, 0.25), strike(0.002, 0.12)));
    s.mix(fm(kr, 0.45, constant(1975.5), 3.5, glide(2.0, 0.3, 0.25), strike(0.002, 0.15)), s.at(0.09));
    return s;
}

} // namespace

Signal glossy_effect(SkinSoundId id) {
    switch (id) {
    case SkinSoundId::piece_explo: return explo();
    case SkinSoundId::piece_drop: return drop();
    case SkinSoundId::piece_rotate: return rotate();
    case SkinSoundId::piece_horz_move: return move();
    case SkinSoundId::chat_line: return chat();
    default: return {};
    }
}

} // namespace mkaudio
