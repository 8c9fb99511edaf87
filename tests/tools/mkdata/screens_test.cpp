// Screens from text layouts: the parser's checks, and a layout built, packed with the window
// system's own writer, loaded back and saved again to the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_window.h"
#include "gui/gui_window_labelicon.h"
#include "platform/video/video_system.h"
#include "support/temp_folder.h"
#include "tools/mkdata/layout.h"
#include "tools/mkdata/screens.h"
#include "tools/mkdata/theme/colorsets.h"

namespace {

// A log hook that drops each message, so that the failures some tests provoke do not fill the test
// output. SetUp installs it and TearDown puts null in its place.
void screensquiet(const char*) {}

// Control rects are relative to the window, which is 480 x 360 here. The raw string keeps \n in
// IDC_TEXT as a backslash and an n, so the parser has to turn it into a line break. IDC_TITLE
// names the file for its picture and IDC_INFO does not, which exercises both ways of naming a
// packed picture.
const char* const sample = R"(# A dialog with one of each simple control.
[window]
type = window
id = IDD_SAMPLE
rect = 160, 120, 640, 480
text = "Sample"
movable = yes

[control IDC_TITLE]
type = icon
rect = 16, 16, 208, 48
picture = heading 24 Sample
file = title.s16

[control IDC_INFO]
type = icon
rect = 16, 64, 48, 96
picture = icon warning

[control IDC_TEXT]
type = label
rect = 64, 64, 464, 80
text = First line\nsecond line
tooltip = A label

[control IDC_GROUP]
type = frame
rect = 16, 112, 464, 280
text = Group
margins = 10, 10, 10, 10

[control IDC_HIDDEN]
type = notitle
rect = 32, 136, 200, 200
hidden = yes

[control IDC_OK]
type = button
rect = 376, 296, 464, 320
text = OK
tabstop = yes
)";

// Gives each test a headless display, a workshop on it and an empty temporary folder as the
// working directory. Bare file names such as title.brx therefore land in that folder and go away
// with it.
class ScreenLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        uti_setloghook(&screensquiet);
        // The headless backend has to be in place before the vga_manager below is made.
        plat::video().reset(plat::Backend::headless);
        const char* base = std::getenv("TMPDIR");
        // mkdtemp writes the folder's real name over the six X characters, so it needs this
        // writable string and not a literal. TMPDIR counts as absent when it is unset or empty.
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mt-screens-XXXXXX";
        dir_ = mkdtemp(tmpl.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // Much smaller than the 800 x 600 of the layouts; the tests here look at rects, colours
        // and bytes and never at its pixels.
        display = std::make_unique<vga_manager>(64, 48, 32, 0, nullptr);
        shop = std::make_unique<ScreenWorkshop>(display.get(), "");
    }
    // Undoes SetUp in reverse. The workshop was given a plain pointer to the display, so it must
    // go first.
    void TearDown() override {
        shop.reset();
        display.reset();
        // Leave the folder before deleting it, or the process would be left with a working
        // directory that no longer exists.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        uti_setloghook(nullptr);
        plat::video().reset(plat::Backend::headless);
    }

    // Owns the display that shop points to. It is declared before shop, so even without TearDown
    // the members would be destroyed in the right order, shop first.
    std::unique_ptr<vga_manager> display;
    std::unique_ptr<ScreenWorkshop> shop;

private:
    std::string dir_;
    std::filesystem::path old_;
};

} // namespace

