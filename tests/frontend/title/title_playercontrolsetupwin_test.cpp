// The control-set list of a player: Add makes a current set of the default keys and opens its
// editor, Delete keeps the current index on a set of the list and says when none is left, a
// selected row is the current set, and OK tells the window that opened the list.
#include "engine/kjm/kjm_controlset.h"
#include "frontend/game_playerprofile.h"
#include "frontend/title_playercontrolsetupwin.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"
#include "title_fixture.h"

namespace {

// A window that opened the list, recording what it is told.
class playercontrolsetupwinopener : public gui_window {
public:
    int oncommand(gui_window* sender, int code, int) override {
        told.emplace_back(sender, code);
        return 0;
    }
    std::vector<std::pair<gui_window*, int>> told;
};

class TitlePlayerControlSetupWin : public title_test::TitleTest {
protected:
    void open(gui_window* parent = nullptr) {
        start();
        window = std::make_unique<title_playercontrolsetupwin>();
        ASSERT_EQ(window->init(), 0);
        ASSERT_EQ(window->show(&profile, parent), 0);
        rows = dynamic_cast<gui_fancylistbox*>(window->getchild("IDC_LIST"));
        ASSERT_NE(rows, nullptr);
        settle(*window);
    }
    void close() {
        if (app && desktop() && window) {
            desktop()->removechild(&window->geteditor());
            desktop()->removechild(window.get());
        }
        window.reset();
        app.reset();
        screen.reset();
        fio_globalarchive().close();
    }
    void TearDown() override {
        close();
        title_test::TitleTest::TearDown();
    }
    // Frames until the window's slide has ended.
    void settle(gui_fancywindow& w) {
        for (int i = 0; i < 200 && w.getslidecounter() != 0; ++i) frames(1);
        ASSERT_EQ(w.getslidecounter(), 0);
    }
    void press(gui_fancywindow& w, const char* button, int code = GUI_CMD_CLICK) {
        gui_window* b = w.getchild(button);
        ASSERT_NE(b, nullptr) << button;
        w.oncommand(b, code, 0);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < rows->getitemcount(); ++i) out.emplace_back(rows->getitem(i)->getcolumntext(0).c_str());
        return out;
    }
    void addsets(std::initializer_list<const char*> setnames) {
        profile.clearcontrolsets();
        for (const char* n : setnames) profile.adddefaultcontrolset()->setname(n);
    }
    bool shown(const gui_window& w) const { return w.getparent() == desktop(); }

    game_playerprofile profile;
    std::unique_ptr<title_playercontrolsetupwin> window;
    gui_fancylistbox* rows = nullptr;
};

TEST_F(TitlePlayerControlSetupWin, AddMakesACurrentSetOfTheDefaultKeysAndOpensItsEditor) {
    open();
    EXPECT_EQ(names(), std::vector<std::string>{"Keyboard controls"});
    EXPECT_EQ(gui_module::get()->getmodal(), window.get());
    picture("controlsetup.png");
    // By the mouse, as a player adds a set.
    gui_window* add = window->getchild("IDC_ADD");
    ASSERT_NE(add, nullptr);
    click(*add);
    ASSERT_EQ(profile.getcontrolsetcount(), 2);
    kjm_controlset& added = *profile.getcontrolset(1);
    EXPECT_STREQ(added.getname().c_str(), "New Control Set");
    EXPECT_EQ(added.getcount(), 7);
    EXPECT_EQ(profile.selectedcontrolset, 1);
    title_editcontrolsetwin& editor = window->geteditor();
    EXPECT_TRUE(shown(editor));
    EXPECT_EQ(editor.getcontrolset(), &added);
    EXPECT_EQ(gui_module::get()->getmodal(), &editor);
    settle(editor);
    // Cancel keeps the set and its name, whatever was typed.
    editor.getchild("IDC_TEXT")->settext("Typed");
    press(editor, "IDC_CANCEL");
    EXPECT_EQ(profile.getcontrolsetcount(), 2);
    EXPECT_STREQ(added.getname().c_str(), "New Control Set");
    EXPECT_EQ(gui_module::get()->getmodal(), window.get()) << "the list takes the modal role back";
    EXPECT_EQ(names(), (std::vector<std::string>{"Keyboard controls", "New Control Set"}));
    EXPECT_EQ(rows->getselectedindex(), 1);
    // Edit (or a double click) opens the current set; OK keeps the name typed.
    for (const char* how : {"IDC_EDIT", "IDC_LIST"}) {
        settle(editor);
        press(*window, how, std::string(how) == "IDC_LIST" ? GUI_CMD_SELECTEDAGAIN : GUI_CMD_CLICK);
        ASSERT_EQ(editor.getcontrolset(), &added) << how;
        EXPECT_STREQ(editor.getchild("IDC_TEXT")->gettext().c_str(), added.getname().c_str());
        editor.getchild("IDC_TEXT")->settext(how);
        press(editor, "IDC_OK");
        EXPECT_STREQ(added.getname().c_str(), how);
        EXPECT_EQ(names().back(), how);
    }
}

