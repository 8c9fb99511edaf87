#include "tools/mkdata/audio/reverb.h"

#include <algorithm>

namespace mkaudio {

namespace {

// Line lengths at 44,100 Hz, mutually prime so that echoes do not pile up; the right side
// is longer by a few samples.
constexpr int kcombs[] = {1116, 1188, 1277, 1356, 1422, 1491};
constexpr int kallpasses[] = {556, 441, 341};
constexpr int kspread = 23;
// Scales the input so that the tail sits at about the level of what feeds it.
constexpr float kinput = 0.12f;

size_t scaled(int samples, int rate) { return size_t(std::max(1, int(int64_t(samples) * rate / 44100))); }

} // namespace

float Reverb::Comb::process(float x, float feedback, float damp) {
    const float y = line[pos];
    store = y * (1 - damp) + store * damp;
    line[pos] = x + store * feedback;
    if (++pos == line.size()) pos = 0;
    return y;
}

float Reverb::Allpass::process(float x) {
    const float b = line[pos];
    line[pos] = x + b * 0.5f;
    if (++pos == line.size()) pos = 0;
    return b - x;
}

Reverb::Reverb(int rate, double size, double damping)
    : feedback_(float(0.7 + 0.28 * std::clamp(size, 0.0, 1.0))), damp_(float(0.4 * std::clamp(damping, 0.0, 1.0))) {
    for (int side = 0; side < 2; ++side) {
        for (int n : kcombs) combs_[side].push_back({std::vector<float>(scaled(n + side * kspread, rate), 0.0f)});
        for (int n : kallpasses)
            allpasses_[side].push_back({std::vector<float>(scaled(n + side * kspread, rate), 0.0f)});
    }
}

void Reverb::process(float inleft, float inright, float& outleft, float& outright) {
    const float in[2] = {inleft * kinput, inright * kinput};
    float out[2];
    for (int side = 0; side < 2; ++side) {
        float y = 0;
        for (Comb& c : combs_[side]) y += c.process(in[side], feedback_, damp_);
        for (Allpass& a : allpasses_[side]) y = a.process(y);
        out[side] = y;
    }
    outleft = out[0];
    outright = out[1];
}

} // namespace mkaudio
