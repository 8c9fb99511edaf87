// The voice cues ("Voice: Ready", "Voice: Game Over", ...): the words spoken by espeak-ng and
// processed to sit in the mix, or, where it is missing, a short motif of tones per cue.
#include <array>
#include <cmath>
#include <mutex>

#include "tools/mkdata/audio/child_process.h"
#include "tools/mkdata/audio/effect_recipes.h"
#include "tools/mkdata/audio/speech.h"
#include "tools/mkdata/audio/synth.h"

namespace mkaudio {

namespace {

constexpr int cueskr = keffectrate;
constexpr int kcues = int(SkinSoundId::voice_game_complete) - int(SkinSoundId::voice_placed) + 1;

struct Cue {
    const char* words;
    // Semitones above the skin's base note, one note each; the last note rings longer.
    std::initializer_list<int> motif;
    double step; // seconds between notes
};

// In the order of SkinSoundId from voice_placed. Each motif has its own shape and comes to
// rest on a note of its own, so that the cues stay apart even as tones: rising for good
// news, falling for bad, a trill for a trick.
const std::array<Cue, kcues>& cues() {
    static const std::array<Cue, kcues> table = {{
        {"Placed", {0, -5}, 0.07},
        {"Diffused", {7, 4, 0}, 0.05},
        {"Activated", {0, 4, 7, 12}, 0.05},
        {"Decoy", {0, 1, 0, 1, 0, 1}, 0.04},
        {"Ready", {5, 5}, 0.14},
        {"Begin!", {0, 0, 7}, 0.12},
        {"Engaged", {-12, -7, -3}, 0.07},
        {"Cancelled", {0, -6}, 0.1},
        {"Paused", {9, 2}, 0.16},
        {"Game over", {7, 3, 0, -7}, 0.16},
        {"Speed increased", {0, 2, 4, 5, 7, 9}, 0.045},
        {"Speed decreased", {7, 5, 3, 0, -2}, 0.045},
        {"Game complete!", {0, 4, 7, 12, 16}, 0.09},
    }};
    return table;
}

int cueindex(SkinSoundId id) { return int(id) - int(SkinSoundId::voice_placed); }

double notehz(double base, int semitones) { return base * std::pow(2.0, semitones / 12.0); }

// One note of a motif in the skin's character: an FM bell for the glossy skin, a marimba bar
// for the paper one.
Signal cuenote(SkinStyle style, double hz, double ring) {
    if (style == SkinStyle::glossy) {
        Signal s = fm(cueskr, ring + 0.05, constant(hz), 2.0, glide(1.6, 0.3, ring), strike(0.002, ring / 3));
        s.mix(tone(cueskr, ring + 0.05, Wave::sine, constant(hz * 2), strike(0.002, ring / 6)), 0, 0.2f);
        return s;
    }
    return modes(cueskr, ring + 0.05, {{hz, 1.0, ring / 3}, {hz * 3.99, 0.22, ring / 12}, {hz * 9.9, 0.05, ring / 30}});
}

// How each skin's announcer speaks: a crisp, slightly synthetic voice for the glossy skin,
// a softer, slower one for the paper skin.
SpeechLine speechline(SkinStyle style, const Cue& cue) {
    if (style == SkinStyle::glossy) return {"en-us+m3", 160, 42, cue.words};
    return {"en-gb+f3", 145, 55, cue.words};
}

// Takes the raw speech to the effect rate and gives it the skin's colour.
Signal process(SkinStyle style, Signal voice) {
    voice.trim(0.02f * voice.peak(), 0.01);
    if (voice.empty()) return voice;
    voice = resample(voice, cueskr);
    // Speech peaks far above its body; evened out, the words carry over the music.
    voice.normalise(0);
    compress(voice, -26, 4.0, 0.002, 0.1);
    if (style == SkinStyle::glossy) {
        highpass(voice, 140);
        // A short doubling gives the comb colour of a synthetic announcer; the presence band
        // keeps the words clear over the music.
        Signal doubled = voice;
        Signal presence = voice;
        filter(presence, Svf::Mode::bandpass, constant(3000), 0.9);
        voice.mix(doubled, voice.at(0.009), 0.25f);
        voice.mix(presence, 0, 0.5f);
        room(voice, 0.3, 0.3, 0.12, 0.18);
    } else {
        highpass(voice, 100);
        lowpass(voice, 4800);
        room(voice, 0.45, 0.75, 0.2, 0.25);
    }
    return voice;
}

struct SpokenCache {
    std::mutex lock;
    bool tried[2] = {false, false};
    std::array<Signal, kcues> spoken[2];
    std::string error;
};

SpokenCache& spokencache() {
    static SpokenCache cache;
    return cache;
}

} // namespace

Signal cue_tones(SkinStyle style, SkinSoundId id) {
    const int index = cueindex(id);
    if (index < 0 || index >= kcues) return {};
    const Cue& cue = cues()[size_t(index)];
    const double base = style == SkinStyle::glossy ? 880.0 : 659.3;
    const size_t notes = cue.motif.size();
    const double ring = 0.35;
    Signal s = Signal::seconds(cueskr, cue.step * double(notes - 1) + ring + 0.1);
    size_t n = 0;
    for (int semitones : cue.motif) {
        const bool last = ++n == notes;
        s.mix(cuenote(style, notehz(base, semitones), last ? ring : 0.12), s.at(cue.step * double(n - 1)),
              last ? 1.0f : 0.8f);
    }
    return s;
}

// The first request for a skin's cues speaks all of them at once; later ones are answered
// from the same takes.
Signal cue_speech(SkinStyle style, SkinSoundId id) {
    const int index = cueindex(id);
    if (index < 0 || index >= kcues) return {};
    SpokenCache& cache = spokencache();
    const int s = style == SkinStyle::glossy ? 0 : 1;
    std::lock_guard<std::mutex> hold(cache.lock);
    if (!cache.tried[s]) {
        cache.tried[s] = true;
        if (on_path(kspeaker)) {
            std::vector<SpeechLine> lines;
            for (const Cue& cue : cues()) lines.push_back(speechline(style, cue));
            std::vector<Signal> spoken = speak(lines, &cache.error);
            for (int i = 0; i < kcues; ++i) cache.spoken[s][size_t(i)] = process(style, std::move(spoken[size_t(i)]));
        }
    }
    return cache.spoken[s][size_t(index)];
}

std::string speech_error() {
    SpokenCache& cache = spokencache();
    std::lock_guard<std::mutex> hold(cache.lock);
    return cache.error;
}

} // namespace mkaudio
