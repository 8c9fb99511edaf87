// Cost of the software mixer: one block of output (1,024 stereo frames at 44,100 Hz, what a
// device asks for every 23 ms) with sound effects playing and a music stream queued.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/headless_audio.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_device.h"
#include "platform/audio/wave_out.h"
#include "platform/core/process.h"

namespace {

// Each iteration renders 1,024 frames from playing effect buffers and one open stream, all fed on
// the headless audio backend. Restarting and refilling happen with the timer paused, so the
// measured time is that of the mixer's render. The two arguments set how many effects play and
// whether the sources run at 22,050 Hz, half the output rate.
void BM_MixBlock(benchmark::State& state) {
    const int effects = int(state.range(0));
    const bool resample = state.range(1) != 0;
    plat::set_backend(plat::Backend::headless);
    plat::HeadlessAudio::reset();
    plat::HeadlessAudio::set_manual(true);
    auto dev = plat::SoundDevice::create();
    std::vector<std::unique_ptr<plat::SoundBuffer>> buffers;
    const int rate = resample ? 22050 : 44100;
    for (int i = 0; i < effects; ++i) {
        auto b = dev->create_buffer(plat::PcmFormat::pcm(rate, 1 + i % 2, 16), 1u << 20);
        uint32_t size = 0;
        auto* p = static_cast<uint8_t*>(b->lock(&size));
        for (uint32_t k = 0; k < size; ++k) p[k] = uint8_t(k * 7 + uint32_t(i));
        b->unlock();
        buffers.push_back(std::move(b));
    }
    auto music = plat::WaveOut::open(-1, plat::PcmFormat::pcm(rate, 2, 16));
    // 4,096 bytes are 1,024 stereo frames of 16 bits. The loop keeps at least four such blocks
    // queued before each render, which uses about 1,024 source frames, or 512 when resampling.
    std::vector<uint8_t> block(4096, 0x11);
    std::vector<int16_t> out(2 * 1024);
    plat::Mixer& mixer = plat::Mixer::instance();
    for (auto _ : state) {
        state.PauseTiming();
        // An effect that has run to its end is started again.
        for (auto& b : buffers) {
            if (!b->playing()) b->play();
        }
        while (music->pending() < 4 * block.size()) music->queue(block.data(), uint32_t(block.size()));
        state.ResumeTiming();
        mixer.render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
    music.reset();
    buffers.clear();
}

} // namespace

BENCHMARK(BM_MixBlock)->ArgsProduct({{0, 1, 8, 32}, {0, 1}})->ArgNames({"effects", "resample"});
BENCHMARK_MAIN();
