// The editor of one control set: each binding's action and input listed, a binding rebound
// through the key-binding dialog with the same row selected after, Escape there keeping the
// binding and the editor, and the name kept by OK only.
#include "engine/kjm/kjm_controlset.h"
#include "engine/kjm/kjm_keynames.h"
#include "frontend/game_playerprofile.h"
#include "frontend/title_editcontrolsetwin.h"
#include "game/game_engine.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"
#include "platform/input/key_codes.h"
#include "title_fixture.h"

namespace {

// Takes the place of the window that opened the editor and records each notification with its
// sender, so tests can tell a finished editor from one still open.
class opener : public gui_window {
public:
    int oncommand(gui_window* sender, int code, int) override {
        told.emplace_back(sender, code);
        return 0;
    }
    std::vector<std::pair<gui_window*, int>> told;
};

// Edits the first control set of a fresh profile through the editor and its key-binding dialog.
// SetUp starts the program, shows the editor and waits until it has slid in. Buttons are pressed
// by direct notification, but keys go through the headless input and need frames to be noticed.
// Row i of the list stands for control i of the set, which lets tests compare the two by one
// index.
class TitleEditControlSetWin : public title_test::TitleTest {
protected:
    void SetUp() override {
        title_test::TitleTest::SetUp();
        start();
        set = profile.getcontrolset(0);
        set->setname("Mine");
        editor = std::make_unique<title_editcontrolsetwin>();
        ASSERT_EQ(editor->init(), 0);
        ASSERT_EQ(editor->show(set, &parent), 0);
        // A plain pointer into the editor, usable only as long as the editor exists.
        rows = dynamic_cast<gui_fancylistbox*>(editor->getchild("IDC_LIST"));
        ASSERT_NE(rows, nullptr);
        settle(*editor);
    }
    void TearDown() override {
        if (app && desktop()) {
            // The binding dialog is reached through the editor, so both leave the desktop before
            // the editor is destroyed.
            desktop()->removechild(&editor->getbinddialog());
            desktop()->removechild(editor.get());
        }
        editor.reset();
        title_test::TitleTest::TearDown();
    }
    void settle(gui_fancywindow& w) {
        // Limited to 200 frames, so a window that never stops sliding fails the check below
        // instead of hanging the run.
        for (int i = 0; i < 200 && w.getslidecounter() != 0; ++i) frames(1);
        ASSERT_EQ(w.getslidecounter(), 0);
    }
    void press(const char* button) {
        gui_window* b = editor->getchild(button);
        ASSERT_NE(b, nullptr) << button;
        editor->oncommand(b, GUI_CMD_CLICK, 0);
    }
    // A key held while the dialog waits, then let go.
    void type(uint8_t key) {
        // Setting the key only changes the input's state; the program notices it in the frames
        // that follow, and the release needs frames of its own.
        plat::input().headless()->set_key(key, true);
        frames(3);
        plat::input().headless()->set_key(key, false);
        frames(3);
    }
    std::string row(int i, int column) const { return rows->getitem(i)->getcolumntext(column).c_str(); }
    std::string described(int binding) const {
        return set->getcontrol(binding)->getdescription(game_getengine().kjm).c_str();
    }
    // Being a child of the desktop is what counts as open, since the dialog object exists whether
    // it is shown or not.
    bool asking() const { return editor->getbinddialog().getparent() == desktop(); }

