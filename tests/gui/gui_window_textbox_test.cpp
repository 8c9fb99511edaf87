// The text box: keys edit at the caret, the limit holds for any input, a press places the
// caret, painting against references worked out pixel by pixel, and typing through the window
// system with the scripted keyboard and mouse.
#include <climits>
#include <functional>
#include <string>

#include "gui/gui_createwindow.h"
#include "gui/gui_window_textbox.h"
#include "gui_lists.h"

using liststest::kback;
using liststest::Reference;
namespace key = plat::key;

class GuiWindowTextbox : public GuiTest {
protected:
    // A box in a recording parent, owning the caret at the index.
    struct scene {
        liststest::recorder parent;
        gui_window_textbox box;
        scene(GuiWindowTextbox& t, const char* text, int caret) {
            parent.setrect(uti_rect(0, 0, screenw, screenh));
            parent.addchild(&box);
            box.setrect(uti_rect(10, 20, 130, 34));
            box.settext(text);
            t.module->getcaret().owner = &box;
            t.module->getcaret().charindex = caret;
        }
    };
    void shift(bool down) {
        src().set_key(key::left_shift, down);
        input->refreshkeys();
    }
    void paint(gui_window& w) {
        clear(kback);
        w.setdirty(gui_repaintframes);
        w.drawtree(0, 0, 1);
    }
    void expectscreen(const Reference& ref, const std::string& what) {
        int wrong = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x)
                if (px(x, y) != raw(ref.at(x, y)) && wrong++ == 0)
                    ADD_FAILURE() << what << ": first difference at " << x << "," << y;
        EXPECT_EQ(wrong, 0) << what;
    }
};

TEST_F(GuiWindowTextbox, KeysEditAtTheCaretAndEachTellsTheParent) {
    const struct {
        const char* text;
        int caret;
        int code;
        bool shifted;
        const char* after;
        int caretafter;
    } cases[] = {
        {"abc", 1, key::z, false, "azbc", 2},
        {"abc", 1, key::z, true, "aZbc", 2},
        {"abc", 3, key::d1, true, "abc!", 4},
        {"abc", 3, key::space, false, "abc ", 4},
        {"abc", 0, key::backspace, false, "abc", 0}, // nothing before the caret
        {"abc", 2, key::backspace, false, "ac", 1},
        {"abc", 3, key::left, false, "ab", 2}, // the engine's characters: Left Arrow and Delete
        {"abc", 1, key::del, false, "bc", 0},  // are backspaces too
        {"abc", 2, key::enter, false, "abc", 2},
        {"abc", 2, key::pad_enter, false, "abc", 2},
        {"abc", 2, key::escape, false, "abc", 2},
        {"abc", 2, key::tab, false, "abc", 2}, // a control character is not text
        {"abc", 2, key::f1, false, "abc", 2},
        {"", 0, key::a, false, "a", 1},
        // The owner changed the contents under the caret: typing lands at the end.
        {"abc", 40, key::a, false, "abca", 4},
        {"abc", 40, key::backspace, false, "ab", 2},
        {"abc", -5, key::a, false, "aabc", 1},
        // Codes that are no key at all.
        {"abc", 2, -1, false, "abc", 2},
        {"abc", 2, 256, false, "abc", 2},
        {"abc", 2, INT_MIN, false, "abc", 2},
        {"abc", 2, INT_MAX, false, "abc", 2},
    };
    for (const auto& c : cases) {
        scene s(*this, c.text, c.caret);
        shift(c.shifted);
        s.box.keypress(c.code);
        const std::string what = std::string(c.text) + " + key " + std::to_string(c.code);
        EXPECT_EQ(std::string(s.box.gettext().c_str()), c.after) << what;
        EXPECT_EQ(module->getcaret().charindex, c.caretafter) << what;
        ASSERT_EQ(s.parent.commands.size(), 1u) << what;
        EXPECT_EQ(s.parent.commands[0], std::make_pair(static_cast<gui_window*>(&s.box), int(GUI_CMD_TEXTCHANGED)));
    }
    shift(false);
}

