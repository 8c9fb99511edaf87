// The key-binding dialog over the window system, with the headless keyboard, mouse and three
// joysticks: what each input binds and how it is named, Escape, several inputs at once, the
// mouse left unbound, the slide-in, and the window file read once.
#include <functional>
#include <string>
#include <vector>

#include "engine/kjm/kjm_control.h"
#include "engine/kjm/kjm_controlset.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_window_labeltext.h"
#include "gui/kjm_bindkeydlg.h"
#include "gui_fixture.h"
#include "gui_pack.h"

namespace {

// The full travel of a joystick axis; 0 is the centre that release() goes back to.
constexpr int axismin = -32768, axismax = 32767;
// The same numbers are used to press a key and to check the binding, since a key's binding holds
// its code unchanged.
constexpr int keya = 30, keys = 31, keyenter = 28, keyescape = 1, keynumpad7 = 71, keyleftarrow = 203;

// The window that opened the dialog: it keeps what it is told.
class editor : public gui_window {
public:
    struct told {
        gui_window* sender;
        int code;
    };
    // Keeps every command in order, so a test can see both who sent it and whether it came more
    // than once. The sender is only compared, never followed.
    int oncommand(gui_window* sender, int code, int) override {
        calls.push_back({sender, code});
        return 0;
    }
    std::vector<told> calls;
};

} // namespace

// Each test shows the dialog with open(), sets the state of the headless devices through src(),
// and runs one step() for the dialog to see it. The result is read from the binding, and
// closedonce() checks how the dialog ended.
class KjmBindKeyDlg : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        // Joysticks are found when the input manager starts: attach them, then start it again.
        for (int i = 0; i < 3; ++i) src().attach_joystick("Stick " + std::to_string(i), "Pad");
        input->uninit();
        ASSERT_EQ(input->kjm_init(nullptr, nullptr), 0);
        // The cases below address joysticks 0 to 2, so nothing can go on with fewer.
        ASSERT_EQ(input->getjoystickcount(), 3);
        // The pack has to exist before the dialog is first shown, because that is when its window
        // file is read.
        writetitle("Press a key");
        parent = std::make_unique<editor>();
        parent->setrect(uti_rect(0, 0, 100, 100));
        desktop().addchild(parent.get());
        dialog = std::make_unique<kjm_bindkeydlg>();
    }
    void TearDown() override {
        // The dialog goes first, then its parent, and both before the base fixture: show() gave
        // the dialog plain pointers to the manager, the input and the parent.
        dialog.reset();
        parent.reset();
        GuiManagerTest::TearDown();
    }

    // "title.brx" with the pack "bind.sre": a fancy window of 200 x 80 holding one label.
    void writetitle(const char* text) {
        gui_fancywindow root;
        root.setrect(uti_rect(0, 0, 200, 80));
        gui_window_labeltext label;
        label.setrect(uti_rect(10, 10, 190, 30));
        label.settext(text);
        root.addchild(&label);
        fio_archivenames names;
        mtools::ArchiveWriter title;
        title.add_archive("bind.sre", guitest::pack(root, names));
        // The label is a local declared after the root and so destroyed before it. Detaching it
        // first leaves the root no pointer to a dead child.
        root.removeallchildren();
        ASSERT_TRUE(title.save("title.brx"));
    }

    // One frame as the main loop runs it, the joysticks read too.
    void step(int n = 1) {
        // Devices are read before process(), so an input set before the call is acted on within
        // the same frame. That is why a single step() is enough to bind.
        for (int i = 0; i < n; ++i) {
            input->refreshkeys();
            input->refreshmouse();
            input->refreshjoysticks();
            gui->process(1);
            gui->render(0, 0);
            display->flip();
        }
    }
    // Passes whatever target points to at that moment, so a test can aim the dialog at another
    // binding before calling open().
    int show() { return dialog->show(gui.get(), input.get(), target, parent.get(), "title.brx", "bind.sre"); }
    // Shows the dialog and runs the frames of its slide.
    void open() {
        ASSERT_EQ(show(), 0);
        // The limit of 100 frames keeps a slide that never ends from hanging the test; the check
        // after the loop then fails instead.
        for (int i = 0; i < 100 && dialog->getslidecounter() != 0; ++i) step();
        ASSERT_EQ(dialog->getslidecounter(), 0);
        ASSERT_TRUE(shown());
    }
    // The dialog is on screen exactly while the desktop is its parent; closing it detaches it but
    // does not destroy it, so it can be shown again.
    bool shown() { return dialog->getparent() == &desktop(); }
    // Puts every device back to rest. An input left down would be taken by the next dialog as soon
    // as its slide ends.
    void release() {
        src().release_keys();
        for (int b = 0; b < 4; ++b) src().set_mouse_button(b, false);
        for (int j = 0; j < 3; ++j) {
            src().set_joystick_axes(j, 0, 0);
            for (int b = 0; b < 32; ++b) src().set_joystick_button(j, b, false);
        }
    }
    // The editor was told once, by the dialog, that it closed; and the dialog is gone.
    ::testing::AssertionResult closedonce() {
        // The count is checked first, since calls[0] may only be read when there is an entry.
        if (parent->calls.size() != 1) return ::testing::AssertionFailure() << parent->calls.size() << " calls";
        if (parent->calls[0].sender != dialog.get() || parent->calls[0].code != GUI_CMD_CHILDFINISHED)
            return ::testing::AssertionFailure() << "told code " << parent->calls[0].code;
        if (shown()) return ::testing::AssertionFailure() << "the dialog is still on the desktop";
        if (gm().getmodal()) return ::testing::AssertionFailure() << "a modal window is left";
        // A closed dialog must let go of the pointer, because the binding belongs to the caller
        // and may not outlive the next change there.
        if (dialog->gettarget()) return ::testing::AssertionFailure() << "the dialog still holds the binding";
        return ::testing::AssertionSuccess();
    }
    // Sets all four fields that make up an input; the name of the action is left alone.
    static void rebind(kjm_control& c, int type, int index, int subtype, int code) {
        c.setdevicetype(type);
        c.setdeviceindex(index);
        c.setsubtype(subtype);
        c.setcode(code);
    }

    // The binding starts on the left arrow key, so tests that expect no change look for that code.
    kjm_control binding{"Move Left", KJM_KEYBOARD, 0, KJM_BUTTON, keyleftarrow};
    kjm_control* target = &binding;
    std::unique_ptr<editor> parent;
    std::unique_ptr<kjm_bindkeydlg> dialog;
};

