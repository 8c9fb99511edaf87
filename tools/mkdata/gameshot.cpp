// Pictures of the game desktop as a game shows it, on the headless 800 x 600 display, written
// as PNG:
//   game_screenshot OUT.png GRIDS|adventure SKIN [SKIN ...]
// GRIDS teams of one grid and one player each (the skins taken in turn), or one player's
// adventure level, with the game's own windows built from the skins and placed by the first
// skin's layout table, boards in the middle of a game, scores paid and balls counted. The game
// folder (default: the build's) holds "system.fnt" and the skins; MT_GAME_DIR names another.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/cns/cns_console.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/tim/tim_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_random.h"
#include "engine/vga/vga_manager.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "game/game_windowset.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"
#include "platform/core/clock.h"
#include "platform/core/rtrandom.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"

namespace {

constexpr int kw = 800, kh = 600;
// Fake milliseconds per frame; the 30 frames in run() cover 480 ms.
constexpr int framems = 16;

void quiet(const char*) {}

// A board in the middle of a game: settled columns of colours with a few powerups and a piece
// on its way down.
void midgame(game_grid& g, game_player& p, int seed) {
    // Each board restarts the generator from its own number, grid 0 from 1 and grid 1 from 2, so a
    // board's draws do not depend on how many were made for the boards before it.
    plat::rt_srand(unsigned(seed) + 1);
    const int rows = g.getrows(), columns = g.getcolumns();
    for (int c = 0; c < columns; ++c) {
        // Every third column gets one cell more. If the draw is 3, column 3 is 2 + 3 + 1 = 6 high
        // and column 4 is 5. Row numbers grow downwards, so the cells are filled from rows -
        // height to the bottom row.
        const int height = 2 + uti_random(4) + (c % 3 == 0);
        for (int r = rows - height; r < rows; ++r) g.getcell(c, r)->kind = 1 + uti_random(g.rules.colours);
    }
    // Column, row counted from the bottom starting at 1, and kind. Columns are at least two high,
    // so these replace settled balls and do not float. Columns a narrow grid lacks are skipped.
    const int extras[][3] = {{1, 1, game_ballkind_bomb}, {4, 2, game_ballkind_laser}, {6, 1, game_ballkind_black}};
    for (const auto& s : extras)
        if (s[0] < columns) g.getcell(s[0], rows - s[1])->kind = s[2];
    g.state = game_gridstate_playing;
    p.state = game_playerstate_falling;
    p.currentpiece.newrandom(&p, g.rules.colours, 0);
    // Positions are in thousandths of a cell: with 6 columns x is 2000, which is column 2, and y
    // 3500 lies halfway between two rows. Position and target are set equal so that the piece has
    // no distance left to cover.
    p.currentpiece.x = p.currentpiece.targetx = (columns / 2 - 1) * 1000;
    p.currentpiece.y = p.currentpiece.targety = 3500;
    p.nextpiece.newrandom(&p, g.rules.colours, 0);
}

// Returns the exit code main passes on: 0 when the frames were drawn, 1 for a failure, 2 for a bad
// grid count.
int run(const std::string& what, const std::vector<std::string>& skins) {
    const bool adventure = what == "adventure";
    const int grids = adventure ? 1 : std::atoi(what.c_str());
    if (grids < 1 || grids > 4) {
        std::fprintf(stderr, "game_screenshot: 1 to 4 grids, or adventure\n");
        return 2;
    }
    // Installed before the managers are built. Time then moves only by clock.advance() in the
    // frame loop, so the animation does not depend on the speed of the machine.
    plat::FakeClock clock(1000);
    plat::ScopedClock scoped(clock);
    std::unique_ptr<vga_manager> vga;
    try {
        vga = std::make_unique<vga_manager>(kw, kh, 16, 0, nullptr);
    } catch (const vga_initerror& e) {
        std::fprintf(stderr, "game_screenshot: no display (%d)\n", e.code());
        return 1;
    }
    // The managers hold pointers to those declared above them. Their order here matters, since
    // they are destroyed in reverse.
    spr_manager sprites(vga.get(), nullptr, "system.fnt", 0);
    kjm_manager input(vga.get(), nullptr, nullptr);
    cns_console console(&sprites, &input);
    uti_setloghook(&quiet);
    tim_manager timer(nullptr, 1000.0f / 70);
    gui_manager gui(vga.get(), &sprites, &input, nullptr, &console);
    gui.setdesktop(std::make_unique<gui_window_desktop>());
    game_engine& engine = game_getengine();
    engine.vga = vga.get();
    engine.spr = &sprites;
    engine.kjm = &input;
    engine.gui = &gui;
    engine.timer = &timer;
    engine.gametype = adventure ? game_gametype_adventure : game_gametype_practice;
    int rc = 0;
    {
        game_teamlist list;
        game_windowset windows;
        for (int i = 0; i < grids; ++i) {
            game_team* team = list.addteam();
            team->name = ("Team " + std::to_string(i + 1)).c_str();
            game_grid* grid = team->addgrid();
            // The grid takes ownership of the player; the plain pointer serves only to finish
            // setting it up.
            auto* player = static_cast<game_player*>(grid->addplayer(std::make_unique<game_player>()));
            player->attach(grid);
            player->name = ("Player " + std::to_string(i + 1)).c_str();
        }
        // Built once all teams, grids and players are in the list, and before any skin is loaded.
        windows.build(list, vga.get(), &sprites);
        for (int i = 0; i < grids && rc == 0; ++i) {
            game_team* team = list.getteam(i);
            // Four grids with two skins use them in the order 0, 1, 0, 1. The list cannot be
            // empty, because main insists on at least one skin.
            const std::string& skin = skins[size_t(i) % skins.size()];
            if (team->loadskin(skin.c_str()) != 0 || team->applyskintogrids() != 0) {
                std::fprintf(stderr, "game_screenshot: %s does not apply\n", skin.c_str());
                rc = 1;
            }
        }
        game_team* first = list.getteam(0);
        if (rc == 0 && (first->CreateSystemWindows() != 0 || list.positionwindows(first->getskintree()) != 0)) {
            std::fprintf(stderr, "game_screenshot: the windows cannot be built\n");
            rc = 1;
        }
        if (rc == 0) {
            for (int i = 0; i < grids; ++i) {
                game_grid* grid = list.getgrid(i);
                game_player* player = list.getplayer(i);
                midgame(*grid, *player, i);
                // Scores come out as 250, 625, 1000 and 1375, so the teams can be told apart.
                player->addscore(250 + 375 * i, true);
                // Grid 0 counts 12 balls, kinds 1 to 5 twice and 6 and 7 once; grid 3 counts 6, of
                // kinds 4, 5, 6, 7, 1 and 2.
                for (int n = 0; n < 12 - 2 * i; ++n) list.countball(*grid, 1 + (n + i) % 7);
                list.countball(*grid, game_ballkind_bomb);
            }
            for (int f = 0; f < 30; ++f) {
                // The clock must advance before the tick, or the timer would see no time pass. The
                // picture is the frame of the last flip.
                clock.advance(framems);
                timer.tick();
                gui.process(0);
                gui.render(0, 0);
                vga->flip();
            }
        }
        // Failures above set rc and do not return, so this teardown runs for them too. The list is
        // cleared last because "first" points to a team in it.
        windows.clear();
        first->destroysystemwindows();
        list.clear();
    }
    // The engine outlives this function, so it is reset to drop its pointers to the local
    // managers.
    engine = game_engine();
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: game_screenshot OUT.png GRIDS|adventure SKIN [SKIN ...]\n");
        return 2;
    }
    // Resolved against the caller's directory, before the change to the game folder.
    const std::string out = std::filesystem::absolute(argv[1]).string();
    const char* env = std::getenv("MT_GAME_DIR");
    // A variable that is set but empty counts as unset, and the build's folder is used.
    const std::string dir = env && *env ? env : MT_GAME_DIR;
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (ec) {
        std::fprintf(stderr, "game_screenshot: no game folder %s\n", dir.c_str());
        return 1;
    }
    plat::video().reset(plat::Backend::headless);
    plat::input().reset(plat::Backend::headless);
    const int rc = run(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (rc != 0) return rc;
    if (!plat::video().write_frame_png(out)) {
        std::fprintf(stderr, "game_screenshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
