#pragma once
#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "tools/mkdata/audio/signal.h"

// What a listener would notice, measured: the data build checks every sound it makes with
// these, and so do the tests.
namespace mkaudio {

// Effects peak at -3 dBFS, within this much either way.
inline constexpr double kpeaktolerance = 0.3;

// The samples of a WAVE file read through the engine's own WAVE reader: 16-bit mono PCM, as
// the catalogue writes it. Empty, with the reason, when it is not.
Signal read_effect(const mtools::Bytes& wave, std::string* error);

// What is wrong with an effect: its peak away from -3 dBFS, a DC offset, a step at its start
// (the level may rise no faster than from silence to the peak in 1 ms) or at its end (no
// faster than in 5 ms). Empty when nothing is.
std::vector<std::string> effect_problems(const Signal& s);

// How much the join of a loop's last sample to its first stands out: the step of the slope
// there, over the 99.9th percentile of that step across the whole loop (near 1 or less: no
// sharper than the music gets anyway; a cut through a note is tens).
double seam_ratio(const Signal& channel);
// The highest seam_ratio that still joins cleanly.
inline constexpr double kmaxseam = 2.0;
// The loudness (RMS, dBFS) over the first or the last `seconds` of a signal.
double edge_level(const Signal& s, double seconds, bool end);

} // namespace mkaudio