TEST_F(GuiWindowTextbox, TypingNeverMakesTheContentsLongerThanTheLimit) {
    scene s(*this, "", 0);
    EXPECT_EQ(s.box.getlimit(), gui_window_textbox::defaultlimit);
    // A long paste, key after key: the contents stop at the limit, every key still reported.
    for (int i = 0; i < 1000; ++i) s.box.keypress(key::a + i % 9);
    EXPECT_EQ(s.box.gettext().getlength(), gui_window_textbox::defaultlimit);
    EXPECT_EQ(s.parent.commands.size(), 1000u);
    EXPECT_EQ(module->getcaret().charindex, gui_window_textbox::defaultlimit);

    const struct {
        const char* text;
        int limit;
        const char* keys;
        const char* after;
    } cases[] = {
        {"abcd", 5, "xyz", "abcdx"},
        {"abcd", 5, "\bxyz", "abcxy"},    // room made by a backspace is used again
        {"abcdefgh", 5, "x", "abcdefgh"}, // longer already (set by code): nothing is added
        {"abcdefgh", 5, "\b\b", "abcdef"},
        {"zo\xc3\xab", 4, "x", "zo\xc3\xab"}, // the limit counts bytes
        {"", 0, "x", ""},
        {"", -3, "x", ""},
    };
    for (const auto& c : cases) {
        scene t(*this, c.text, int(std::string(c.text).size()));
        t.box.setlimit(c.limit);
        for (const char* k = c.keys; *k; ++k) t.box.keypress(*k == '\b' ? key::backspace : liststest::keyfor(*k).first);
        EXPECT_EQ(std::string(t.box.gettext().c_str()), c.after) << c.text << " limit " << c.limit;
        EXPECT_LE(t.box.gettext().getlength(), std::max<int>(c.limit, int(std::string(c.text).size())));
    }
}

TEST_F(GuiWindowTextbox, APressPutsTheCaretAtTheCharacterUnderThePointer) {
    // Glyphs 6 wide and blanks 4: "ab cd" reaches 6, 12, 16, 22, 28.
    const struct {
        int x, index;
    } points[] = {{-5, 0}, {0, 0}, {6, 0}, {7, 1}, {12, 1}, {13, 2}, {16, 2}, {17, 3}, {28, 4}, {29, 5}, {500, 5}};
    for (const auto& p : points) {
        scene s(*this, "ab cd", 0);
        module->getcaret().owner = nullptr;
        s.box.lbuttondown(p.x, 5);
        EXPECT_EQ(module->getcaret().owner, &s.box);
        EXPECT_EQ(module->getcaret().charindex, p.index) << "x " << p.x;
    }
    scene empty(*this, "", 3);
    EXPECT_EQ(empty.box.charindex(40), 0);
    // A masked box measures what it shows: "a b" shown as "***" reaches 6, 12, 18.
    scene masked(*this, "a b", 0);
    EXPECT_EQ(masked.box.charindex(11), 2);
    masked.box.setmask('*');
    EXPECT_EQ(masked.box.charindex(11), 1);
    EXPECT_EQ(masked.box.charindex(13), 2);
}

TEST_F(GuiWindowTextbox, ABoxPaintsItsTextAndTheCaretWhileInFront) {
    gui_window other;
    const struct {
        const char* what;
        const char* text;
        uint8_t mask;
        int caret;    // -1: the box does not own the caret
        bool visible; // the caret's blink
        bool behind;  // another control in front of the box
        int right;    // of the box
        int caretat;  // x of the caret line, -1 none
        int from;     // the first character shown
    } cases[] = {
        {"empty", "", 0, 0, true, false, 130, 13, 0},
        {"partly filled", "Ada L", 0, 3, true, false, 130, 13 + 18, 0},
        {"caret after a blank", "Ada L", 0, 4, true, false, 130, 13 + 22, 0},
        {"masked", "a b", '*', 3, true, false, 130, 13 + 18, 0},
        {"blinked off", "Ada", 0, 3, false, false, 130, -1, 0},
        {"not the owner", "Ada", 0, -1, true, false, 130, -1, 0},
        {"behind", "Ada", 0, 3, true, true, 130, -1, 0},
        // 43 pixels hold seven characters and the caret: a longer text moves to keep it in view.
        {"longer than the box, typed to its end", "abcdefghijkl", 0, 12, true, false, 60, 13 + 42, 5},
        {"longer than the box, caret near the start", "abcdefghijkl", 0, 2, true, false, 60, 13 + 12, 0},
        {"masked and longer", "abcdefghijkl", '*', 12, true, false, 60, 13 + 42, 5},
    };
    for (const auto& c : cases) {
        scene s(*this, c.text, c.caret);
        s.box.setrect(uti_rect(10, 20, c.right, 34));
        s.box.setmask(c.mask);
        if (c.caret < 0) module->getcaret().owner = nullptr;
        module->getcaret().visible = c.visible;
        if (c.behind) s.parent.addchild(&other);
        paint(s.box);
        const gui_colorset& colours = c.behind ? s.box.getinactivecolors() : s.box.getactivecolors();
        Reference ref(screenw, screenh, kback);
        ref.filledbox(10, 20, c.right, 34, colours.get(GUI_COLOR_BODY), colours.get(GUI_COLOR_BORDER));
        const std::string shown = c.mask ? std::string(std::string(c.text).size(), char(c.mask)) : c.text;
        ref.text(13, 23, shown.substr(size_t(c.from)), c.right);
        if (c.caretat >= 0) ref.fill(c.caretat, 22, c.caretat, 32, 0xffffff);
        expectscreen(ref, c.what);
        // The caret keeps the box repainting while it can blink.
        if (c.caretat >= 0) {
            EXPECT_GT(s.box.getdirty(), 0) << c.what;
        }
        s.parent.removechild(&other);
    }
    module->getcaret().visible = 1;
    // A press in a box moved along counts from the first character in view.
    scene s(*this, "abcdefghijkl", 12);
    s.box.setrect(uti_rect(10, 20, 60, 34));
    paint(s.box);
    s.box.lbuttondown(3, 5);
    EXPECT_EQ(module->getcaret().charindex, 5);
    s.box.lbuttondown(3 + 6 * 3 + 3, 5);
    EXPECT_EQ(module->getcaret().charindex, 8);
}

