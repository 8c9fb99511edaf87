#pragma once
// The game's windows on the headless display, inside the window system as the application runs
// it: a desktop, the mouse, and frames of a fake clock, with teams whose skins are made in code.
#include <memory>
#include <string>
#include <vector>
#include "engine/cns/cns_console.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/tim/tim_manager.h"
#include "game/game_gridwindow.h"
#include "game/game_nextpiecewindow.h"
#include "game/game_powerupwindow.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"
#include "platform/core/clock.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "tests/game/teams/team_fixture.h"

namespace windows_test {

using namespace team_test;

constexpr int framems = 50;

class WindowsTest : public TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        plat::input().reset(plat::Backend::headless);
        clockscope = std::make_unique<plat::ScopedClock>(clock);
        timer = std::make_unique<tim_manager>(nullptr, 1000.0f / 70);
        input = std::make_unique<kjm_manager>(display.get(), nullptr, nullptr);
        console = std::make_unique<cns_console>(spr.get(), input.get());
        uti_setloghook(&DrawTest::capture); // the console took the log
        gui = std::make_unique<gui_manager>(display.get(), spr.get(), input.get(), snd.get(), console.get());
        gui->setdesktop(std::make_unique<gui_window_desktop>());
        game_getengine().timer = timer.get();
        game_getengine().kjm = input.get();
        game_getengine().gui = gui.get();
        list.sethooks(&hooks);
    }
    void TearDown() override {
        gridwindows.clear();
        list.clear();
        shopwindows.clear();
        gui.reset();
        console.reset();
        input.reset();
        timer.reset();
        clockscope.reset();
        plat::input().reset(plat::Backend::headless);
        TeamTest::TearDown();
    }

    // A grid of the team shown in a grid window on the desktop, with `players` players whose
    // next pieces have windows.
    game_grid& addshowngrid(game_team& team, int players = 1, int columns = 6, int rows = 8) {
        game_grid* g = team.addgrid();
        g->rules.width = columns;
        g->rules.height = rows;
        g->rules.fillpercent = 0;
        auto w = std::make_unique<game_gridwindow>(*g, display.get(), spr.get());
        w->init();
        gridwindows.push_back(std::move(w));
        auto shop = std::make_unique<game_powerupwindow>(g);
        shop->init();
        g->setshop(shop.get());
        shopwindows.push_back(std::move(shop));
        for (int i = 0; i < players; ++i) {
            auto* p = static_cast<game_player*>(g->addplayer(std::make_unique<game_player>()));
            p->attach(g);
            p->name = ("P" + std::to_string(i)).c_str();
            auto next = std::make_unique<game_nextpiecewindow>();
            next->init();
            p->setnextpiecewindow(std::move(next));
        }
        return *g;
    }
    // The team's skin applied, its grid and powerup windows on the desktop (the skin takes
    // them off).
    int apply(game_team& t) {
        const int rc = t.applyskintogrids();
        for (size_t i = 0; i < gridwindows.size(); ++i)
            if (gridwindows[i]->getgrid().team == &t) {
                gui->getdesktop()->addchild(gridwindows[i].get());
                gui->getdesktop()->addchild(shopwindows[i].get());
            }
        return rc;
    }
    game_powerupwindow& shopwindow(int i = 0) { return *shopwindows.at(size_t(i)); }
    game_gridwindow& window(int i = 0) { return *gridwindows.at(size_t(i)); }
    static game_nextpiecewindow& nextwindow(game_grid& g, int i = 0) {
        return *static_cast<game_nextpiecewindow*>(g.players.at(size_t(i))->getnextpieceview());
    }
    static game_player& player(game_grid& g, int i = 0) {
        return *static_cast<game_player*>(g.players.at(size_t(i)).get());
    }

    // A team of one skin (balls of 16 pixels) with the shape's grids of players.
    game_team& team(const std::string& name = "Team", const std::string& skinname = "s") {
        game_team* t = list.addteam();
        t->name = name.c_str();
        const std::string file = skinname + ".skn";
        if (!std::filesystem::exists(file)) {
            skinbuilder skin;
            fullskin(skin, skinname);
            EXPECT_TRUE(skin.save(file));
        }
        EXPECT_EQ(t->loadskin(file.c_str()), 0);
        return *t;
    }

    // One frame of the main loop: the clock moves on, the devices are read, the window system
    // routes and draws, the display flips.
    void frame(int n = 1, int ms = framems) {
        for (int i = 0; i < n; ++i) {
            clock.advance(uint32_t(ms));
            timer->tick();
            input->refreshkeys();
            input->refreshmouse();
            gui->process(1);
            gui->render(0, 0);
            display->flip();
        }
    }
    static plat::HeadlessInput& src() { return *plat::input().headless(); }
    void mouse(int x, int y) { src().set_cursor(x, y); }
    void button(bool down) { src().set_mouse_button(0, down); }

    plat::FakeClock clock{1000};
    std::unique_ptr<plat::ScopedClock> clockscope;
    std::unique_ptr<tim_manager> timer;
    std::unique_ptr<kjm_manager> input;
    std::unique_ptr<cns_console> console;
    std::unique_ptr<gui_manager> gui;
    std::vector<std::unique_ptr<game_gridwindow>> gridwindows;
    std::vector<std::unique_ptr<game_powerupwindow>> shopwindows;
};

// Where a window lies on the screen, its parents' client origins added.
inline uti_rect onscreen(const gui_window& w) {
    uti_rect r = w.getrect();
    for (const gui_window* p = w.getparent(); p; p = p->getparent()) {
        const uti_point o = p->getclientoffset();
        const int dx = p->getrect().left + o.x, dy = p->getrect().top + o.y;
        r = uti_rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    }
    return r;
}

} // namespace windows_test
