// How long a game waits for a team's skin: reading the tree of "default.skn" (and "paper.skn"),
// and applying it to a team of one grid and player, or of four, on the headless 800 x 600 x 16
// display with the headless sound device: every ball, powerup, effect and overlay picture
// made into sprites, the sounds into sound buffers, the grids set up for a game.
//
// The skins come from the game folder the build made (MT_GAME_DIR names another); without one
// they are drawn into a temporary folder first.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/process.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/skins/skins.h"

namespace {

void quiet(const char*) {}

struct Engine {
    std::unique_ptr<vga_manager> vga;
    std::unique_ptr<spr_manager> spr;
    std::unique_ptr<snd_manager> snd;
    Engine() {
        plat::set_backend(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
        plat::HeadlessAudio::reset();
        vga = std::make_unique<vga_manager>(800, 600, 16, 0, nullptr);
        spr = std::make_unique<spr_manager>(vga.get(), nullptr, "", 0);
        snd = std::make_unique<snd_manager>(nullptr);
        game_getengine().vga = vga.get();
        game_getengine().spr = spr.get();
        game_getengine().snd = snd.get();
    }
    ~Engine() { game_getengine() = game_engine(); }
};

// The folder holding the skins: the game folder, or one they are drawn into.
void findskins() {
    const char* env = std::getenv("MT_GAME_DIR");
    const std::string dir = env && *env ? env : MT_GAME_DIR;
    std::error_code ec;
    if (std::filesystem::exists(dir + "/default.skn", ec) && std::filesystem::exists(dir + "/paper.skn", ec)) {
        std::filesystem::current_path(dir);
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-benchskins-XXXXXX";
    std::filesystem::current_path(mkdtemp(tmpl.data()));
    std::fprintf(stderr, "no skins in %s: drawing them in %s\n", dir.c_str(), std::filesystem::current_path().c_str());
    for (const ShippedSkin& s : shipped_skins()) draw_skin(s, mkaudio::VoiceSource::tones).archive.save(s.file);
}

const char* skinfile(int i) { return i == 0 ? "default.skn" : "paper.skn"; }

void BM_ReadSkinTree(benchmark::State& state) {
    for (auto _ : state) {
        game_team team;
        if (team.loadskin(skinfile(int(state.range(0)))) != 0) state.SkipWithError("the skin does not load");
        benchmark::DoNotOptimize(team.getskintree());
    }
}
BENCHMARK(BM_ReadSkinTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole load a game does: the tree, then everything applied to the team's grids.
void BM_LoadAndApplySkin(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) {
        game_teamlist list;
        game_team* team = list.addteam();
        for (int g = 0; g < state.range(1); ++g) team->addgrid()->addplayer(std::make_unique<game_player>());
        if (team->loadskin(skinfile(int(state.range(0)))) != 0 || team->applyskintogrids() != 0)
            state.SkipWithError("the skin does not apply");
        state.PauseTiming();
        list.clear(); // the pictures and sounds go back to their managers
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndApplySkin)->Args({0, 1})->Args({1, 1})->Args({0, 4})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    uti_setloghook(&quiet);
    findskins();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
