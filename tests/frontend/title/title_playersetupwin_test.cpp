// The player setup window over a game folder of skins: which skins are listed and selected and
// when the thumbnail loads, typing into the record, OK and Cancel, the input handed back after
// the portrait chooser, where the pictures are drawn and a save that fails.
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/spr/spr_spriteframe.h"
#include "frontend/app_dialog.h"
#include "frontend/game_playerfile.h"
#include "frontend/title_playersetupwin.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_module.h"
#include "platform/input/key_codes.h"
#include "title_fixture.h"

namespace {

// Drives the player setup window with real files on disk. SetUp writes four skins and one file
// that is no skin, then saves a player named Ada who uses bravo.skn; a test hands that record to
// show() and acts through oncommand(), as a child control would. Results are read back from the
// list rows, the record in memory, the saved file and the module's modal window. The window works
// on the caller's record through the pointer it got, so typing changes that record before OK is
// pressed.
class TitlePlayerSetupWin : public title_test::TitleTest {
protected:
    void SetUp() override {
        title_test::TitleTest::SetUp();
        // Each tuple is the file, the name stored in it and its thumbnail. charlie.skn is the skin
        // without a thumbnail and noname.skn the one that has to stay out of the list. A failed
        // ASSERT here makes the test body be skipped.
        for (const auto& [file, name, thumbnail] :
             {std::tuple{"alpha.skn", "Alpha", "alpha.s16"}, std::tuple{"bravo.skn", "Bravo", "bravo.s16"},
              std::tuple{"charlie.skn", "Charlie", ""}, std::tuple{"noname.skn", "", "noname.s16"}})
            ASSERT_TRUE(app_test::writeskin(file, name, thumbnail));
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the window looks for skins.
        std::ofstream("broken.skn") << "no archive";
        start();
        window = std::make_unique<title_playersetupwin>();
        ASSERT_EQ(window->init(), 0);
        record.clear();
        record.profile.name = "Ada";
        record.profile.skinfile = "bravo.skn";
        ASSERT_EQ(record.save("P00000.PLR"), 0);
    }
    void TearDown() override {
        // The window goes before the record it points into. Left to the destructor the order would
        // be the reverse, as members are destroyed last declared first.
        window.reset();
        record.clear();
        title_test::TitleTest::TearDown();
    }
    gui_fancylistbox* list(const char* name) const { return dynamic_cast<gui_fancylistbox*>(window->getchild(name)); }
    gui_fancylistbox* skins() const { return list("IDC_SKINS"); }
    gui_fancylistbox* personality() const { return list("IDC_PERSONALITY"); }
    gui_window* text() const { return window->getchild("IDC_TEXT"); }
    // Calls the window's handler directly, without the mouse. A failed ASSERT leaves only this
    // helper, and the test that called it goes on.
    void command(const char* child, int code = GUI_CMD_CLICK) {
        gui_window* w = window->getchild(child);
        ASSERT_NE(w, nullptr) << child;
        window->oncommand(w, code, 0);
    }
    // Types into IDC_TEXT as the text box tells it.
    void type(const char* value) {
        // The text must be in the box before the command is sent, because the command carries only
        // the sender and a code, not the new text.
        text()->settext(value);
        command("IDC_TEXT", GUI_CMD_TEXTCHANGED);
    }
    void selectrow(gui_fancylistbox* l, const char* name, int index) {
        l->selectitem(index);
        command(name, GUI_CMD_SELCHANGED);
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        // Joins the first two columns, name and file, as "Alpha|alpha.skn", so that one comparison
        // checks the rows, their texts and their order.
        for (int i = 0; i < skins()->getitemcount(); ++i)
            out.push_back(std::string(skins()->getitem(i)->getcolumntext(0).c_str()) + "|" +
                          skins()->getitem(i)->getcolumntext(1).c_str());
        return out;
    }
    std::string selectedskin() const {
        gui_listbox_item* row = skins()->getselecteditem();
        return row ? row->getcolumntext(1).c_str() : "(none)";
    }
    // Clears the target first, so a value left from an earlier read cannot pass for one in the
    // file. Gives null when the load fails.
    static game_playerfile* reread(game_playerfile& into) {
        into.clear();
        return into.load("P00000.PLR") == 0 ? &into : nullptr;
    }

