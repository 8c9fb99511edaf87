// The game desktop as a game shows it: teams of one grid and one player each (the skins taken in
// turn), or one player's adventure level, with the game's own windows built from the skins and
// placed by the first skin's layout table, boards in the middle of a game, scores paid and balls
// counted.
#include <memory>
#include <string>

#include "engine/cns/cns_console.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/tim/tim_manager.h"
#include "engine/vga/vga_manager.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_powerupshop.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "game/game_windowset.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"
#include "platform/core/clock.h"
#include "tools/pictures/midgame.h"
#include "tools/pictures/pictures.h"

namespace pictures {

namespace {

constexpr int framems = 16;

// A few powerups and a black ball among the settled colours.
const Extra extras[] = {{1, 1, game_ballkind_bomb}, {4, 2, game_ballkind_laser}, {6, 1, game_ballkind_black}};

// The teams play until the windows have shown a few frames of it.
int play(Stage& stage, game_teamlist& list, int grids, const Args& skins, bool options, plat::FakeClock& clock,
         tim_manager& timer, gui_manager& gui) {
    vga_manager& vga = stage.vga();
    for (int i = 0; i < grids; ++i) {
        game_team* team = list.getteam(i);
        const std::string& skin = skins[size_t(i) % skins.size()];
        if (team->loadskin(skin.c_str()) != 0 || team->applyskintogrids() != 0) {
            say("%s does not apply", skin.c_str());
            return 1;
        }
    }
    game_team* first = list.getteam(0);
    if (first->CreateSystemWindows() != 0 || list.positionwindows(first->getskintree()) != 0) {
        say("the windows cannot be built");
        return 1;
    }
    for (int i = 0; i < grids; ++i) {
        game_grid* grid = list.getgrid(i);
        game_player* player = list.getplayer(i);
        midgame(*grid, *player, i, 2, extras);
        player->addscore(250 + 375 * i, true);
        for (int n = 0; n < 12 - 2 * i; ++n) list.countball(*grid, 1 + (n + i) % 7);
        list.countball(*grid, game_ballkind_bomb);
        if (options) grid->getshop().choose(game_ballkind_bomb);
    }
    for (int f = 0; f < 30; ++f) {
        clock.advance(framems);
        timer.tick();
        gui.process(0);
        gui.render(0, 0);
        vga.flip();
    }
    return 0;
}

} // namespace

int game(Stage& stage, const Args& args) {
    const bool adventure = args[1] == "adventure";
    int grids = 1;
    if (!adventure && !number(args[1], 1, 4, grids)) {
        say("1 to 4 grids, or adventure");
        return 2;
    }
    Args skins(args.begin() + 2, args.end());
    const bool options = skins.size() > 1 && skins.back() == "options";
    if (options) skins.pop_back();
    plat::FakeClock clock(1000);
    plat::ScopedClock scoped(clock);
    vga_manager& vga = stage.vga();
    spr_manager& sprites = stage.sprites();
    kjm_manager input(&vga, nullptr, nullptr);
    cns_console console(&sprites, &input);
    quiet_log();
    tim_manager timer(nullptr, 1000.0f / 70);
    gui_manager gui(&vga, &sprites, &input, nullptr, &console);
    gui.setdesktop(std::make_unique<gui_window_desktop>());
    game_engine& engine = game_getengine();
    engine.vga = &vga;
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
            auto* player = static_cast<game_player*>(grid->addplayer(std::make_unique<game_player>()));
            player->attach(grid);
            player->name = ("Player " + std::to_string(i + 1)).c_str();
        }
        windows.build(list, &vga, &sprites);
        rc = play(stage, list, grids, skins, options, clock, timer, gui);
        windows.clear();
        list.getteam(0)->destroysystemwindows();
        list.clear();
    }
    engine = game_engine();
    return rc != 0 ? rc : stage.write(args[0]);
}

} // namespace pictures
