#pragma once
// The real application headless at its title screen, for the results screen and the game
// summary: the title archive made by the authoring tool, player files written here.
#include <memory>
#include <string>

#include "app_data.h"
#include "app_fixture.h"
#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "frontend/app_application.h"
#include "frontend/game_playerfile.h"
#include "game/game_engine.h"
#include "game/game_gameresult.h"

namespace app_test {

class ClosureTest : public AppTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(gamedata().empty()) << "the authoring tool could not make the data";
        AppTest::SetUp();
        ASSERT_TRUE(copygamedata(dir));
        app = std::make_unique<app_application>();
        app->preinit("");
        plat::Window* w = nullptr;
        ASSERT_EQ(app->initwindow(nullptr, 1, w), 0);
        ASSERT_EQ(app->inittoolbox(w, nullptr), apx_ok);
        ASSERT_EQ(app->init(), 0);
        app->setframehook([this] { clock.advance(14); });
        frames(3);
        ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    }
    void TearDown() override {
        // The game type outlives the application object; the next test starts from practice.
        if (app) app->setgametype(game_gametype_practice);
        app.reset();
        fio_globalarchive().close();
        AppTest::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->doevents();
    }
    // A player file in the game folder with the results given (oldest first).
    static void writeplayer(const char* file, const char* name, const char* portrait,
                            std::initializer_list<const game_gameresult*> results = {}) {
        game_playerfile p;
        p.clear();
        p.profile.name = name;
        p.portraitfile = portrait;
        for (const game_gameresult* r : results) {
            p.results.push_back(std::make_unique<game_gameresult>());
            p.results.back()->copy(*r);
        }
        ASSERT_EQ(p.save(file), 0);
    }

    std::unique_ptr<app_application> app;
};

} // namespace app_test
