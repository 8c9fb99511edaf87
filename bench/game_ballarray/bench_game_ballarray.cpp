// One frame of a grid's ball array: the search for groups with their scoring and explosions,
// then the gravity pass, on a full grid.
#include <benchmark/benchmark.h>
#include "engine/uti/uti_random.h"
#include "game/game_ballarray.h"
#include "game/game_ballhost.h"
#include "platform/core/rtrandom.h"

namespace {

class quiethost : public game_ballhost {
public:
    int calls = 0;
    bool highdetail() override { return true; }
    void playsound(int) override { ++calls; }
    void addexplosion(int, int, int, int) override { ++calls; }
    void addshrapnel(int, int, int, int, int) override { ++calls; }
    void addfloatingscore(int, int, int, int, int) override { ++calls; }
    int addscore(game_player*, int points) override { return points; }
    game_cellpowerup* createpowerup(int) override { return nullptr; }
    void poweruplinked(game_ball&, game_cellpowerup*) override {}
    void piecestuckout() override {}
    void countball(int) override {}
    void cellplaced(game_ball&) override {}
    void placefinished() override {}
};

game_player* const owner = reinterpret_cast<game_player*>(0x1000);

// A grid filled to the top with placed balls of random colours, about to be searched.
void fullgrid(game_ballarray& a, int columns, int rows) {
    a.create(columns, rows, false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) a.setrandomball(owner, c, r, 7);
    a.settleflag = 1;
}

// The frame in which a full grid is searched: every ball starts a walk, the groups found are
// scored and set off, and the gravity pass ticks every ball.
void BM_update_search(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    plat::rt_srand(1);
    quiethost host;
    game_ballarray a;
    a.sethost(&host);
    for (auto _ : state) {
        state.PauseTiming();
        fullgrid(a, columns, rows);
        state.ResumeTiming();
        a.update(16);
        benchmark::DoNotOptimize(a.chainlevel);
    }
}
BENCHMARK(BM_update_search)->Args({8, 16})->Args({32, 64})->Unit(benchmark::kMicrosecond);

// A frame of a full grid while its exploded groups burn down and the balls above them fall.
void BM_update_falling(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    plat::rt_srand(2);
    quiethost host;
    game_ballarray a;
    a.sethost(&host);
    int frame = 0;
    fullgrid(a, columns, rows);
    for (auto _ : state) {
        if (++frame == 40) { // begin again once the grid has mostly settled
            state.PauseTiming();
            fullgrid(a, columns, rows);
            frame = 0;
            state.ResumeTiming();
        }
        a.update(16);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) a.getcell(c, r)->explodeframe = 0; // the draw pass ends each animation
    }
}
BENCHMARK(BM_update_falling)->Args({8, 16})->Args({32, 64})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
