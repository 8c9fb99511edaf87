/*
 * Turns a cutoff and a resonance into three coefficients, then runs each sample through two
 * integrators whose states carry over between calls, so the cutoff can move in mid-signal without
 * a reset.
 */
#include "tools/mkdata/audio/svf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mkaudio {

void Svf::set(double hz, double q, int rate) {
    // tan() below runs to infinity at half the sample rate, so the cutoff stops just short of it.
    hz = std::clamp(hz, 10.0, 0.49 * rate);
    const double g = std::tan(std::numbers::pi * hz / rate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

float Svf::process(float x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (mode_) {
    case Mode::lowpass: return float(v2);
    case Mode::bandpass: return float(v1);
    case Mode::highpass: return float(x - k_ * v1 - v2);
    }
    return 0.0f;
}

} // namespace mkaudio