TEST_F(GuiWindowTextbox, TheLoaderMakesATextBoxThatSizesToItsFont) {
    std::unique_ptr<gui_window> w = gui_createwindow(GUI_TYPE_TEXTBOX);
    auto* box = dynamic_cast<gui_window_textbox*>(w.get());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->gettypename(), "Text Box");
    EXPECT_EQ(box->getmask(), 0);
    EXPECT_FALSE(box->ismovable());
    box->setrect(uti_rect(5, 5, 105, 50));
    box->autosize();
    EXPECT_EQ(box->getwidth(), 100);
    EXPECT_EQ(box->getheight(), guitest::glyphh + 4);
    EXPECT_EQ(box->getclientoffset().x, 0);
    EXPECT_EQ(box->getclientoffset().y, 0);
}

// Two text boxes in a dialog on the desktop.
class GuiWindowTextboxTyping : public GuiListsInput {
protected:
    void SetUp() override {
        GuiListsInput::SetUp();
        dialog.setrect(uti_rect(20, 20, 300, 200));
        desktop().addchild(&dialog);
        for (gui_window_textbox* b : {&name, &team}) dialog.addchild(b);
        name.setrect(uti_rect(10, 10, 200, 24)); // on the screen 30..220 x 30..44
        team.setrect(uti_rect(10, 40, 200, 54)); // 30..220 x 60..74
        mouse(290, 230);
        frame();
    }
    void TearDown() override {
        desktop().removechild(&dialog);
        GuiListsInput::TearDown();
    }
    std::string text(const gui_window_textbox& b) { return b.gettext().c_str(); }

    liststest::recorder dialog;
    gui_window_textbox name, team;
};

TEST_F(GuiWindowTextboxTyping, KeysTypeIntoTheBoxLastPressedWithTheCaretWhereItShould) {
    click(35, 35);
    EXPECT_EQ(gm().getcaret().owner, &name);
    type("Ada Calloway!");
    EXPECT_EQ(text(name), "Ada Calloway!");
    EXPECT_EQ(gm().getcaret().charindex, 13);
    EXPECT_EQ(dialog.codes(), std::vector<int>(13, GUI_CMD_TEXTCHANGED));
    // A press between "Ada" and the blank, then edits there.
    click(30 + 3 + 17, 35);
    EXPECT_EQ(gm().getcaret().charindex, 3);
    key(key::backspace);
    type("am");
    EXPECT_EQ(text(name), "Adam Calloway!");
    EXPECT_EQ(gm().getcaret().charindex, 4);
    // The caret stands after "Adam" on the screen.
    const int x = 30 + 3 + liststest::Reference::width("Adam");
    mouse(290, 230); // the pointer off the text
    gm().getcaret().visible = 1;
    gm().getcaret().counter = 0;
    frame();
    EXPECT_TRUE(is(x, 40, 0xffffff));
    EXPECT_FALSE(is(x + 1, 40, 0xffffff));

    // The other box takes the caret and the keys.
    click(35, 65);
    EXPECT_EQ(gm().getcaret().owner, &team);
    type("Blue");
    EXPECT_EQ(text(team), "Blue");
    EXPECT_EQ(text(name), "Adam Calloway!");
}

