// Four grids of a game played at random for 10,000 frames of 16 ms: the whole model frame of
// each grid (players, matching, explosions, gravity, powerup and message-line passes, limits),
// headless. A grid whose game is over runs its game-over sequence and starts again.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "platform/core/rtrandom.h"
#include "tests/game/grid/grid_fixture.h"

namespace {

using namespace grid_test;

// Times four independent grids, each bundled in a table with its session, view and one random
// player. An iteration builds the tables with timing paused, then steps each of them once per
// frame, so the grids advance in turn and not one after another. A table whose grid stops running
// counts a game and restarts it at once, which keeps the load up for all the frames. Afterwards
// the games and pieces are summed into counters.
constexpr int framecount = 10000;
constexpr int gridcount = 4;

// The grid keeps pointers to session and view, so they are declared before it and destroyed after
// it. The player belongs to the grid; the pointer here is only for reading its piece count.
struct table {
    testsession session;
    testview view;
    game_grid grid;
    testplayer* player = nullptr;
    int games = 0;

    table() {
        session.detail = true;
        view.explosionms = 200;
        grid.setsession(&session);
        grid.setview(&view);
        grid.rules.fillpercent = 30;
        grid.rules.timelimit = 120;
        player = static_cast<testplayer*>(grid.addplayer(std::make_unique<testplayer>(&grid)));
        player->randomplay = true;
        player->fastdrop = true;
        grid.applyenvironment(false);
        grid.state = game_gridstate_playing;
    }
    void frame() {
        grid.step(16);
        if (!grid.isrunning(false)) {
            ++games;
            grid.restart();
            grid.state = game_gridstate_playing;
        }
    }
};

void BM_four_grids_random_play(benchmark::State& state) {
    // Seeded once per call, not per iteration, which is why games and pieces are reported as
    // averages over the iterations.
    plat::rt_srand(7);
    int games = 0;
    int64_t placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<table>> tables;
        for (int i = 0; i < gridcount; ++i) tables.push_back(std::make_unique<table>());
        state.ResumeTiming();
        for (int f = 0; f < framecount; ++f)
            for (auto& t : tables) t->frame();
        for (auto& t : tables) {
            games += t->games;
            placed += t->player->pieces;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    // Rate and invert together give seconds per frame: an iteration of 2 s over 10,000 frames
    // shows as 0.2 ms.
    state.counters["frame"] =
        benchmark::Counter(framecount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["grid_frame"] = benchmark::Counter(
        framecount * gridcount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["games"] = games / iterations;
    state.counters["pieces"] = static_cast<double>(placed) / iterations;
}
BENCHMARK(BM_four_grids_random_play)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
