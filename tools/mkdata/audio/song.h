#pragma once
#include <cstdint>
#include <string>
#include <deque>
#include <vector>

// A piece of music as the composer writes it and the renderer plays it: parts of notes on a
// beat grid, looping after a whole number of bars.
namespace mkaudio {

enum class Instrument {
    kick,
    snare,
    clap,
    hat,
    open_hat,
    shaker,
    sub_bass,   // round sine bass
    synth_bass, // filtered saw bass
    pad,        // slow, wide chords
    pluck,      // plucked string
    bell,       // FM bell
    epiano,     // FM electric piano
    lead,       // two detuned saws through a filter
    square,     // pulse lead
    arp,        // short filtered pulse for arpeggios
};

struct Note {
    double beat = 0;   // start, in beats from the top of the loop
    double length = 1; // held for, in beats
    int pitch = 60;    // MIDI note number (60 is middle C); unused by drums
    float velocity = 1.0f;
};

struct Part {
    Instrument instrument = Instrument::lead;
    float gain = 1.0f;
    float pan = 0.0f;    // -1 left .. 1 right
    float reverb = 0.0f; // send levels
    float echo = 0.0f;
    bool wide = false; // two takes of each note, one each side
    std::vector<Note> notes;
};

struct Song {
    std::string name;
    double bpm = 120;
    int bars = 8;
    int beatsperbar = 4;
    uint64_t seed = 1;
    double reverbsize = 0.6; // 0..1
    std::deque<Part> parts;  // a deque: adding a part keeps references to the others

    double secondsperbeat() const { return 60.0 / bpm; }
    double beats() const { return double(bars) * beatsperbar; }
    double seconds() const { return beats() * secondsperbeat(); }
};

} // namespace mkaudio