// Follows one layout through the whole chain: text to Layout, Layout to window tree, tree to
// archive, archive to disk, and back through verify, which compares with the tree and with the
// bytes first written.
TEST_F(ScreenLayouts, ALayoutBecomesAPackThatLoadsBackToTheSameTreeAndBytes) {
    Layout layout;
    std::string error;
    ASSERT_TRUE(parse_layout(sample, "sample.layout", layout, error)) << error;
    // The [window] section goes into layout.root, so just the six [control] sections are counted
    // here.
    EXPECT_EQ(layout.controls.size(), 6u);
    // Controls keep the order of the text, so index 2 is IDC_TEXT.
    EXPECT_EQ(layout.controls[2].text, "First line\nsecond line");

    // The same object is handed to build and then to pack, so a tree must be packed with the names
    // it was built with.
    fio_archivenames names;
    std::unique_ptr<gui_window> tree = shop->build(layout, names, error);
    ASSERT_NE(tree, nullptr) << error;
    mtools::ArchiveWriter pack;
    ASSERT_TRUE(shop->pack(*tree, names, pack, error)) << error;
    ASSERT_EQ(pack.count(), 3u); // RES.RC and two pictures
    EXPECT_EQ(pack.name(1), "title.s16");
    // IDC_INFO has no file key, so its picture is named after the control: the id in lower case
    // with .s16 added.
    EXPECT_EQ(pack.name(2), "idc_info.s16");
    // The packed screen becomes a single entry inside a second archive. In "title.brx|sample.sre"
    // the part before the bar is the file on disk and the part after it the entry within.
    mtools::ArchiveWriter title;
    title.add_archive("sample.sre", pack);
    ASSERT_TRUE(title.save("title.brx"));
    // Entry 0 holds the window tree itself, so its bytes are what a second save of the loaded tree
    // has to reproduce.
    EXPECT_TRUE(shop->verify("title.brx|sample.sre", *tree, pack.data(0), error)) << error;

    // A changed byte is caught.
    mtools::Bytes other = pack.data(0);
    // XOR with a non-zero value can't give the same byte back, so this copy is certain to differ,
    // and in one place.
    other[other.size() / 2] ^= 0x55;
    EXPECT_FALSE(shop->verify("title.brx|sample.sre", *tree, other, error));
}

// The sample is written for 800 x 600 and loaded under a 640 x 480 parent, so its rect 160, 120,
// 640, 480 must come back as 128, 96, 512, 384.
TEST_F(ScreenLayouts, AScreenForTheFullScreenScalesWithASmallerParent) {
    Layout layout;
    std::string error;
    ASSERT_TRUE(parse_layout(sample, "sample.layout", layout, error)) << error;
    fio_archivenames names;
    auto tree = shop->build(layout, names, error);
    mtools::ArchiveWriter pack, title;
    ASSERT_TRUE(shop->pack(*tree, names, pack, error));
    title.add_archive("sample.sre", pack);
    ASSERT_TRUE(title.save("title.brx"));

    fio_file file("title.brx|sample.sre");
    gui_window parent;
    parent.setrect(uti_rect(0, 0, 640, 480));
    gui_window loaded;
    // The window gets its parent before loadtree, so that the parent's size is there to scale
    // against while the rects are read.
    parent.addchild(&loaded);
    // loadtree returns 0 on success. The checks below would mean nothing on a tree that was not
    // loaded, hence the fatal assertion.
    ASSERT_EQ(loaded.loadtree(&file), 0);
    // 640 / 800 = 480 / 600 = 0.8, and the controls scale with their window in turn.
    EXPECT_EQ(loaded.getrect().left, 128);
    EXPECT_EQ(loaded.getrect().top, 96);
    EXPECT_EQ(loaded.getrect().right, 512);
    EXPECT_EQ(loaded.getrect().bottom, 384);
    // Fractions are cut and not rounded: 376 x 384 / 480 = 300.8 gives 300, and 464 x 384 / 480 =
    // 371.2 gives 371.
    const uti_rect ok = loaded.getchild("IDC_OK")->getrect();
    EXPECT_EQ(ok.left, 300); // 376 of 480 wide, under 384
    EXPECT_EQ(ok.right, 371);
    // The picture has to come out of the nested archive along with the tree. The cast is unchecked
    // and relies on IDC_INFO having been written as type icon.
    EXPECT_NE(static_cast<gui_window_labelicon*>(loaded.getchild("IDC_INFO"))->geticonsprite(), nullptr);
}

