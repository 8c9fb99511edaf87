// The volume window: the sliders start at the stored volumes; each move is applied, saved and
// there after a restart (the music's gain only while a track plays); OK takes the window down at once.
#include "engine/snd/snd_manager.h"
#include "frontend/title_mussoundwin.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"
#include "title_fixture.h"

namespace {

class TitleMussoundWin : public title_test::TitleTest {
protected:
    void open() {
        start();
        window = std::make_unique<title_mussoundwin>(app->getconfig());
        ASSERT_EQ(window->init(), 0);
        ASSERT_EQ(window->show(), 0);
        music = dynamic_cast<gui_fancyslider*>(window->getchild("IDC_CDVOL"));
        effects = dynamic_cast<gui_fancyslider*>(window->getchild("IDC_SFXVOL"));
        ASSERT_NE(music, nullptr);
        ASSERT_NE(effects, nullptr);
    }
    void close() {
        if (app && desktop()) desktop()->removechild(window.get());
        window.reset();
        app.reset();
        screen.reset();
        fio_globalarchive().close();
    }
    void TearDown() override {
        close();
        title_test::TitleTest::TearDown();
    }
    // The slider moved to p, as a drag tells the window.
    void move(gui_fancyslider& s, int p) {
        s.setposition(p);
        window->oncommand(&s, GUI_CMD_MOVED, 0);
    }
    std::unique_ptr<title_mussoundwin> window;
    gui_fancyslider* music = nullptr;
    gui_fancyslider* effects = nullptr;
};

TEST_F(TitleMussoundWin, EachMoveOfASliderIsHeardAndKeptAfterARestart) {
    struct Case {
        int music, effects;         // where the sliders go
        int keptmusic, kepteffects; // what the next start finds
    };
    const Case cases[] = {{30, 70, 30, 70}, {0, 100, 0, 100}, {150, -5, 100, 0}};
    for (const Case& c : cases) {
        open();
        EXPECT_EQ(music->getminimum(), 0);
        EXPECT_EQ(music->getmaximum(), 100);
        EXPECT_EQ(effects->getmaximum(), 100);
        move(*music, c.music);
        move(*effects, c.effects);
        EXPECT_NEAR(app->getsndmanager()->getvolume(), c.kepteffects, 1.0) << "applied at once";
        close();
        reopensettings();
        open();
        EXPECT_EQ(app->getconfig().musicvolume, c.keptmusic);
        EXPECT_EQ(app->getconfig().sfxvolume, c.kepteffects);
        EXPECT_EQ(music->getposition(), c.keptmusic);
        EXPECT_EQ(effects->getposition(), c.kepteffects);
        frames(20);
        if (c.music == 30) picture("volume.png");
        close();
    }
}

TEST_F(TitleMussoundWin, OkTakesTheWindowDownAtOnce) {
    open();
    frames(20);
    EXPECT_EQ(gui_module::get()->getmodal(), window.get());
    gui_window* ok = window->getchild("IDC_OK");
    ASSERT_NE(ok, nullptr);
    click(*ok);
    EXPECT_EQ(window->getparent(), nullptr);
    EXPECT_EQ(window->getslidecounter(), 0) << "no slide";
    EXPECT_EQ(gui_module::get()->getmodal(), nullptr);
}

} // namespace