    std::unique_ptr<title_playersetupwin> window;
    game_playerfile record;
};

TEST_F(TitlePlayerSetupWin, OnlyNamedSkinsAreListedAndTheProfilesExactFileIsSelected) {
    ASSERT_EQ(window->show(&record), 0);
    // The rows follow the file names, not the names shown: the unreadable broken.skn stands
    // between bravo.skn and charlie.skn. That makes it row 2, which is selected further down.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Alpha|alpha.skn", "Bravo|bravo.skn", "(cannot be read)|broken.skn",
                                                  "Charlie|charlie.skn"}));
    EXPECT_EQ(selectedskin(), "bravo.skn");
    spr_sprite* thumbnail = window->getthumbnail();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_STREQ(window->getthumbnailskin().c_str(), "bravo.skn");
    window->fill(true);
    EXPECT_EQ(window->getthumbnail(), thumbnail) << "the same skin is not loaded again";

    struct Case {
        const char* profile;
        const char* selected;
    };
    // A skin without a thumbnail, one that has gone and one named in another letter case select
    // what they may and leave the last thumbnail up.
    for (const Case c : {Case{"charlie.skn", "charlie.skn"}, Case{"gone.skn", "(none)"}, Case{"BRAVO.SKN", "(none)"}}) {
        SCOPED_TRACE(c.profile);
        record.profile.skinfile = c.profile;
        ASSERT_EQ(window->show(&record), 0);
        EXPECT_EQ(selectedskin(), c.selected);
        EXPECT_EQ(window->getthumbnail(), thumbnail);
        // The thumbnail's skin can differ from the profile's: after charlie.skn is selected, the
        // picture and its file name are still those of bravo.skn.
        EXPECT_STREQ(window->getthumbnailskin().c_str(), "bravo.skn");
    }

    // Choosing a skin in the list makes it the window's, with its thumbnail.
    selectrow(skins(), "IDC_SKINS", 0);
    EXPECT_STREQ(window->getskinfile().c_str(), "alpha.skn");
    EXPECT_STREQ(window->getthumbnailskin().c_str(), "alpha.skn");
    EXPECT_EQ(selectedskin(), "alpha.skn");
    // One that does not read says why, and the skin stays.
    frames(30);
    // selectrow() really moves the selection to row 2, so the window has to put it back on
    // alpha.skn itself, as the checks below require.
    EXPECT_EQ(told([&] { selectrow(skins(), "IDC_SKINS", 2); }),
              "The skin broken.skn could not be read (it is not a skin). The player keeps the skin alpha.skn.");
    EXPECT_STREQ(window->getskinfile().c_str(), "alpha.skn");
    EXPECT_EQ(selectedskin(), "alpha.skn");
    EXPECT_EQ(gui_module::get()->getmodal(), window.get());
    // An unreadable file gives an empty name here; the text "(cannot be read)" appears only in the
    // list.
    EXPECT_EQ(title_playersetupwin::getskinname("broken.skn").getlength(), 0);
    spr_sprite* probe = app->getsprmanager()->newsprite();
    ASSERT_NE(probe, nullptr);
    // The result tells the failures apart: -1 for a file that does not read as a skin, -2 for a
    // skin without a thumbnail, 0 when the sprite was loaded. The good skin comes last, so the
    // frame counted below is its own.
    EXPECT_EQ(title_playersetupwin::loadthumbnail("broken.skn", *probe), -1);
    EXPECT_EQ(title_playersetupwin::loadthumbnail("charlie.skn", *probe), -2);
    EXPECT_EQ(title_playersetupwin::loadthumbnail("alpha.skn", *probe), 0);
    EXPECT_EQ(probe->getframecount(), 1);
}

TEST_F(TitlePlayerSetupWin, TypingGoesIntoTheSelectedRowAndTheRecordButOnlyOkWritesTheFile) {
    ASSERT_EQ(window->show(&record), 0);
    // show() starts on the name row, which is why "Ada Lovelace" can be typed further down without
    // selecting a row first.
    EXPECT_STREQ(text()->gettext().c_str(), "Ada") << "the name is ready to edit";
    selectrow(personality(), "IDC_PERSONALITY", title_playersetupwin::ROW_TEAM);
    EXPECT_STREQ(text()->gettext().c_str(), "New Team");
    type("Reds");
    EXPECT_STREQ(personality()->getitem(title_playersetupwin::ROW_TEAM)->getcolumntext(1).c_str(), "Reds");
    EXPECT_STREQ(record.profile.teamname.c_str(), "Reds");
    EXPECT_STREQ(record.profile.name.c_str(), "Ada");
    command("IDC_CANCEL");
    game_playerfile disk;
    ASSERT_NE(reread(disk), nullptr);
    EXPECT_STREQ(disk.profile.teamname.c_str(), "New Team") << "Cancel writes nothing";

    // Typing has already put "Reds" into the record in memory, so the second round starts from the
    // file again. The team name checked at the end depends on this.
    ASSERT_EQ(record.load("P00000.PLR"), 0);
    ASSERT_EQ(window->show(&record), 0);
    type("Ada Lovelace");
    selectrow(personality(), "IDC_PERSONALITY", title_playersetupwin::ROW_COMMENT);
    type("Plays fast");
    selectrow(skins(), "IDC_SKINS", 0);
    command("IDC_OK");
    // Read back before another frame runs: OK must have written the file by the time its command
    // returns, not when the window has slid out.
    ASSERT_NE(reread(disk), nullptr);
    EXPECT_STREQ(disk.profile.name.c_str(), "Ada Lovelace");
    EXPECT_STREQ(disk.profile.teamname.c_str(), "New Team");
    EXPECT_STREQ(disk.profile.comment.c_str(), "Plays fast");
    EXPECT_STREQ(disk.profile.skinfile.c_str(), "alpha.skn");
    frames(40);
    EXPECT_FALSE(app_isdialogopen(*window)) << "slid out";
}

