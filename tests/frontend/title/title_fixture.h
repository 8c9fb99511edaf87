#pragma once
// The program started headless in a scratch folder with its own data, up to the screen after
// the opening titles, for the dialogs of the title screen to be put up on its desktop.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../app/app_data.h"
#include "../app/app_fixture.h"
#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "frontend/app_application.h"
#include "gui/gui_manager.h"
#include "gui/gui_window.h"
#include "gui/gui_window_desktop.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/video/video_system.h"

namespace title_test {

// Stands in for the title screen: an empty desktop for the dialogs, the window system's frame
// and the common drawing, and no other input of its own.
class standinscreen : public fsm_state {
public:
    explicit standinscreen(app_application& app) : m_app(app) {}
    void fadeout(float level) override { m_app.fadeoutstep(level); }
    void fadein(float level) override { m_app.fadeinstep(level); }
    void init() override {
        auto desktop = std::make_unique<gui_window_desktop>();
        desktop->init();
        desktop->setrect(uti_rect(0, 0, 800, 600));
        m_app.getguimanager()->setdesktop(std::move(desktop));
    }
    void uninit() override { m_app.getguimanager()->setdesktop(nullptr); }
    int process() override { return m_app.getguimanager()->process(1); }
    int render() override { return m_app.commonrender(); }

private:
    app_application& m_app;
};

class TitleTest : public app_test::AppTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(app_test::gamedata().empty()) << "the authoring tool could not make the data";
        app_test::AppTest::SetUp();
        ASSERT_TRUE(app_test::copygamedata(dir));
    }
    void TearDown() override {
        app.reset();
        screen.reset();
        fio_globalarchive().close();
        plat::input().headless()->release_keys();
        app_test::AppTest::TearDown();
    }
    // Start-up into the screen after the titles, with that command line; each frame then moves
    // the clock on by step ms.
    void start(uint32_t step = 20, const char* commandline = "") {
        app = std::make_unique<app_application>();
        if (netmaker) {
            apx_factories made = apx_factories::defaults();
            made.net = netmaker;
            app->setfactories(std::move(made));
        }
        app->setcommandline(commandline);
        app->preinit(commandline);
        plat::Window* w = nullptr;
        ASSERT_EQ(app->initwindow(nullptr, 1, w), 0);
        ASSERT_EQ(app->inittoolbox(w, nullptr), apx_ok);
        ASSERT_EQ(app->init(), 0);
        app->setframehook([this, step] { clock.advance(step); });
        frames(3);
        ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
        screen = std::make_unique<standinscreen>(*app);
        app->getstatemachine()->gotostate(screen.get());
        frames(2);
        ASSERT_EQ(app->getstatemachine()->getcurrentstate(), screen.get());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->doevents();
    }
    gui_window* desktop() const { return app->getguimanager()->getdesktop(); }
    // The middle of a window on the screen.
    static uti_point middle(const gui_window& w) {
        const uti_point local = w.tolocal(0, 0);
        return uti_point(-local.x + w.getwidth() / 2, -local.y + w.getheight() / 2);
    }
    // A left click in the middle of the window, a frame down and a frame up. The mouse moves
    // by how far the point is from where the GUI has it, so clicks can follow one another.
    void click(const gui_window& w) {
        const uti_point at = middle(w);
        const gui_manager* gui = app->getguimanager();
        plat::input().headless()->set_cursor(at.x, at.y);
        plat::input().headless()->move_mouse(at.x - gui->getmousex(), at.y - gui->getmousey());
        frames(1);
        plat::input().headless()->set_mouse_button(0, true);
        frames(1);
        plat::input().headless()->set_mouse_button(0, false);
        frames(1);
    }
    // The text of the box that f brought up, answered with Enter a few frames later (its lines
    // joined with blanks); empty when there was none.
    std::string told(const std::function<void()>& f, uint32_t step = 20) {
        std::string shown;
        int shownframes = 0;
        app->setframehook([&] {
            clock.advance(step);
            ++shownframes;
            if (shownframes == 2)
                if (gui_window* label = app->getmsgbox()->getchild("IDC_LBL_1")) shown = label->gettext().c_str();
            plat::input().headless()->set_key(plat::key::enter, shownframes == 4);
            if (shownframes > 100) app->stop(9);
        });
        f();
        app->setframehook([this, step] { clock.advance(step); });
        plat::input().headless()->set_key(plat::key::enter, false);
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        return shown;
    }
    // The last frame shown, as a PNG in the test's folder (and in MT_TEST_PICTURES when that
    // names a folder, for a person to look at).
    void picture(const std::string& name) {
        ASSERT_TRUE(plat::video().write_frame_png(dir + "/" + name));
        if (const char* keep = std::getenv("MT_TEST_PICTURES"); keep && *keep) {
            std::error_code ec;
            std::filesystem::copy_file(dir + "/" + name, std::string(keep) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }

    // Set before start: makes the program's network manager in place of its own.
    std::function<std::unique_ptr<net_manager>()> netmaker;
    std::unique_ptr<app_application> app;
    std::unique_ptr<standinscreen> screen;
};

} // namespace title_test
