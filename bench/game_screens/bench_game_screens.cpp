// The program's own screens on the headless display, as the application object runs them:
// a frame of a game of four grids played by the computer (the grids' model, their drawing, the
// game's windows and the page flip: the whole of one turn of the frame loop), and entering world
// select and a world's map (every sprite, window pack and world file they read).
//
// The data comes from the game folder the build made (MT_GAME_DIR names another); it is copied
// into a scratch folder that is also the program's home.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/game_advsavegame.h"
#include "frontend/game_playerprofile.h"
#include "frontend/state_game.h"
#include "frontend/state_map.h"
#include "frontend/state_worldselect.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "platform/core/clock.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t framems = 1000 / 70;

void quiet(const char*) {}

// The application on its title screen in a scratch game folder; null with the reason when the
// game data is missing.
class program {
public:
    program() {
        const char* env = std::getenv("MT_GAME_DIR");
        const std::string game = env && *env ? env : MT_GAME_DIR;
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-benchscreens-XXXXXX";
        if (!mkdtemp(tmpl.data())) return;
        dir_ = tmpl;
        std::error_code ec;
        for (const char* f : {"system.fnt", "widgets.s16", "title.brx", "paper.skn"}) {
            fs::copy_file(game + "/" + f, dir_ + "/" + f, ec);
            if (ec) {
                why_ = "no " + std::string(f) + " in " + game + ": build the game_data target";
                return;
            }
        }
        old_ = fs::current_path();
        fs::current_path(dir_);
        setenv("MARBLETIDE_DRIVE_C", dir_.c_str(), 1);
        setenv("MARBLETIDE_NET", "hub", 1);
        uti_setloghook(&quiet);
        plat::set_backend(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
        plat::input().reset(plat::Backend::headless);
        plat::set_clock(&clock_);
        store_ = std::make_unique<plat::Settings>(dir_ + "/settings");
        plat::set_settings(store_.get());
        app_ = std::make_unique<app_application>();
        app_->preinit("");
        plat::Window* w = nullptr;
        if (app_->initwindow(nullptr, 1, w) != 0 || app_->inittoolbox(w, nullptr) != apx_ok || app_->init() != 0) {
            why_ = "the application does not start";
            app_.reset();
            return;
        }
        app_->setframehook([this] { clock_.advance(framems); });
        frames(5);
    }
    ~program() {
        app_.reset();
        fio_globalarchive().close();
        plat::set_settings(nullptr);
        store_.reset();
        plat::set_clock(nullptr);
        uti_setloghook(nullptr);
        if (!old_.empty()) fs::current_path(old_);
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    app_application* app() const { return app_.get(); }
    const std::string& why() const { return why_; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->doevents();
    }

    // Four teams of one grid, each played by the computer, on the game screen past the grids'
    // start. False when the game screen did not come up.
    bool fourgrids() {
        game_teamlist& teams = app_->getteamlist();
        teams.clear();
        game_playerprofile profile;
        for (int t = 0; t < 4; ++t) {
            game_team* team = teams.addteam();
            game_grid* grid = team->addgrid();
            team->setcache(&app_->getskincache());
            if (team->loadskin("paper.skn") < 0) return false;
            grid->rules.copy(profile.rules);
            grid->attach(team);
            auto player = std::make_unique<game_player>();
            player->init(grid, "", profile.name, *profile.getselectedcontrolset());
            grid->addplayer(std::move(player));
        }
        app_->getstatemachine()->gotostate(app_->getgamestate());
        auto* game = dynamic_cast<state_game*>(app_->getgamestate());
        for (int i = 0; i < 50 && game && !game->gridsstarted(); ++i) frames(1);
        if (!game || !game->gridsstarted()) return false;
        for (game_grid* g : teams.grids()) g->setstate(game_gridstate_attract);
        return true;
    }
    // Grids whose game ended start again, still played by the computer.
    void keepplaying() {
        for (game_grid* g : app_->getteamlist().grids())
            if (g->state != game_gridstate_attract) {
                g->restart();
                g->setstate(game_gridstate_attract);
            }
    }

private:
    std::string dir_, why_;
    fs::path old_;
    plat::FakeClock clock_{1000};
    std::unique_ptr<plat::Settings> store_;
    std::unique_ptr<app_application> app_;
};

void BM_FourGridGameFrame(benchmark::State& state) {
    program p;
    if (!p.app()) return state.SkipWithError(p.why().c_str());
    if (!p.fourgrids()) return state.SkipWithError("the game screen of four grids does not start");
    p.frames(120); // past the first paints
    constexpr int framecount = 200;
    for (auto _ : state) {
        for (int f = 0; f < framecount; ++f) {
            p.frames(1);
            p.keepplaying();
        }
    }
    if (p.app()->getstatemachine()->getcurrentstate() != p.app()->getgamestate())
        state.SkipWithError("the game ended while timed");
    // That the computer plays: the pieces placed on all grids since their last start.
    int pieces = 0;
    for (game_grid* g : p.app()->getteamlist().grids()) pieces += g->piecesplaced;
    state.counters["pieces_on_grids"] = pieces;
    state.counters["frame_ms"] =
        benchmark::Counter(framecount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FourGridGameFrame)->Unit(benchmark::kMillisecond);

// Entering a screen of the adventure and leaving it again: the state's own init and uninit.
template <class Screen>
void enter(benchmark::State& state, Screen& (app_application::*screen)()) {
    program p;
    if (!p.app()) return state.SkipWithError(p.why().c_str());
    p.app()->setadventure(std::make_unique<game_advsavegame>());
    p.app()->setgametype(game_gametype_adventure);
    p.app()->getadventure()->currentworld = 0;
    p.app()->getmapstate().setworldfile("wrld0001.mcw");
    Screen& s = (p.app()->*screen)();
    for (auto _ : state) {
        s.init();
        benchmark::DoNotOptimize(s.getdesktop());
        s.uninit();
    }
}

void BM_EnterWorldSelect(benchmark::State& state) { enter(state, &app_application::getworldselect); }
BENCHMARK(BM_EnterWorldSelect)->Unit(benchmark::kMillisecond);

void BM_EnterWorldMap(benchmark::State& state) { enter(state, &app_application::getmapstate); }
BENCHMARK(BM_EnterWorldMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
