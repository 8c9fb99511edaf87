// Scaling an 800 x 600 frame to the sizes it is shown at on common desktops, beside memcpy of
// the scaled frame's bytes (what the renderer's upload costs at least). Rates are in megapixels
// of output per second ("Mpix/s").
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/video/frame_scaler.h"

namespace {

const plat::Image& frame() {
    static const plat::Image f = [] {
        plat::Image i;
        i.width = 800;
        i.height = 600;
        std::mt19937 rng(1);
        i.argb.resize(800 * 600);
        for (uint32_t& p : i.argb) p = 0xFF000000u | (rng() & 0xFFFFFF);
        return i;
    }();
    return f;
}

void rate(benchmark::State& state, int64_t pixels) {
    state.counters["Mpix/s"] =
        benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void scale(benchmark::State& state) {
    const auto w = int32_t(state.range(0)), h = int32_t(state.range(1));
    plat::FrameScaler scaler;
    plat::Image out;
    for (auto _ : state) {
        scaler.scale(frame(), w, h, out);
        benchmark::DoNotOptimize(out.argb.data());
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(w) * h);
}

void memcpy_of(benchmark::State& state) {
    const int64_t pixels = state.range(0) * state.range(1);
    const auto n = size_t(pixels);
    std::vector<uint32_t> a(n, 1), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
    }
    rate(state, pixels);
}

} // namespace

// 1.28x (1024 x 768), 1.8x (1440 x 1080 of a 1920 x 1080 desktop), 2x, 2.4x (2560 x 1440).
BENCHMARK(scale)->Args({1024, 768})->Args({1440, 1080})->Args({1600, 1200})->Args({1920, 1440});
BENCHMARK(memcpy_of)->Args({1440, 1080});
BENCHMARK_MAIN();
