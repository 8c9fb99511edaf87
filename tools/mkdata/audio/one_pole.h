#pragma once
#include <cmath>
#include <numbers>

namespace mkaudio {

// A first-order lowpass, and its complement the highpass (a DC blocker at a low cutoff).
class OnePole {
public:
    OnePole(double hz, int rate) { set(hz, rate); }
    void set(double hz, int rate) { a_ = 1.0 - std::exp(-2.0 * std::numbers::pi * hz / rate); }
    float lowpass(float x) {
        y_ += a_ * (x - y_);
        return float(y_);
    }
    float highpass(float x) { return x - lowpass(x); }

private:
    double a_ = 1.0;
    double y_ = 0.0;
};

} // namespace mkaudio
