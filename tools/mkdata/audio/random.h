#pragma once
#include <cstdint>

namespace mkaudio {

// A small seeded generator (splitmix64): every sound and track comes out the same on every
// machine and every run.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // In [-1, 1): white noise.
    float bipolar() { return float(2.0 * uniform() - 1.0); }
    // In [0, n); 0 when n is not positive.
    int below(int n) { return n > 0 ? int(next() % uint64_t(n)) : 0; }
    bool chance(double p) { return uniform() < p; }

private:
    uint64_t state_;
};

} // namespace mkaudio
