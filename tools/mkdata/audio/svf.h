#pragma once

namespace mkaudio {

// A state-variable filter (trapezoidal integration): stable at any cutoff and resonance, and
// cheap to sweep, so one note can open and close it.
class Svf {
public:
    enum class Mode { lowpass, bandpass, highpass };

    explicit Svf(Mode mode) : mode_(mode) {}

    // Cutoff in Hz (kept below the Nyquist frequency), resonance q > 0 (0.707 is flat).
    void set(double hz, double q, int rate);
    float process(float x);

private:
    Mode mode_;
    double a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1.41;
    double ic1_ = 0, ic2_ = 0;
};

} // namespace mkaudio