TEST_F(TitlePlayerSetupWin, EachWindowItOpensHandsTheInputBackWithTheRowBeingEdited) {
    ASSERT_EQ(window->show(&record), 0);
    frames(30);
    struct Case {
        const char* button;
        gui_fancywindow* opened;
        const char* closer;
    };
    for (const Case c : {Case{"IDC_CHANGEPORT", &window->getchooser(), "IDC_CANCEL"},
                         Case{"IDC_GAMERULES", &window->getgamesetup(), "IDC_CANCEL"},
                         Case{"IDC_CONTROLS", &window->getcontrolsets(), "IDC_OK"}}) {
        SCOPED_TRACE(c.button);
        // The team row is chosen because show() starts on the name row; a window that fell back to
        // its first state on return would be noticed.
        selectrow(personality(), "IDC_PERSONALITY", title_playersetupwin::ROW_TEAM);
        command(c.button);
        EXPECT_EQ(gui_module::get()->getmodal(), c.opened);
        gui_window* closer = c.opened->getchild(c.closer);
        ASSERT_NE(closer, nullptr);
        c.opened->oncommand(closer, GUI_CMD_CLICK, 0);
        frames(30);
        EXPECT_EQ(gui_module::get()->getmodal(), window.get());
        // The text box still holds the team, so the team row is the one it edits.
        EXPECT_EQ(personality()->getselectedindex(), title_playersetupwin::ROW_TEAM);
        // The button's name serves as text that differs in each round, so the team typed in the
        // round before cannot satisfy the check.
        type(c.button);
        EXPECT_STREQ(record.profile.teamname.c_str(), c.button);
        EXPECT_STREQ(record.profile.name.c_str(), "Ada");
    }
    // The rules and the control sets edited are the profile's own.
    EXPECT_EQ(window->getgamesetup().gettarget(), &record.profile.rules);
    EXPECT_EQ(window->getcontrolsets().getprofile(), &record.profile);
}

TEST_F(TitlePlayerSetupWin, TheThumbnailAndThePortraitAreStretchedInsideTheirFrames) {
    record.loadportrait(*app->getsprmanager());
    ASSERT_NE(record.getportrait(), nullptr);
    ASSERT_EQ(window->show(&record), 0);
    // Lets the slide end first, because the rectangles below are compared with the place where the
    // frames come to rest.
    frames(40);
    picture("psetup.png");
    struct Case {
        const char* frame;
        spr_sprite* sprite;
    };
    for (const Case c : {Case{"IDC_FAVSKIN", window->getthumbnail()}, Case{"IDC_PORT", record.getportrait()}}) {
        SCOPED_TRACE(c.frame);
        gui_window* frame = window->getchild(c.frame);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(c.sprite, nullptr);
        // Turns the screen's corner into the frame's own coordinates; negated, that is the frame's
        // place on the screen. A frame at 200, 150 gives -200, -150, so left is 200 and top 150.
        const uti_point origin = frame->tolocal(0, 0);
        const int left = -origin.x, top = -origin.y;
        const uti_rect r = c.sprite->getrect();
        // The picture keeps one pixel clear of the frame on each side: with left 200 and a width
        // of 64 it runs from 201 to 263.
        EXPECT_EQ(r.left, left + 1);
        EXPECT_EQ(r.top, top + 1);
        EXPECT_EQ(r.right, left + frame->getwidth() - 1);
        EXPECT_EQ(r.bottom, top + frame->getheight() - 1);
        EXPECT_EQ(c.sprite->getdrawmode(), DRAWMODE_STRETCH);
    }
}

TEST_F(TitlePlayerSetupWin, ASaveThatFailsIsToldAndTheWindowStaysOpen) {
    // The folder does not exist, so the file cannot be created and the save fails.
    record.filename = "nofolder/P00009.PLR";
    ASSERT_EQ(window->show(&record), 0);
    frames(30);
    int waited = 0;
    // OK does not return while the message box is up, so the answer has to come from the frame
    // hook. Enter is down on the fourth frame only and released on the next; after more than 50
    // frames the app is stopped, so that a box that ignores the key cannot hang the test.
    app->setframehook([&] {
        clock.advance(20);
        plat::input().headless()->set_key(plat::key::enter, ++waited == 4);
        if (waited > 50) app->stop(9);
    });
    command("IDC_OK");
    // Replaces the hook before more frames run: the old one would go on counting towards its stop,
    // and it refers to a local variable of this test.
    app->setframehook([this] { clock.advance(20); });
    EXPECT_GE(waited, 4) << "the message box waited for its answer";
    EXPECT_LT(waited, 50);
    frames(40);
    // 40 frames are enough for the window to slide out after a good save, so still being open here
    // means that it never began to close.
    EXPECT_TRUE(app_isdialogopen(*window));
    EXPECT_EQ(gui_module::get()->getmodal(), window.get());
}

} // namespace
