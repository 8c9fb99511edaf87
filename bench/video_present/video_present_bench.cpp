// What a flip of the 800 x 600 16-bit screen costs on the headless backend: the flip alone
// (the frame kept as it is), a flip whose frame is then looked at (converted to the colours
// shown, as a screenshot or a record does), and the PNG encoding of a shown frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#include "platform/video/png_writer.h"
#include "platform/video/surface.h"
#include "platform/video/video_device.h"
#include "platform/video/video_system.h"

namespace {

struct Screen {
    std::shared_ptr<plat::VideoDevice> dd;
    std::shared_ptr<plat::Surface> front, back;

    Screen() {
        plat::video().reset(plat::Backend::headless);
        plat::video().create_device(nullptr, dd);
        dd->set_cooperative_level(nullptr, true);
        dd->set_display_mode(800, 600, 16);
        dd->create_surface({plat::caps::primary, 0, 0, 1}, front);
        front->attached_back_buffer(back);
        std::mt19937 rng(1);
        for (auto* s : {front.get(), back.get()}) {
            uint8_t* bits;
            int32_t pitch;
            s->lock(&bits, &pitch);
            for (int y = 0; y < s->height(); ++y)
                for (int x = 0; x < s->width(); ++x) {
                    const auto v = uint16_t(rng());
                    std::memcpy(bits + y * pitch + x * 2, &v, 2);
                }
            s->unlock();
        }
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

void BM_Flip(benchmark::State& state) {
    Screen& s = screen();
    for (auto _ : state) s.front->flip();
}
BENCHMARK(BM_Flip);

void BM_FlipAndLookAtTheFrame(benchmark::State& state) {
    Screen& s = screen();
    for (auto _ : state) {
        s.front->flip();
        benchmark::DoNotOptimize(plat::video().last_frame().argb.data());
    }
}
BENCHMARK(BM_FlipAndLookAtTheFrame);

void BM_EncodePng(benchmark::State& state) {
    Screen& s = screen();
    s.front->flip();
    const plat::Image& frame = plat::video().last_frame();
    for (auto _ : state) benchmark::DoNotOptimize(plat::PngWriter::encode(frame).data());
}
BENCHMARK(BM_EncodePng);

} // namespace

BENCHMARK_MAIN();