TEST_F(KjmBindKeyDlg, EachInputIsBoundAndNamedAsControlSetsNameItAndThenDrivesTheAction) {
    // The binding of a control set, as an editor holds it: once bound, the input still held
    // gives the action its value at the set's next refresh.
    kjm_controlset actions;
    actions.setmanager(input.get());
    ASSERT_EQ(actions.addcontrol("Move Left", KJM_KEYBOARD, 0, KJM_BUTTON, keyleftarrow), 0);
    kjm_control& action = *actions.getcontrol(0);
    target = &action;
    // What an action's value becomes: a held key or joystick button gives 0x80, a stick pushed in
    // the bound direction gives 1.
    constexpr int held = 0x80, tilted = 1;
    // The press is stored as a function because it must not happen until the dialog is open and
    // its slide is over.
    struct Case {
        const char* what;
        std::function<void()> press;
        int type, index, code;
        const char* description;
        int value;
    };
    const Case cases[] = {
        {"key A", [] { src().set_key(keya, true); }, KJM_KEYBOARD, 0, keya, "\"A\" on Keyboard", held},
        {"numeric pad 7", [] { src().set_key(keynumpad7, true); }, KJM_KEYBOARD, 0, keynumpad7,
         "\"Numeric Pad 7\" on Keyboard", held},
        {"Enter", [] { src().set_key(keyenter, true); }, KJM_KEYBOARD, 0, keyenter, "\"Enter\" on Keyboard", held},
        {"joystick 2 to the left", [] { src().set_joystick_axes(2, axismin, 0); }, KJM_JOYSTICK, 2, KJM_JOYLEFT,
         "Left on Stick 2 (Pad)", tilted},
        {"joystick 0 to the right", [] { src().set_joystick_axes(0, axismax, 0); }, KJM_JOYSTICK, 0, KJM_JOYRIGHT,
         "Right on Stick 0 (Pad)", tilted},
        {"joystick 1 up", [] { src().set_joystick_axes(1, 0, axismin); }, KJM_JOYSTICK, 1, KJM_JOYUP,
         "Up on Stick 1 (Pad)", tilted},
        {"joystick 1 down", [] { src().set_joystick_axes(1, 0, axismax); }, KJM_JOYSTICK, 1, KJM_JOYDOWN,
         "Down on Stick 1 (Pad)", tilted},
        {"joystick 0's first button", [] { src().set_joystick_button(0, 0, true); }, KJM_JOYSTICK, 0, 0,
         "Button 1 on Stick 0 (Pad)", held},
        {"joystick 2's last button", [] { src().set_joystick_button(2, 31, true); }, KJM_JOYSTICK, 2, 31,
         "Button 32 on Stick 2 (Pad)", held},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // None of the rows expects device index 5 or an unbound type and subtype, so a field the
        // dialog forgot to write would show.
        rebind(action, KJM_UNBOUND, 5, KJM_UNBOUND, 77);
        parent->calls.clear();
        open();
        c.press();
        step();
        EXPECT_EQ(action.getdevicetype(), c.type);
        EXPECT_EQ(action.getdeviceindex(), c.index);
        // A stick direction is stored as a button as well, with the direction as its code.
        // Descriptions count buttons from 1, so code 0 reads "Button 1" and code 31 "Button 32".
        EXPECT_EQ(action.getsubtype(), KJM_BUTTON);
        EXPECT_EQ(action.getcode(), c.code);
        EXPECT_STREQ(action.getdescription(input.get()).c_str(), c.description);
        EXPECT_STREQ(action.getname().c_str(), "Move Left");
        EXPECT_TRUE(closedonce());
        // Refreshed before release(), while the input is still down; that is how the new binding
        // is shown to work at once.
        EXPECT_EQ(actions.refresh(), 1);
        EXPECT_EQ(action.getvalue(), c.value);
        release();
        step(2);
        // Still one call after two more frames: a closed dialog does not report again.
        EXPECT_EQ(parent->calls.size(), 1u);
    }
}

