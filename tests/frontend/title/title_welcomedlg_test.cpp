// The welcome on a first start: shown when no player file exists; OK starts a new player as the
// title screen's new-player button does, Cancel only slides the dialog out.
#include <filesystem>

#include "frontend/game_playerfile.h"
#include "frontend/title_welcomedlg.h"
#include "gui/gui_module.h"
#include "gui/gui_window_button.h"
#include "gui/gui_window_desktop.h"
#include "title_fixture.h"

namespace {

// The title screen's part in this: its new-player button gives a fresh record the first free
// file name and the default skin, and the player's setup (here: straight away) saves it.
class newplayerdesktop : public gui_window_desktop {
public:
    int init() override {
        gui_window_desktop::init();
        auto button = std::make_unique<gui_window_button>();
        button->setidname(title_welcomedlg::newplayerbutton);
        button->sethidden(true);
        addchild(adopt(std::move(button)));
        return 0;
    }
    int oncommand(gui_window* sender, int code, int data) override {
        if (!sender || sender->getidname() != title_welcomedlg::newplayerbutton || code != GUI_CMD_CLICK || data != 0)
            return 0;
        game_playerfile record;
        record.clear();
        record.makenewfilename();
        record.getprofile().skinfile = "default.skn";
        saved = record.save("");
        return 0;
    }
    int saved = 1;
};

class TitleWelcomeDlg : public title_test::TitleTest {
protected:
    void open() {
        start();
        auto d = std::make_unique<newplayerdesktop>();
        d->init();
        d->setrect(uti_rect(0, 0, 800, 600));
        titledesktop = d.get();
        app->getguimanager()->setdesktop(std::move(d));
        dialog = std::make_unique<title_welcomedlg>();
        ASSERT_EQ(dialog->init(), 0);
        if (title_welcomedlg::isfirststart()) {
            ASSERT_EQ(dialog->show(), 0);
        }
        frames(30);
    }
    void TearDown() override {
        if (app && desktop()) desktop()->removechild(dialog.get());
        dialog.reset();
        title_test::TitleTest::TearDown();
    }
    std::unique_ptr<title_welcomedlg> dialog;
    newplayerdesktop* titledesktop = nullptr;
};

TEST_F(TitleWelcomeDlg, AFirstStartShowsTheWelcomeAndOkCreatesAPlayer) {
    open();
    ASSERT_EQ(dialog->getparent(), desktop()) << "no player file: the welcome is up";
    EXPECT_EQ(gui_module::get()->getmodal(), dialog.get());
    picture("welcome.png");
    gui_window* ok = dialog->getchild("IDC_OK");
    ASSERT_NE(ok, nullptr);
    click(*ok);
    EXPECT_EQ(titledesktop->saved, 0);
    game_playerfile player;
    EXPECT_EQ(player.load("P00000.PLR"), 0) << "the new player's file";
    EXPECT_STREQ(player.getprofile().skinfile.c_str(), "default.skn");
    EXPECT_FALSE(title_welcomedlg::isfirststart());
    frames(40);
    EXPECT_EQ(dialog->getparent(), nullptr) << "slid out";

    // The next start finds the player and shows no welcome.
    TearDown();
    SetUp();
    game_playerfile again;
    again.clear();
    again.makenewfilename();
    ASSERT_EQ(again.save(""), 0);
    open();
    EXPECT_EQ(dialog->getparent(), nullptr);
}

TEST_F(TitleWelcomeDlg, CancelOnlySlidesTheWelcomeOut) {
    open();
    gui_window* cancel = dialog->getchild("IDC_CANCEL");
    ASSERT_NE(cancel, nullptr);
    click(*cancel);
    frames(40);
    EXPECT_EQ(dialog->getparent(), nullptr);
    EXPECT_EQ(titledesktop->saved, 1) << "nothing was started";
    EXPECT_TRUE(title_welcomedlg::isfirststart());
    EXPECT_FALSE(std::filesystem::exists(dir + "/P00000.PLR"));
}

} // namespace