TEST_F(TitlePlayerControlSetupWin, DeleteKeepsTheCurrentSetOnASetOfTheList) {
    struct Case {
        std::vector<const char*> sets;
        int current, deleted;
        std::vector<std::string> left;
        int nowcurrent; // -1: no set, nothing selected
    };
    const Case cases[] = {
        {{"a", "b", "c"}, 2, 2, {"a", "b"}, 0}, // the current one goes: set 0
        {{"a", "b", "c"}, 2, 0, {"b", "c"}, 1}, // one below it goes: still "c"
        {{"a", "b", "c"}, 0, 1, {"a", "c"}, 0},
        {{"a"}, 0, 0, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        profile.clearcontrolsets();
        for (const char* n : c.sets) profile.adddefaultcontrolset()->setname(n);
        profile.selectedcontrolset = c.current;
        open();
        EXPECT_EQ(rows->getselectedindex(), c.current);
        rows->selectitem(c.deleted);
        // Only the last set's going is said, over the list that can add one.
        const std::string said = told([&] { press(*window, "IDC_DEL"); });
        EXPECT_EQ(said, c.left.empty() ? "New Player has no control set left: in a game no key would move the "
                                         "pieces. Add makes a new set."
                                       : "");
        EXPECT_EQ(names(), c.left);
        EXPECT_EQ(rows->getselectedindex(), c.nowcurrent);
        // Edit opens the current set, or nothing without a set.
        press(*window, "IDC_EDIT");
        EXPECT_EQ(shown(window->geteditor()), c.nowcurrent >= 0);
        if (c.nowcurrent >= 0) {
            EXPECT_EQ(profile.selectedcontrolset, c.nowcurrent);
            EXPECT_EQ(window->geteditor().getcontrolset(), profile.getcontrolset(c.nowcurrent));
        }
        close();
    }
}

TEST_F(TitlePlayerControlSetupWin, ASelectedRowIsTheCurrentSetAndOkTellsTheOpener) {
    addsets({"a", "b", "c"});
    playercontrolsetupwinopener parent;
    open(&parent);
    rows->selectitem(2);
    window->oncommand(rows, GUI_CMD_SELCHANGED, 0);
    press(*window, "IDC_OK");
    EXPECT_EQ(profile.selectedcontrolset, 2);
    ASSERT_EQ(parent.told.size(), 1u);
    EXPECT_EQ(parent.told[0], std::make_pair(static_cast<gui_window*>(window.get()), int(GUI_CMD_CHILDFINISHED)));
    settle(*window);
    EXPECT_FALSE(shown(*window));
    // Opened without a parent (as the player setup window does), OK leaves no window modal.
    window->show(&profile, nullptr);
    settle(*window);
    press(*window, "IDC_OK");
    settle(*window);
    EXPECT_EQ(parent.told.size(), 1u);
    EXPECT_EQ(gui_module::get()->getmodal(), nullptr);
}

} // namespace