TEST_F(KjmBindKeyDlg, EscapeClosesItAndTheBindingKeepsItsInput) {
    open();
    src().set_key(keyescape, true);
    // The key and the joystick button would each bind on their own. Pressed in the same frame as
    // Escape they must have no effect.
    src().set_key(keya, true);
    src().set_joystick_button(1, 3, true);
    step();
    EXPECT_EQ(binding.getdevicetype(), KJM_KEYBOARD);
    EXPECT_EQ(binding.getdeviceindex(), 0);
    EXPECT_EQ(binding.getsubtype(), KJM_BUTTON);
    EXPECT_EQ(binding.getcode(), keyleftarrow);
    EXPECT_TRUE(closedonce());
    // All three inputs are still held, so these frames prove that the closed dialog no longer
    // listens.
    step(3);
    EXPECT_EQ(parent->calls.size(), 1u);
    EXPECT_EQ(binding.getcode(), keyleftarrow);

    // Shown again, it binds as before.
    release();
    // Escape has to be seen as released first, or it would close the dialog again once the slide
    // is over.
    step();
    parent->calls.clear();
    open();
    src().set_key(keys, true);
    step();
    EXPECT_EQ(binding.getcode(), keys);
    EXPECT_TRUE(closedonce());
}

// Devices are tested in turn and a later hit overwrites an earlier one: keyboard first, then the
// joysticks by index. So S replaces A, joystick 1 replaces the key, and joystick 2 replaces
// joystick 0. A mouse button takes no part and leaves the key in place.
TEST_F(KjmBindKeyDlg, OfSeveralInputsTheLastOneTestedStaysAndTheEditorIsToldOnce) {
    struct Case {
        const char* what;
        std::function<void()> press;
        int type, index, code;
    };
    const Case cases[] = {
        {"A and S", [] { src().set_key(keya, true), src().set_key(keys, true); }, KJM_KEYBOARD, 0, keys},
        {"a key and a mouse button", [] { src().set_key(keya, true), src().set_mouse_button(2, true); }, KJM_KEYBOARD,
         0, keya},
        {"a key, a mouse button and a joystick button",
         [] { src().set_key(keya, true), src().set_mouse_button(0, true), src().set_joystick_button(1, 4, true); },
         KJM_JOYSTICK, 1, 4},
        {"left and a button of one joystick, then another joystick pushed down",
         [] {
             src().set_joystick_axes(0, axismin, 0), src().set_joystick_button(0, 7, true),
                 src().set_joystick_axes(2, 0, axismax);
         },
         KJM_JOYSTICK, 2, KJM_JOYDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parent->calls.clear();
        open();
        c.press();
        step();
        EXPECT_EQ(binding.getdevicetype(), c.type);
        EXPECT_EQ(binding.getdeviceindex(), c.index);
        EXPECT_EQ(binding.getcode(), c.code);
        // Several inputs were accepted in the one frame, yet the parent hears of it a single time.
        EXPECT_TRUE(closedonce());
        release();
        step(2);
    }
}

TEST_F(KjmBindKeyDlg, NothingIsTakenWhileItSlidesIn) {
    // Down already when it is shown (the dialog paints itself into its slide's picture then).
    src().set_key(keya, true);
    // Run before the dialog is shown, so that the input manager already reports the key as down
    // when the slide begins.
    step();
    ASSERT_EQ(show(), 0);
    // The dialog is modal from the moment it is shown, before its slide has finished.
    EXPECT_EQ(gm().getmodal(), dialog.get());
    EXPECT_EQ(binding.getcode(), keyleftarrow);
    int slid = 0;
    for (; dialog->getslidecounter() != 0 && slid < 100; ++slid) {
        // This includes the frame in which the counter reaches 0: even then the key is not taken,
        // only in the step after it.
        step();
        EXPECT_EQ(binding.getcode(), keyleftarrow) << "frame " << slid;
        EXPECT_TRUE(parent->calls.empty()) << "frame " << slid;
    }
    // Without a slide of several frames the checks in the loop would have proved nothing.
    EXPECT_GT(slid, 1);
    // Painted in place at last, it takes the key that is still down.
    step();
    EXPECT_EQ(binding.getcode(), keya);
    EXPECT_TRUE(closedonce());
}

TEST_F(KjmBindKeyDlg, NoMouseButtonIsBoundAndTheDialogWaitsOn) {
    open();
    // Each button gets a frame down and a frame up, so both the press and the release are offered
    // to the dialog.
    for (int b = 0; b < 4; ++b) {
        src().set_mouse_button(b, true);
        step();
        src().set_mouse_button(b, false);
        step();
    }
    EXPECT_TRUE(shown());
    EXPECT_TRUE(parent->calls.empty());
    EXPECT_EQ(binding.getdevicetype(), KJM_KEYBOARD);
    EXPECT_EQ(binding.getcode(), keyleftarrow);
    // A key still binds after the clicks.
    src().set_key(keys, true);
    step();
    EXPECT_EQ(binding.getdevicetype(), KJM_KEYBOARD);
    EXPECT_EQ(binding.getcode(), keys);
    EXPECT_TRUE(closedonce());
}

TEST_F(KjmBindKeyDlg, AJoystickInsideItsDeadZoneBindsNothing) {
    open();
    // Positive x is right and negative y is up, so the two sticks together lean in all four
    // directions, each by about a third of the travel or less.
    src().set_joystick_axes(0, 12000, -12000);
    src().set_joystick_axes(1, -9000, 9000);
    step(5);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(parent->calls.empty());
    EXPECT_EQ(binding.getcode(), keyleftarrow);
}

TEST_F(KjmBindKeyDlg, ASecondShowDoesNotReadTheWindowFileAgain) {
    open();
    ASSERT_TRUE(dialog->isloaded());
    ASSERT_EQ(dialog->getchildcount(), 1);
    EXPECT_STREQ(dialog->getchildren()[0]->gettext().c_str(), "Press a key");
    // Escape closes the dialog without binding anything, which leaves it loaded and ready for a
    // second show.
    src().set_key(keyescape, true);
    step();
    release();
    step();

    // The file on disk now holds another label text, so reading it again could not go unnoticed.
    writetitle("Another text");
    open();
    // Still a single child: showing the dialog again neither replaces its label nor adds a second
    // one.
    ASSERT_EQ(dialog->getchildcount(), 1);
    EXPECT_STREQ(dialog->getchildren()[0]->gettext().c_str(), "Press a key");
}

// Each call leaves out one of the three things the dialog cannot work without: the binding, the
// input manager and the window manager. It must refuse with -1 before it attaches itself or
// becomes modal.
TEST_F(KjmBindKeyDlg, WithoutABindingNothingIsShown) {
    EXPECT_EQ(dialog->show(gui.get(), input.get(), nullptr, parent.get(), "title.brx", "bind.sre"), -1);
    EXPECT_EQ(dialog->show(gui.get(), nullptr, &binding, parent.get(), "title.brx", "bind.sre"), -1);
    EXPECT_EQ(dialog->show(nullptr, input.get(), &binding, parent.get(), "title.brx", "bind.sre"), -1);
    EXPECT_FALSE(shown());
    EXPECT_EQ(gm().getmodal(), nullptr);
    // A few frames run to show that a refused dialog sends the parent nothing later either.
    step(3);
    EXPECT_TRUE(parent->calls.empty());
}

TEST_F(KjmBindKeyDlg, ItIsCentredAndTakesTheMouseFromTheWindowsBelow) {
    open();
    const uti_rect r = dialog->getrect();
    // 200 x 80 is the size writetitle gives the root, so on a screen 800 wide the left edge would
    // be 300. It is measured after open(), when the slide has come to rest.
    EXPECT_EQ(r.left, (screenw - 200) / 2);
    EXPECT_EQ(r.top, (screenh - 80) / 2);
    // The parent is still on the desktop but gets no input while the modal dialog is up.
    EXPECT_FALSE(gui->isinputallowed(parent.get()));
    EXPECT_TRUE(gui->isinputallowed(dialog.get()));
}
