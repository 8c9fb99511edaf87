// The traffic of a four-grid network game over the socket transport: two processes on
// 127.0.0.1, two grids each (default rules: 10 x 15, seven colours, a fifth of the rows filled,
// a two-minute limit), one player a grid at a joystick the computer moves at random, played in
// step frame by frame (16 ms of game time each) from the start to the end of the last game.
// Counters: the in-game messages and bytes both computers send (id and payload), per second of
// game time and per second of the run's wall time; and the wall time of one frame, the round
// trip of the frame's mark included.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "game/netloop/netloop_process.h"

namespace {

long long field(const std::string& line, const std::string& name) {
    std::istringstream in(line);
    for (std::string w; in >> w;)
        if (w == name && in >> w) return std::atoll(w.c_str());
    return -1;
}

struct totals {
    long long frames = 0, messages = 0, bytes = 0, wallms = 0;
};

// One game; an error text, or empty.
std::string playone(const std::string& dir, totals& t) {
    std::random_device rd;
    std::string app;
    for (int i = 0; i < 32; ++i) app += "0123456789abcdef"[rd() % 16];
    const std::string bin = std::string(MT_BINARY_DIR) + "/bin/game_netpeer";
    const std::vector<std::string> common = {"--dir", dir, "--app", app, "--scenario", "traffic", "--nodigest"};
    std::vector<std::string> args = {bin, "host"};
    args.insert(args.end(), common.begin(), common.end());
    netloop::peerprocess host(args, dir + "/host.log");
    const std::string ready = host.waitfor("ready ", 60000);
    if (ready.empty()) return "the host did not start";
    args = {bin, "join", "--port", ready.substr(6)};
    args.insert(args.end(), common.begin(), common.end());
    netloop::peerprocess join(args, dir + "/join.log");
    for (netloop::peerprocess* p : {&host, &join}) {
        const int status = p->finish(10 * 60000);
        if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "a computer failed";
        const auto s = p->lines("summary");
        if (s.empty()) return "no summary";
        t.frames = field(s.front(), "frames");
        t.messages += field(s.front(), "sent");
        t.bytes += field(s.front(), "bytes");
        t.wallms = std::max(t.wallms, field(s.front(), "wallms"));
    }
    return "";
}

void BM_four_grid_game_over_sockets(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_netloop_XXXXXX";
    if (!::mkdtemp(dir.data())) return state.SkipWithError("no temporary folder");
    totals all;
    long long games = 0;
    for (auto _ : state) {
        totals t;
        if (std::string e = playone(dir, t); !e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        all.frames += t.frames;
        all.messages += t.messages;
        all.bytes += t.bytes;
        all.wallms += t.wallms;
        ++games;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (games == 0 || all.frames == 0 || all.wallms == 0) return;
    const double gameseconds = double(all.frames) * 16 / 1000.0;
    const double wallseconds = double(all.wallms) / 1000.0;
    state.counters["game_s"] = gameseconds / double(games);
    state.counters["msgs_per_s"] = double(all.messages) / gameseconds;
    state.counters["bytes_per_s"] = double(all.bytes) / gameseconds;
    state.counters["msgs_per_wall_s"] = double(all.messages) / wallseconds;
    state.counters["bytes_per_wall_s"] = double(all.bytes) / wallseconds;
    state.counters["frame_us"] = wallseconds * 1e6 / double(all.frames);
}
BENCHMARK(BM_four_grid_game_over_sockets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
