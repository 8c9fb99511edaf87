#pragma once
#include "tools/mkdata/audio/random.h"
#include "tools/mkdata/audio/signal.h"
#include "tools/mkdata/audio/song.h"

namespace mkaudio {

double midi_hz(double pitch);

// One note of an instrument into `out`, from its start to the end of its release (mono). The
// random generator gives each take its own detune and noise.
void render_note(Instrument instrument, const Note& note, double secondsperbeat, int rate, Random& random, Signal& out);

} // namespace mkaudio
