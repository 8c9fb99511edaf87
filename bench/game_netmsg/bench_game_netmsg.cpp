// The traffic of a network game: two computers over the in-process hub, two grids each (default
// rules: 10 x 15, seven colours, here with a fifth of the rows filled and a two-minute limit), one
// player a grid at a joystick the computer moves at random, played from the start to the end of
// the last game. Counters per second of game time (16 ms frames): the in-game messages and bytes
// both computers send (id and payload, as on the wire; each goes to the one other computer), per
// kind too, and the same bytes without the boards each grid sends once when it starts waiting;
// and the wall time one frame of both computers takes, receiving and applying included.
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include "game/game_netmessageid.h"
#include "game/game_rules.h"
#include "game/net/net_fixture.h"
#include "platform/core/rtrandom.h"

namespace {

using namespace net_test;

void BM_four_grid_network_game(benchmark::State& state) {
    plat::rt_srand(7);
    const game_rules defaults;
    layout l;
    l.width = defaults.width;
    l.height = defaults.height;
    l.colours = defaults.colours;
    l.fill = 20;
    l.timelimit = 120;
    long long frames = 0, messages = 0, bytes = 0, startbytes = 0;
    std::map<uint32_t, long long> byid;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<netgame>(2);
        game->checking = false;
        for (size_t owner : {0, 0, 1, 1}) game->addgrid(owner, 1, l);
        game->start();
        long long before = 0;
        for (auto& c : game->computers) before += c->sentbytes;
        state.ResumeTiming();
        if (std::string s = game->frame(); !s.empty()) return state.SkipWithError(s.c_str());
        state.PauseTiming();
        for (auto& c : game->computers) startbytes += c->sentbytes - before;
        state.ResumeTiming();
        if (std::string s = game->playtotheend(200 * 1000 / 16); !s.empty()) return state.SkipWithError(s.c_str());
        state.PauseTiming();
        frames += game->frames;
        for (auto& c : game->computers) {
            messages += c->sent;
            bytes += c->sentbytes;
            for (auto& [id, n] : c->sentbyid) byid[id] += n;
        }
        game.reset();
        state.ResumeTiming();
    }
    const double seconds = frames * 16 / 1000.0;
    state.counters["game_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["msgs_per_s"] = static_cast<double>(messages) / seconds;
    state.counters["bytes_per_s"] = static_cast<double>(bytes) / seconds;
    state.counters["play_bytes_per_s"] = static_cast<double>(bytes - startbytes) / seconds;
    const char* names[] = {"cells", "score", "state", "powerup", "piece"};
    for (int i = 0; i < 5; ++i) {
        const auto id = static_cast<uint32_t>(game_netmessageid_gridspacechanged + i);
        state.counters[std::string(names[i]) + "_per_s"] = static_cast<double>(byid[id]) / seconds;
    }
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_four_grid_network_game)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
