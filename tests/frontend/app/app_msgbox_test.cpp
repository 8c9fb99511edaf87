// The skinned message box of the application, over the screen after the opening titles.
#include <sstream>
#include <string>
#include <vector>

#include "app_data.h"
#include "app_fixture.h"
#include "engine/cns/cns_console.h"
#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/spr/spr_font.h"
#include "frontend/app_application.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "platform/input/headless_input.h"
#include "platform/input/key_codes.h"

namespace {

class AppMsgbox : public app_test::AppTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(app_test::gamedata().empty()) << "the authoring tool could not make the data";
        app_test::AppTest::SetUp();
    }
    void TearDown() override {
        app.reset();
        fio_globalarchive().close();
        plat::input().headless()->release_keys();
        app_test::AppTest::TearDown();
    }
    // Start-up into the screen after the titles.
    void run() {
        app = std::make_unique<app_application>();
        app->preinit("");
        plat::Window* w = nullptr;
        ASSERT_EQ(app->initwindow(nullptr, 1, w), 0);
        ASSERT_EQ(app->inittoolbox(w, nullptr), apx_ok);
        ASSERT_EQ(app->init(), 0);
        for (int i = 0; i < 3; ++i) app->doevents();
        ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    }
    // Shows the text and answers it after a few frames, with Enter or a click on OK; the box's
    // result, and the label's text while it waited.
    int answer(const char* text, std::string& shown, bool click = false) {
        int frames = 0;
        app->setframehook([&] {
            ++frames;
            if (frames == 2) {
                gui_window* label = app->getmsgbox()->getchild("IDC_LBL_1");
                shown = label ? label->gettext().c_str() : "(no label)";
                // A command from anything but OK is no answer.
                app->getmsgbox()->oncommand(label, 1, 0);
            }
            if (!click) {
                plat::input().headless()->set_key(plat::key::enter, frames == 4);
            } else if (frames == 3) {
                // The middle of OK on the screen.
                gui_window* box = app->getmsgbox();
                gui_window* ok = box->getchild("IDC_OK");
                const uti_point c = box->getclientoffset();
                const int x = box->getrect().left + c.x + (ok->getrect().left + ok->getrect().right) / 2;
                const int y = box->getrect().top + c.y + (ok->getrect().top + ok->getrect().bottom) / 2;
                plat::input().headless()->set_cursor(x, y);
                plat::input().headless()->move_mouse(x, y);
            } else {
                plat::input().headless()->set_mouse_button(0, frames == 4);
            }
            if (frames > 50) app->stop(9);
        });
        const int result = app->getguimanager()->messagebox(text, 2);
        app->setframehook(nullptr);
        EXPECT_GE(frames, 4) << "it waited for the answer";
        return result;
    }

    std::unique_ptr<app_application> app;
};

TEST_F(AppMsgbox, EachMessageShowsItsOwnTextAndWaitsForItsOwnOk) {
    ASSERT_TRUE(app_test::copygamedata(dir));
    run();
    ASSERT_NE(app->getmsgbox(), nullptr);
    EXPECT_EQ(app->getguimanager()->getmsgbox(), app->getmsgbox());
    std::string shown;
    EXPECT_EQ(answer("The team needs a name.", shown), 1);
    EXPECT_EQ(shown, "The team needs a name.");
    EXPECT_EQ(app->getmsgbox()->getparent(), nullptr) << "taken down again";
    EXPECT_EQ(answer("Every grid needs a player.", shown, true), 1);
    EXPECT_EQ(shown, "Every grid needs a player.");
    // What answered the boxes did not end the screen behind them.
    for (int i = 0; i < 3; ++i) app->doevents();
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    EXPECT_FALSE(app->getconsole()->isquitrequested());
}