TEST_F(GuiWindowTextboxTyping, NoKeysReachABoxBehindAModalWindow) {
    click(35, 35);
    type("ok");
    gui_window modal;
    modal.setrect(uti_rect(400, 20, 460, 80));
    desktop().addchild(&modal);
    gm().setmodal(&modal);
    type("xyz");
    EXPECT_EQ(text(name), "ok");
    gm().setmodal(nullptr);
    desktop().removechild(&modal);
    type("!");
    EXPECT_EQ(text(name), "ok!");
}

TEST_F(GuiWindowTextboxTyping, ALongPasteStopsAtTheLimit) {
    name.setlimit(12);
    click(35, 35);
    type("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(text(name), "The quick br");
    key(key::backspace);
    type("own");
    EXPECT_EQ(text(name), "The quick bo");
}

// A name changes only by what was typed into its box while the box had the caret. A key that
// went down before (where no box took it, on another screen, in the step that gave the box
// the caret, while a window stood over the box) never reaches it, however the caret came
// there; the next key typed does.
TEST_F(GuiWindowTextboxTyping, AKeyPressedBeforeTheBoxHadTheCaretNeverReachesIt) {
    // Enter's handler opens the dialog with the caret in its name box, as the game's Enter
    // opens its chat line.
    struct opener : gui_window {
        gui_module* module = nullptr;
        gui_window* dialog = nullptr;
        gui_window* box = nullptr;
        bool onok() override {
            module->setmodal(nullptr);
            getparent()->addchild(dialog);
            module->getcaret().owner = box;
            return true;
        }
    };
    struct road {
        const char* what;
        std::function<void()> before; // the stray key and how the caret comes to the box
    };
    const road roads[] = {
        {"pressed where no box takes it, then a dialog gives the box the caret",
         [this] {
             key(key::s);
             key(key::pad0);
             frame(30);
             gm().getcaret().owner = &name; // as a dialog's opening does
         }},
        {"pressed with the Enter that opens the dialog with the caret in the box",
         [this] {
             opener o;
             o.module = &gm();
             o.dialog = &dialog;
             o.box = &name;
             o.setrect(uti_rect(400, 20, 460, 80));
             desktop().removechild(&dialog);
             desktop().addchild(&o);
             gm().setmodal(&o);
             src().set_key(key::q, true); // lower than Enter: the step's new key
             src().set_key(key::enter, true);
             frame();
             src().set_key(key::q, false);
             src().set_key(key::enter, false);
             desktop().removechild(&o);
             ASSERT_EQ(desktop().getchildren().back(), &dialog);
         }},
        {"pressed while a window stood over the box that had the caret",
         [this] {
             gm().getcaret().owner = &name;
             gui_window modal;
             modal.setrect(uti_rect(400, 20, 460, 80));
             desktop().addchild(&modal);
             gm().setmodal(&modal);
             key(key::s);
             gm().setmodal(nullptr);
             desktop().removechild(&modal);
         }},
        {"pressed while a message box stood over the box, which has the caret back",
         [this] {
             gm().getcaret().owner = &name;
             onframe = [this](int n) {
                 src().set_key(key::q, n == 2);
                 if (n == 3) gui->getownmsgbox().setresult(1);
             };
             EXPECT_EQ(gui->messagebox("Not saved.", 0), 1);
             onframe = nullptr;
             src().set_key(key::q, false);
             ASSERT_EQ(gm().getcaret().owner, &name);
         }},
    };
    for (const road& r : roads) {
        SCOPED_TRACE(r.what);
        gm().getcaret().owner = nullptr;
        dialog.bringtofront(&name); // keys go to the box in front with the caret
        name.settext("Ada");
        gm().getcaret().charindex = 3;
        r.before();
        frame(30);
        EXPECT_EQ(text(name), "Ada");
        EXPECT_EQ(gm().getcaret().owner, &name);
        type("n");
        EXPECT_EQ(text(name), "Adan") << "a key pressed once the box has the caret";
    }
}
