// 16-bit blits of sprite-sized and screen-sized rectangles and of a sprite stretched to a
// window's body, opaque and colour-keyed, and a full-screen fill, each beside memcpy of the same
// number of bytes. Rates are in megapixels per second ("Mpix/s") of the destination; memcpy's
// are counted in 16-bit pixels too. Sprites are compared with one contiguous memcpy of their
// bytes and with memcpy of their rows to where the blits put them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/video/clipper.h"
#include "platform/video/surface.h"
#include "platform/video/video_device.h"
#include "platform/video/video_system.h"

namespace {

struct Scene {
    std::shared_ptr<plat::VideoDevice> dd;
    std::shared_ptr<plat::Surface> screen, sprite, picture;

    Scene() {
        plat::video().reset(plat::Backend::headless);
        plat::video().create_device(nullptr, dd);
        dd->create_surface({0, 800, 600, 0}, screen);
        dd->create_surface({0, 32, 32, 0}, sprite);
        dd->create_surface({0, 800, 600, 0}, picture);
        // The back buffer carries a clip list of the whole screen, as the display sets it up.
        auto clipper = std::make_shared<plat::Clipper>();
        clipper->set_clip_list({{0, 0, 800, 600}});
        screen->set_clipper(clipper);
        std::mt19937 rng(1);
        for (auto* s : {sprite.get(), picture.get()}) {
            uint8_t* bits;
            int32_t pitch;
            s->lock(&bits, &pitch);
            for (int y = 0; y < s->height(); ++y)
                for (int x = 0; x < s->width(); ++x) {
                    // About a third of the pixels are the key colour 0, as in sprites.
                    uint16_t v = rng() % 3 == 0 ? 0 : uint16_t(rng() | 1);
                    std::memcpy(bits + y * pitch + x * 2, &v, 2);
                }
            s->unlock();
            s->set_color_key(0, 0);
        }
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void rate(benchmark::State& state, int64_t pixels) {
    state.counters["Mpix/s"] =
        benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void blit(benchmark::State& state, plat::Surface& src, uint32_t flags) {
    Scene& s = scene();
    const int w = src.width(), h = src.height();
    int x = 0, y = 0;
    for (auto _ : state) {
        plat::Rect d{x, y, x + w, y + h};
        benchmark::DoNotOptimize(s.screen->blt(&d, &src, nullptr, flags | plat::blt::wait));
        // Sprites land all over the screen, as in a game frame.
        if (w < 800) {
            x = (x + 37) % (800 - w);
            y = (y + 23) % (600 - h);
        }
    }
    rate(state, int64_t(w) * h);
}

// A sprite stretched to the size of a grid's window body (180 x 400), as a window's body is drawn.
void stretched(benchmark::State& state, uint32_t flags) {
    Scene& s = scene();
    int x = 0;
    for (auto _ : state) {
        plat::Rect d{x, 100, x + 180, 500};
        benchmark::DoNotOptimize(s.screen->blt(&d, s.sprite.get(), nullptr, flags | plat::blt::wait));
        x = (x + 37) % (800 - 180);
    }
    rate(state, 180 * 400);
}

void memcpy_of(benchmark::State& state, int64_t pixels) {
    std::vector<uint8_t> a(size_t(pixels) * 2, 1), b(size_t(pixels) * 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    rate(state, pixels);
}

// The same rows memcpy'd into a screen-sized buffer at the positions the blits use.
void memcpy_rows(benchmark::State& state, int w, int h) {
    // Sizes known only at run time, as a blit's are.
    benchmark::DoNotOptimize(w);
    benchmark::DoNotOptimize(h);
    const int pitch = scene().screen->pitch();
    std::vector<uint8_t> src(size_t(w) * h * 2, 1), dst(size_t(pitch) * 600);
    int x = 0, y = 0;
    for (auto _ : state) {
        for (int r = 0; r < h; ++r)
            std::memcpy(dst.data() + size_t(y + r) * pitch + size_t(x) * 2, src.data() + size_t(r) * w * 2,
                        size_t(w) * 2);
        benchmark::ClobberMemory();
        if (w < 800) {
            x = (x + 37) % (800 - w);
            y = (y + 23) % (600 - h);
        }
    }
    rate(state, int64_t(w) * h);
}

void BM_OpaqueSprite32(benchmark::State& st) { blit(st, *scene().sprite, 0); }
void BM_KeyedSprite32(benchmark::State& st) { blit(st, *scene().sprite, plat::blt::key_src); }
void BM_MemcpySprite32(benchmark::State& st) { memcpy_of(st, 32 * 32); }
void BM_MemcpyRowsSprite32(benchmark::State& st) { memcpy_rows(st, 32, 32); }
void BM_OpaqueStretched32To180x400(benchmark::State& st) { stretched(st, 0); }
void BM_KeyedStretched32To180x400(benchmark::State& st) { stretched(st, plat::blt::key_src); }
void BM_OpaqueScreen800x600(benchmark::State& st) { blit(st, *scene().picture, 0); }
void BM_KeyedScreen800x600(benchmark::State& st) { blit(st, *scene().picture, plat::blt::key_src); }
void BM_MemcpyScreen800x600(benchmark::State& st) { memcpy_of(st, 800 * 600); }
void BM_FillScreen800x600(benchmark::State& st) {
    for (auto _ : st)
        benchmark::DoNotOptimize(scene().screen->blt(nullptr, nullptr, nullptr, plat::blt::color_fill, 0x1234));
    rate(st, 800 * 600);
}

} // namespace

BENCHMARK(BM_OpaqueSprite32);
BENCHMARK(BM_KeyedSprite32);
BENCHMARK(BM_MemcpySprite32);
BENCHMARK(BM_MemcpyRowsSprite32);
BENCHMARK(BM_OpaqueStretched32To180x400);
BENCHMARK(BM_KeyedStretched32To180x400);
BENCHMARK(BM_OpaqueScreen800x600);
BENCHMARK(BM_KeyedScreen800x600);
BENCHMARK(BM_MemcpyScreen800x600);
BENCHMARK(BM_FillScreen800x600);
BENCHMARK_MAIN();