// Every message is shown whole: one that is wider than the label goes on as many lines as it
// needs, each within the label, broken at blanks, after the separators of a path (or inside a
// word longer than a line); a message of more lines makes the box taller, its text clear of OK.
TEST_F(AppMsgbox, ALongMessageGoesOnSeveralLinesThatAllFitTheLabel) {
    ASSERT_TRUE(app_test::copygamedata(dir));
    run();
    app_msgbox* box = app->getmsgbox();
    ASSERT_NE(box, nullptr);
    gui_window* label = box->getchild("IDC_LBL_1");
    ASSERT_NE(label, nullptr);
    spr_font* font = label->getfont();
    ASSERT_NE(font, nullptr);
    const uti_rect laidout = box->getrect();
    const std::string longword(120, 'W');
    const std::string folder = "/tmp/mt-run-a1b2c3/a-folder-with-a-rather-long-name/and-one-more-folder-below-it";
    const std::string settings = "The settings file " + folder +
                                 "/settings was damaged (line 2: damaged bytes). What "
                                 "could be read of it is used, and the file as it was is kept as " +
                                 folder + "/settings.damaged.";
    const char* const texts[] = {
        "You must have at least 2 players to start a multiplayer game.",
        "You can only setup rules for teams local to your computer.",
        "The player file could not be saved. The disk may be full, or the game folder may not be "
        "writable; the player file as it was before is kept.",
        longword.c_str(),
        settings.c_str(),
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        box->show(text, 0);
        const std::string shown = label->gettext().c_str();
        std::vector<std::string> lines;
        for (std::istringstream in(shown); !in.eof();) lines.emplace_back(), std::getline(in, lines.back());
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(font->gettextwidth(line.c_str()), label->getwidth()) << line;
            // A path goes on after its separator without a blank.
            const bool insideword = text == longword || (!joined.empty() && joined.back() == '/');
            joined += (joined.empty() || insideword ? "" : " ") + line;
        }
        EXPECT_EQ(joined, text) << "every word, in order";
        EXPECT_LE(int(lines.size()) * font->getlineheight(), label->getheight()) << shown;
        // The text ends above OK, and the box stays on the screen with its frame.
        EXPECT_LE(label->getrect().bottom, box->getchild("IDC_OK")->getrect().top);
        EXPECT_GE(box->getrect().top - box->getframeborders().top, 0);
        EXPECT_LE(box->getrect().bottom + 2 * box->getframeborders().bottom, 600);
    }
    EXPECT_GT(box->getrect().bottom - box->getrect().top, laidout.bottom - laidout.top) << "taller";
    box->show("The team needs a name.", 0);
    EXPECT_EQ(label->gettext(), "The team needs a name.") << "a short one stays one line";
    const uti_rect after = box->getrect();
    EXPECT_TRUE(after.left == laidout.left && after.top == laidout.top && after.right == laidout.right &&
                after.bottom == laidout.bottom)
        << "and the box as it is laid out";
}

TEST_F(AppMsgbox, TheBoxIsCentredWithItsFrameAndTakesTheInputWhileItWaits) {
    ASSERT_TRUE(app_test::copygamedata(dir));
    run();
    app_msgbox* box = app->getmsgbox();
    ASSERT_NE(box, nullptr);
    const gui_frameborders b = box->getframeborders();
    const uti_rect r = box->getrect();
    EXPECT_EQ(r.left - b.left, 800 - (r.right + 2 * b.right));
    EXPECT_EQ(r.top - b.top, 600 - (r.bottom + 2 * b.bottom));
    box->show("x", 0);
    EXPECT_EQ(gui_module::get()->getmodal(), box);
}

TEST_F(AppMsgbox, WithoutItsWindowFileTheWindowSystemsOwnBoxStays) {
    run();
    EXPECT_EQ(app->getmsgbox(), nullptr);
    EXPECT_EQ(app->getguimanager()->getmsgbox(), &app->getguimanager()->getownmsgbox());
    EXPECT_NE(logtext().find("\napp_msgbox::init: ~\\msgbox.sre does not load"), std::string::npos);
}

TEST_F(AppMsgbox, TheBoxGoesBeforeTheWindowSystem) {
    ASSERT_TRUE(app_test::copygamedata(dir));
    run();
    app->uninittoolbox();
    EXPECT_EQ(app->getmsgbox(), nullptr);
}

} // namespace