    // Declared before the editor and so destroyed after it: the editor is given pointers to this
    // profile's control set and to the opener.
    game_playerprofile profile;
    kjm_controlset* set = nullptr;
    opener parent;
    std::unique_ptr<title_editcontrolsetwin> editor;
    gui_fancylistbox* rows = nullptr;
};

TEST_F(TitleEditControlSetWin, ListsEachActionWithItsInput) {
    EXPECT_STREQ(editor->getchild("IDC_TEXT")->gettext().c_str(), "Mine");
    ASSERT_EQ(rows->getitemcount(), 7);
    const char* actions[] = {"Move Up", "Move Left", "Move Right", "Move Down", "OK/Rotate", "Cancel", "Pwrup Sel"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(row(i, 0), actions[i]);
        EXPECT_EQ(row(i, 1), described(i));
    }
    // The loop compares the list with the control's own description, so one text is also spelled
    // out in case both were wrong alike.
    EXPECT_EQ(row(1, 1), "\"Left Arrow\" on Keyboard");
    frames(5);
    picture("editcontrolset.png");
}

TEST_F(TitleEditControlSetWin, AKeyPressedInTheDialogRebindsTheSelectedRow) {
    struct Case {
        const char* how;
        int row;
        uint8_t key;
        const char* shows;
    };
    // Right Arrow is Move Right's already: the dialog takes it all the same, and both actions
    // then answer to it.
    const Case cases[] = {{"IDC_CHANGE", 1, plat::key::a, "\"A\" on Keyboard"},
                          {"double click", 3, plat::key::right, "\"Right Arrow\" on Keyboard"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        rows->selectitem(c.row);
        // Both ways into the dialog, the button and a second selection of the same row, must lead
        // to the same target control.
        if (std::string(c.how) == "IDC_CHANGE")
            press("IDC_CHANGE");
        else
            editor->oncommand(rows, GUI_CMD_SELECTEDAGAIN, 0);
        ASSERT_TRUE(asking());
        EXPECT_EQ(editor->getbinddialog().gettarget(), set->getcontrol(c.row));
        EXPECT_EQ(gui_module::get()->getmodal(), &editor->getbinddialog());
        settle(editor->getbinddialog());
        if (c.row == 1) picture("bind.png");
        type(c.key);
        EXPECT_FALSE(asking());
        const kjm_control& b = *set->getcontrol(c.row);
        EXPECT_EQ(b.getdevicetype(), KJM_KEYBOARD);
        EXPECT_EQ(b.getdeviceindex(), 0);
        EXPECT_EQ(b.getsubtype(), KJM_BUTTON);
        EXPECT_EQ(b.getcode(), c.key);
        EXPECT_EQ(row(c.row, 1), c.shows);
        EXPECT_EQ(rows->getselectedindex(), c.row) << "the same row stays selected";
        EXPECT_EQ(gui_module::get()->getmodal(), editor.get());
        EXPECT_TRUE(parent.told.empty()) << "the editor is still open";
    }
    // Row 3 has just taken Right Arrow as well; the earlier owner, row 2, is not cleared.
    EXPECT_EQ(set->getcontrol(2)->getcode(), plat::key::right) << "Move Right keeps its key";
}

TEST_F(TitleEditControlSetWin, EscapeInTheDialogKeepsTheBindingAndTheEditor) {
    rows->selectitem(1);
    press("IDC_CHANGE");
    settle(editor->getbinddialog());
    // The key stays down for frames after the dialog has closed, which is when the editor could
    // mistake it for its own Cancel.
    type(plat::key::escape);
    EXPECT_FALSE(asking());
    EXPECT_EQ(set->getcontrol(1)->getcode(), kjm_getkeybyname("Left Arrow"));
    EXPECT_EQ(editor->getparent(), desktop()) << "Escape was the dialog's, not the editor's Cancel";
    EXPECT_TRUE(parent.told.empty());
    EXPECT_EQ(gui_module::get()->getmodal(), editor.get());
}

TEST_F(TitleEditControlSetWin, ChangeWithoutASelectedRowAsksNothing) {
    // Clears whatever row the editor selected when it opened, so Change has no control to bind.
    rows->clearselection();
    press("IDC_CHANGE");
    EXPECT_FALSE(asking());
}

TEST_F(TitleEditControlSetWin, OkKeepsTheTypedNameAndCancelTheOldOneAndBothTellTheOpener) {
    // Cancel has to come first: once OK has stored "Typed", a Cancel that wrongly kept the typed
    // name would look the same as a correct one.
    for (auto [button, kept] : {std::pair{"IDC_CANCEL", "Mine"}, std::pair{"IDC_OK", "Typed"}}) {
        SCOPED_TRACE(button);
        // The list of notifications only grows, so it is emptied to let each round expect exactly
        // one.
        parent.told.clear();
        ASSERT_EQ(editor->show(set, &parent), 0);
        settle(*editor);
        editor->getchild("IDC_TEXT")->settext("Typed");
        press(button);
        EXPECT_STREQ(set->getname().c_str(), kept);
        ASSERT_EQ(parent.told.size(), 1u);
        EXPECT_EQ(parent.told[0].second, GUI_CMD_CHILDFINISHED);
        settle(*editor);
        EXPECT_NE(editor->getparent(), desktop());
    }
}

} // namespace