TEST_F(ScreenLayouts, MistakesInALayoutAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        // The full text of the error, where x is the file name given to parse_layout. The three
        // bad columns values cover a missing colon, a width of 0 and a trailing comma.
        const char* message;
    } cases[] = {
        {"type = window\n", "x:1: a key before any section"},
        {"[window]\ntype = table\n", "x:2: no window type \"table\""},
        {"[window]\ntype = window\nrect = 1, 2, 3\n", "x:3: a rect is left, top, right, bottom"},
        {"[window]\ntype = window\n", "x:1: the window has no rect"},
        {"[window]\ntype = window\nrect = 0, 0, 900, 100\n", "x:1: the window lies outside the 800 x 600 screen"},
        {"[window]\ntype = window\nrect = 0, 0, 100, 100\n[control A]\ntype = button\nrect = 50, 50, 120, 60\n",
         "x:4: A lies outside its window (100 x 100)"},
        {"[window]\ntype = window\nrect = 0, 0, 100, 100\n[control A]\ntype = label\nrect = 0, 0, 9, 9\n"
         "[control A]\n",
         "x:7: two controls named A"},
        {"[window]\ntype = window\nrect = 0, 0, 100, 100\nhidden = maybe\n", "x:4: hidden is yes or no"},
        {"[window]\ntype = window\nrect = 0, 0, 100, 100\ncolour = red\n", "x:4: no key \"colour\""},
        {"[window]\ntype = window\nrect = 0, 0, 100, 100\ncolumns = Date 96\n",
         "x:4: columns are NAME:WIDTH, separated by commas"},
        {"[window]\ntype = window\nrect = 0, 0, 100, 100\ncolumns = Date:96, Score:0\n",
         "x:4: columns are NAME:WIDTH, separated by commas"},
        {"[window]\ntype = window\nrect = 0, 0, 100, 100\ncolumns = Date:96,\n",
         "x:4: columns are NAME:WIDTH, separated by commas"},
        {"[window]\ntype = window\nrect = 0, 0, 100, 100\n[control A]\ntype = label\nrect = 0, 0, 9, 9\n"
         "columns = Date:96\n",
         "x:4: only a list box has columns"},
        {"[window]\ntype = window\nrect = 0, 0, 100, 100\n[control A]\ntype = label\nrect = 0, 0, 9, 9\n"
         "picture = icon info\n",
         "x:4: only an icon label has a picture"},
    };
    // Each case starts with a fresh Layout and error, so nothing left from one mistake can satisfy
    // the next.
    for (const Case& c : cases) {
        Layout layout;
        std::string error;
        EXPECT_FALSE(parse_layout(c.text, "x", layout, error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
    // A picture the theme does not know fails the build of the screen.
    Layout layout;
    std::string error;
    // The parser accepts this text, since it does not check icon names; they are looked up when
    // the picture is made. The parse must therefore succeed for the failure to be build's own.
    ASSERT_TRUE(parse_layout("[window]\ntype = window\nrect = 0, 0, 100, 100\n[control A]\ntype = icon\n"
                             "rect = 0, 0, 32, 32\npicture = icon smile\n",
                             "x", layout, error));
    fio_archivenames names;
    // build reports failure by a null tree and fills error, still with the line of the control's
    // header, here 4.
    EXPECT_EQ(shop->build(layout, names, error), nullptr);
    EXPECT_EQ(error, "x:4: no icon named \"smile\"");
}

// The screens of data/screens as the authoring tool makes them.
class GeneratedScreens : public ScreenLayouts {
protected:
    // Runs the mkdata program once for the whole suite, as making all the data for each test would
    // be slow. The tests share the result and must not change it.
    static void SetUpTestSuite() {
        // The folder must exist before game() is set, because the output path lies inside it.
        folder() = std::make_unique<mt_test::TempFolder>("mt-gamedata");
        ASSERT_FALSE(folder()->path().empty());
        game() = folder()->file("game");
        const std::string cmd = mt_test::private_home_env(folder()->path()) + std::string(MT_BINARY_DIR) +
                                "/bin/mkdata " + MT_SOURCE_DIR + "/data " + game();
        // std::system gives 0 when the command ran and exited with 0; the command line is printed
        // otherwise, so that it can be repeated by hand.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // Destroys the TempFolder after the suite's last test, so game() names nothing usable from
    // then on.
    static void TearDownTestSuite() { folder().reset(); }
    // Returns a reference to a local static, made at the first call, so that the suite's set-up
    // can fill it and its tear-down can empty it.
    static std::unique_ptr<mt_test::TempFolder>& folder() {
        static std::unique_ptr<mt_test::TempFolder> f;
        return f;
    }
    // The output folder without a slash at the end; callers add "/system.fnt" or "/title.brx"
    // themselves.
    static std::string& game() {
        static std::string d;
        return d;
    }
};

TEST_F(GeneratedScreens, TheMessageBoxHasTheControlsTheFrontEndLooksUp) {
    // A skinned window now: the application loads it with its style (its own suite), so its
    // layout is checked here.
    std::ifstream in(std::string(MT_SOURCE_DIR) + "/data/screens/msgbox.layout");
    ASSERT_TRUE(in.good());
    // The extra parentheses round the first iterator are needed: without them the line would
    // declare a function and not a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Layout layout;
    std::string error;
    ASSERT_TRUE(parse_layout(text, "msgbox.layout", layout, error)) << error;
    EXPECT_EQ(layout.root.type, layout_typeid("fancywindow"));
    // These point into layout.controls, which must not change while they are used. A control that
    // is not found leaves its pointer null, which the assertions below stop at.
    const LayoutWindow* label = nullptr;
    const LayoutWindow* ok = nullptr;
    for (const LayoutWindow& c : layout.controls) {
        if (c.id == "IDC_LBL_1") label = &c;
        if (c.id == "IDC_OK") ok = &c;
    }
    ASSERT_NE(label, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(label->type, layout_typeid("label"));
    EXPECT_EQ(ok->type, layout_typeid("fancybutton"));
    EXPECT_EQ(ok->text, "OK");
    EXPECT_GE(ok->bottom - ok->top, 24);
    // Centred on 800 x 600 with its frame (8 pixels left and above, 16 right and below), as
    // near as the 8-pixel grid allows.
    const LayoutWindow& r = layout.root;
    // A window is centred when its outer left and right edges add up to the width of the screen.
    // With left 200 and right 592, the outer edges are 192 and 608, which add up to 800.
    EXPECT_NEAR((r.left - 8) + (r.right + 16), 800, 8);
    EXPECT_NEAR((r.top - 8) + (r.bottom + 16), 600, 8);
    for (int v : {r.left, r.top, r.right, r.bottom}) EXPECT_EQ(v % 8, 0);
}

// Checks the layout sources directly, so no display or generated data is needed. Controls that a
// layout has beyond those in the table are not complained about.
TEST(TitleScreenLayouts, EachWindowOfTheTitleScreenHasTheControlsTheProgramLooksUp) {
    struct Control {
        const char* id;
        const char* type;
    };
    struct Case {
        const char* file;
        std::vector<Control> controls;
    };
    // Types are given by their layout names and turned into numbers with layout_typeid when
    // compared.
    const Case cases[] = {
        {"newdesktop2.layout",
         {{"IDC_LIST", "listbox"},
          {"IDC_SINGLEPLAYER", "fancybutton"},
          {"IDC_STATS", "fancybutton"},
          {"IDC_MULTIPLAYER", "fancybutton"},
          {"IDC_CONFIG", "fancybutton"},
          {"IDC_STARTQUICKGAME", "fancybutton"},
          {"IDC_NEWPLAYERFILE", "fancybutton"},
          {"IDC_EDITPLAYERFILE", "fancybutton"},
          {"IDC_DELETEPLAYERFILE", "fancybutton"},
          {"IDC_CREDITS", "fancybutton"},
          {"IDC_HIGHSCORES", "fancybutton"},
          {"IDC_EXIT", "fancybutton"}}},
        {"delplyr.layout", {{"IDC_LBL_1", "label"}, {"IDC_OK", "fancybutton"}, {"IDC_CANCEL", "fancybutton"}}},
        {"chooseport.layout", {{"IDC_ICONLIST", "iconlist"}, {"IDC_OK", "fancybutton"}, {"IDC_CANCEL", "fancybutton"}}},
        {"skinload.layout", {{"IDC_PROGBAR", "progressbar"}, {"IDC_LOADING", "label"}}},
        {"gsetup.layout",
         {{"IDC_LIST", "listbox"},
          {"IDC_XDIMS", "hslider"},
          {"IDC_LBL_XDIM", "label"},
          {"IDC_YDIMS", "hslider"},
          {"IDC_LBL_YDIM", "label"},
          {"IDC_BALLCOLORS", "hslider"},
          {"IDC_LBL_COLORS", "label"},
          {"IDC_1BALL", "hslider"},
          {"IDC_LBL_1BALL", "label"},
          {"IDC_FILLEDROWS", "hslider"},
          {"IDC_LBL_FILLEDROWS", "label"},
          {"IDC_STARTSPEED", "hslider"},
          {"IDC_LBL_SPEED", "label"},
          {"IDC_OK", "fancybutton"},
          {"IDC_CANCEL", "fancybutton"}}},
        {"controlsetup.layout",
         {{"IDC_LIST", "listbox"},
          {"IDC_ADD", "fancybutton"},
          {"IDC_EDIT", "fancybutton"},
          {"IDC_DEL", "fancybutton"},
          {"IDC_OK", "fancybutton"}}},
        {"editcontrolset.layout",
         {{"IDC_TEXT", "textbox"},
          {"IDC_LIST", "listbox"},
          {"IDC_CHANGE", "fancybutton"},
          {"IDC_OK", "fancybutton"},
          {"IDC_CANCEL", "fancybutton"}}},
        {"psetup.layout",
         {{"IDC_PERSONALITY", "listbox"},
          {"IDC_TEXT", "textbox"},
          {"IDC_SKINS", "listbox"},
          {"IDC_FAVSKIN", "frame"},
          {"IDC_PORT", "frame"},
          {"IDC_GAMERULES", "fancybutton"},
          {"IDC_CONTROLS", "fancybutton"},
          {"IDC_CHANGEPORT", "fancybutton"},
          {"IDC_OK", "fancybutton"},
          {"IDC_CANCEL", "fancybutton"}}},
        {"colstats.layout",
         {{"IDC_LIST", "listbox"},
          {"IDC_TEXT", "textbox"},
          {"IDC_GOBACK", "fancybutton"},
          {"IDC_TRYAGAIN", "fancybutton"},
          {"IDC_OK", "fancybutton"},
          {"IDC_HAPPYFACE", "icon"},
          {"IDC_HAPPYFACE2", "icon"},
          {"IDC_LBL_HIGHSCORE", "label"},
          {"IDC_LBL_PLACED", "label"},
          {"IDC_LBL_PLAYERNAME", "label"}}},
        {"gcomp.layout",
         {{"IDC_LIST", "listbox"},
          {"IDC_TITLESCREEN", "fancybutton"},
          {"IDC_TEAMCONFIG", "fancybutton"},
          {"IDC_EXIT", "fancybutton"},
          {"IDC_CHAT_LIST", "listbox"},
          {"IDC_CHAT_TEXT", "textbox"}}},
    };
    for (const Case& c : cases) {
        // Adds the file name to failures inside the loop, which would otherwise all point at the
        // same lines.
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(MT_SOURCE_DIR) + "/data/screens/" + c.file);
        ASSERT_TRUE(in.good());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Layout layout;
        std::string error;
        // Ends the test at the first layout that does not parse, so later files go unchecked until
        // that one is mended. The expectations below carry on to the next control.
        ASSERT_TRUE(parse_layout(text, c.file, layout, error)) << error;
        EXPECT_EQ(layout.root.type, layout_typeid("fancywindow"));
        for (const Control& want : c.controls) {
            SCOPED_TRACE(want.id);
            // Counts matches, so that a missing control (0) and a doubled one (2) both fail.
            int found = 0;
            for (const LayoutWindow& w : layout.controls)
                if (w.id == want.id) {
                    ++found;
                    EXPECT_EQ(w.type, layout_typeid(want.type));
                    // The smallest height applies to fancy buttons alone, and goes by the type
                    // found in the layout.
                    if (w.type == layout_typeid("fancybutton")) {
                        EXPECT_GE(w.bottom - w.top, 24);
                    }
                }
            EXPECT_EQ(found, 1);
        }
    }
}

// A dialog names itself in the small caption, a label at its top left, as every other does;
// big headings belong to the full screens.
TEST(TitleScreenLayouts, EveryDialogHasItsTitleInTheSmallCaptionNotAHeading) {
    // Guards against a test that passes by checking nothing: if no layout had the dialog.win
    // style, the loop would skip them all.
    int dialogs = 0;
    // Takes whatever lies in the folder, so a new layout is covered without being listed here, and
    // a file that is not a layout fails the parse below.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MT_SOURCE_DIR) + "/data/screens")) {
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Layout layout;
        std::string error;
        ASSERT_TRUE(parse_layout(text, entry.path().filename().string(), layout, error)) << error;
        if (layout.root.style != "dialog.win") continue;
        ++dialogs;
        // rfind with position 0 tests the start of the string, so "heading 24 Sample" is caught,
        // while a control without a picture passes.
        for (const LayoutWindow& w : layout.controls)
            EXPECT_NE(w.picture.rfind("heading", 0), 0u) << entry.path().filename() << " " << w.id;
    }
    EXPECT_GT(dialogs, 0);
}

// Gives a window of each type chosen body colours and a caret colour, then asks screen_readable
// for a verdict. The failing cases spoil one colour at a time: the active set's for the list box,
// the inactive set's for the text box, then the caret.
TEST(ScreenReadable, TextMustReadOnWhatAControlFillsBehindItAndTheCaretOnAField) {
    const uint32_t white = 0xffffff, dark = 0x202020;
    const struct {
        int type;
        uint32_t active, inactive; // the body colour of each set
        uint32_t caret;
        const char* why; // empty: readable
    } cases[] = {
        {GUI_TYPE_FANCYLISTBOX, theme::selection.word(), theme::selection.word(), white, ""},
        {GUI_TYPE_FANCYLISTBOX, theme::accent.word(), theme::selection.word(), white,
         "text on a selected row reads at 1.5:1, below 4.5:1"},
        {GUI_TYPE_TEXTBOX, theme::field.word(), theme::field.word(), white, ""},
        {GUI_TYPE_TEXTBOX, theme::field.word(), white, white, "text on its field reads at 1.1:1, below 4.5:1"},
        {GUI_TYPE_TEXTBOX, theme::field.word(), theme::field.word(), dark, "the caret on its field reads at 1.2:1"},
        {GUI_TYPE_LABELTEXT, white, white, white, ""}, // a label fills nothing behind its text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.why);
        std::unique_ptr<gui_window> w = gui_createwindow(c.type);
        ASSERT_NE(w, nullptr);
        // The body colour is replaced in both sets; the text colours stay as gui_createwindow
        // leaves them, and the ratios in the table depend on those.
        w->getactivecolors().set(GUI_COLOR_BODY, c.active);
        w->getinactivecolors().set(GUI_COLOR_BODY, c.inactive);
        std::string why;
        // An empty expected reason means the window is readable, so the result must be true
        // exactly then.
        EXPECT_EQ(screen_readable(*w, c.caret, why), *c.why == 0);
        // Compares the beginning, so the table may leave out the end of a message. An empty
        // expectation matches any text, which is why the result above is checked as well.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
}

// In the case of the two columns of 100, they count as 202 pixels while a box 200 wide leaves 182
// beside the scroll bar, so the build fails even though 100 + 100 equals the width of the box.
TEST_F(GeneratedScreens, ListsAndTextBoxesMustHoldTheirTextInTheDefaultFont) {
    // A second workshop, given the font from the suite's mkdata run so that text is measured with
    // it. It is local to the test and is gone before TearDown resets the display it uses.
    ScreenWorkshop measured(display.get(), game() + "/system.fnt");
    const struct {
        const char* control; // type, rect and columns
        const char* error;   // empty: it builds
    } cases[] = {
        {"type = listbox\nrect = 0, 0, 300, 100\ncolumns = Name:100, Score:80\n", ""},
        {"type = listbox\nrect = 0, 0, 300, 100\ncolumns = Name:100, Statistics:30\n",
         "x:4: L: the heading \"Statistics\" needs 61 pixels, its column is 30"},
        {"type = listbox\nrect = 0, 0, 200, 100\ncolumns = Name:100, Score:100\n",
         "x:4: L: its columns take 202 pixels, 182 fit beside its scroll bar"},
        {"type = textbox\nrect = 0, 0, 200, 24\n", ""},
        {"type = textbox\nrect = 0, 0, 200, 16\n", "x:4: L: its line of text needs 18 pixels of height, the box is 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        Layout layout;
        std::string error;
        ASSERT_TRUE(
            parse_layout(std::string("[window]\ntype = window\nrect = 0, 0, 400, 300\n[control L]\n") + c.control, "x",
                         layout, error))
            << error;
        fio_archivenames names;
        const std::unique_ptr<gui_window> tree = measured.build(layout, names, error);
        // A tree must be missing exactly when the case expects an error.
        EXPECT_EQ(tree == nullptr, *c.error != 0);
        if (*c.error) {
            EXPECT_EQ(error, c.error);
        }
    }
}

// Reads one screen out of the title archive the mkdata program wrote, and so checks the colours as
// they arrive after loading and not as they were set while building.
TEST_F(GeneratedScreens, TheTitleArchivesListsAndFieldsLoadInThePalettesColours) {
    fio_file pack((game() + "/title.brx|teamcfg.sre").c_str());
    gui_fancywindow loaded;
    // The window is initialised before its tree is loaded into it.
    loaded.init();
    ASSERT_EQ(loaded.loadtree(&pack), 0);
    const struct {
        const char* id;
        theme::Fill fill;
    } cases[] = {{"IDC_TEAMLIST", theme::Fill::selection},
                 {"IDC_CHAT_TEXT", theme::Fill::field},
                 {"IDC_OK", theme::Fill::panel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        gui_window* w = loaded.getchild(c.id);
        ASSERT_NE(w, nullptr);
        // Both sets are held against the same colours, so these controls must look alike whether
        // active or not.
        const gui_colorset want = theme::colour_set(theme::SkinStyle::glossy, c.fill);
        EXPECT_EQ(w->getactivecolors(), want);
        EXPECT_EQ(w->getinactivecolors(), want);
    }
}
