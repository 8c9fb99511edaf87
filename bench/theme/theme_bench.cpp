// How long the theme takes to draw the game's pictures: all of them, one skin's balls, and
// one full-size adventure map (the largest single picture).
#include <benchmark/benchmark.h>

#include "tools/mkdata/theme/balls.h"
#include "tools/mkdata/theme/catalogue.h"
#include "tools/mkdata/theme/worldmaps.h"

namespace {

void BM_every_picture(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(theme::art_catalogue());
}
BENCHMARK(BM_every_picture)->Unit(benchmark::kMillisecond);

void BM_one_skins_balls(benchmark::State& state) {
    for (auto _ : state)
        for (int k : {1, 2, 3, 4, 5, 6, 7, 97, 98, 99})
            benchmark::DoNotOptimize(theme::ball_sprites(theme::SkinStyle::glossy, theme::BallKind(k)));
}
BENCHMARK(BM_one_skins_balls)->Unit(benchmark::kMillisecond);

void BM_full_size_map(benchmark::State& state) {
    theme::MapPlan plan;
    plan.width = 768, plan.height = 520;
    plan.nodes = {{30, 400}, {200, 300}, {400, 380}, {340, 140}, {580, 220}, {660, 60}};
    plan.links = {{0, 1}, {1, 2}, {1, 3}, {3, 4}, {2, 4}, {4, 5}};
    const int world = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(theme::world_map(world, plan));
}
BENCHMARK(BM_full_size_map)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
