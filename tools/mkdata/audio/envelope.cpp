/*
 * Computes an envelope's level straight from the time, with no state between calls.
 */
#include "tools/mkdata/audio/envelope.h"

#include <algorithm>
#include <cmath>

namespace mkaudio {

namespace {

double held(const Envelope& e, double t) {
    if (t < e.attack) return t / e.attack;
    if (e.decay <= 0) return e.sustain;
    return e.sustain + (1.0 - e.sustain) * std::exp(-(t - e.attack) / e.decay);
}

} // namespace

double Envelope::at(double t, double gate) const {
    if (t < 0) return 0;
    if (t < gate) return held(*this, t);
    if (release <= 0 || t >= gate + release) return 0;
    // Release starts from the level reached at the gate: with attack 0.1 and gate 0.05 it falls
    // from 0.5.
    return held(*this, gate) * (1.0 - (t - gate) / release);
}

} // namespace mkaudio
