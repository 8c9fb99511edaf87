// The interface sounds of the title screens: the dialog slide, the button click and the hover.
#include "tools/mkdata/audio/effect_recipes.h"
#include "tools/mkdata/audio/synth.h"

namespace mkaudio {

namespace {

constexpr int titlekr = keffectrate;

// A window slides in: air through a band that sweeps up and swells, with a faint rising tone.
Signal swish() {
    Random random(0x5415);
    Signal s = noise(titlekr, 0.42, random, swell(0.24, 0.42));
    filter(s, Svf::Mode::bandpass, glide(450, 4200, 0.36), 0.8);
    Signal whistle = tone(titlekr, 0.42, Wave::sine, glide(600, 1500, 0.36), swell(0.26, 0.42));
    s.mix(whistle, 0, 0.05f);
    return s;
}

// A button click: a short, crisp blip, a filtered square with its octave.
Signal beep() {
    Signal s = tone(titlekr, 0.12, Wave::square, constant(1320), strike(0.001, 0.03));
    lowpass(s, 4000);
    s.mix(tone(titlekr, 0.12, Wave::sine, constant(2640), strike(0.001, 0.015)), 0, 0.4f);
    return s;
}

// Hovering over a button: a soft, very short tick.
Signal beep_short() { return tone(titlekr, 0.045, Wave::sine, glide(2200, 1900, 0.02), strike(0.0015, 0.01)); }

} // namespace

Signal title_effect(TitleSoundId id) {
    switch (id) {
    case TitleSoundId::window_slide: return swish();
    case TitleSoundId::button_click: return beep();
    case TitleSoundId::button_hover: return beep_short();
    }
    return {};
}

} // namespace mkaudio
