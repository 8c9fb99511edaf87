#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mkaudio {

enum class Wave { sine, triangle, saw, square, pulse };

// sin(2 pi phase) for a phase in [0, 1), from a table with linear interpolation (error below
// 1e-6): the music calls it hundreds of millions of times.
class SineTable {
public:
    static float at(double phase) {
        static const SineTable table;
        const double x = phase * ksize;
        const int i = int(x);
        const float f = float(x - i);
        return table.v_[size_t(i)] + f * (table.v_[size_t(i) + 1] - table.v_[size_t(i)]);
    }

private:
    static constexpr int ksize = 4096;
    SineTable() {
        for (int i = 0; i <= ksize; ++i) v_[size_t(i)] = float(std::sin(2.0 * std::numbers::pi * i / ksize));
    }
    std::array<float, ksize + 1> v_;
};

// A phase in [0, 1) moved on by a step below 1.
inline double advance(double phase, double step) {
    phase += step;
    return phase >= 1.0 ? phase - 1.0 : phase;
}

// A phase-accumulating oscillator. Saw, square and pulse are band-limited at their edges
// (polyBLEP), so bright notes do not alias into the audible band.
class Oscillator {
public:
    explicit Oscillator(Wave wave, double phase = 0.0, double width = 0.5)
        : wave_(wave), phase_(phase - std::floor(phase)), width_(width) {}

    // The next sample at `hz`, then the phase moves on by hz / rate.
    [[gnu::always_inline]] float next(double hz, int rate) {
        const double dt = std::min(std::fabs(hz) / rate, 0.5);
        const double p = phase_;
        phase_ = advance(phase_, dt);
        switch (wave_) {
        case Wave::sine: return SineTable::at(p);
        case Wave::triangle: return float(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        case Wave::saw: return float(2.0 * p - 1.0 - polyblep(p, dt));
        case Wave::square: return edges(p, dt, 0.5);
        case Wave::pulse: return edges(p, dt, width_);
        }
        return 0.0f;
    }
    void setwidth(double width) { width_ = width; }

private:
    // The correction that rounds a unit step at phase 0 over one sample on each side.
    static double polyblep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    static float edges(double p, double dt, double w) {
        double v = p < w ? 1.0 : -1.0;
        v += polyblep(p, dt);
        double q = p - w;
        if (q < 0) q += 1.0;
        v -= polyblep(q, dt);
        return float(v);
    }

    Wave wave_;
    double phase_;
    double width_; // pulse duty cycle
};

} // namespace mkaudio
