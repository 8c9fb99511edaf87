// The theme's pictures of the skinned controls: in screens' window packs that load back to the
// same bytes, in skins under the nodes the game reads, and painted without seams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancyiconlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancyscrollbar_horz.h"
#include "gui/gui_fancyscrollbar_vert.h"
#include "gui/gui_fancyslider_horz.h"
#include "gui/gui_fancyslider_vert.h"
#include "gui/gui_window_textbox.h"
#include "platform/video/video_system.h"
#include "tools/lib/font_writer.h"
#include "tools/mkdata/controlpictures.h"
#include "tools/mkdata/layout.h"
#include "tools/mkdata/screens.h"

namespace {

// Takes the engine's log lines and drops them while a test runs; TearDown puts the hook back to
// null.
void quiet(const char*) {}

// Rectangles are left, top, right, bottom, so both buttons measure 120 x 24. The picture count,
// the caption offsets and the bar's width checked below all follow from these numbers and change
// with them.
const char* const controls = R"([window]
type = window
id = IDD_CONTROLS
rect = 100, 100, 700, 500
text = Controls

[control IDC_PLAY]
type = fancybutton
rect = 16, 16, 136, 40
text = Play

[control IDC_QUIT]
type = fancybutton
rect = 152, 16, 272, 40
text = Quit

[control IDC_CHECK]
type = checkbox
rect = 16, 56, 200, 80
text = Full screen

[control IDC_SFXVOL]
type = hslider
rect = 16, 96, 216, 113

[control IDC_LEVEL]
type = vslider
rect = 240, 56, 257, 256

[control IDC_LIST]
type = vscrollbar
rect = 400, 16, 416, 216

[control IDC_ACROSS]
type = hscrollbar
rect = 16, 300, 316, 316
)";

// Glyphs of solid 5 x 8 blocks in 6 x 10 cells.
mtools::FontWriter testfont() {
    mtools::FontWriter f;
    f.sprite().add(mtools::SpriteFrame(6, 10));
    // The characters from '!' to '~'. The space gets no glyph, just the width set below.
    for (int c = 0x21; c < 0x7F; ++c) {
        mtools::SpriteFrame g(6, 10);
        // Rows 1 to 8 and columns 0 to 4 are filled, which leaves a blank column on the right and
        // a blank row above and below to keep neighbouring glyphs apart.
        for (int y = 1; y < 9; ++y)
            for (int x = 0; x < 5; ++x) g.at(x, y) = 0x00F0F0F0;
        f.add_glyph(static_cast<unsigned char>(c), g);
    }
    f.set_space_width(4);
    return f;
}

// Runs each test in a temporary working folder, with a headless display and a workshop that draws
// on it. The tests name their files without a path, so they depend on that change of folder.
class ControlPictures : public ::testing::Test {
protected:
    void SetUp() override {
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        // The mode has to be listed after the reset and before vga_manager asks for the same 320 x
        // 240 at 16 bits.
        plat::video().config().drivers[0].modes.push_back({320, 240, 16});
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mt-controls-XXXXXX";
        dir_ = mkdtemp(tmpl.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // The font is written first, because the workshop is given it by name, relative to the
        // folder just entered.
        ASSERT_TRUE(testfont().save("system.fnt"));
        display = std::make_unique<vga_manager>(320, 240, 16, 0, nullptr);
        shop = std::make_unique<ScreenWorkshop>(display.get(), "system.fnt");
    }
    void TearDown() override {
        // Undone in reverse: the workshop was given a bare pointer to the display, so it goes
        // before the display does.
        shop.reset();
        display.reset();
        // Leave the temporary folder before it is deleted, so that the process does not stay in a
        // folder that is gone.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        uti_setloghook(nullptr);
        plat::video().reset(plat::Backend::headless);
    }
    // Returns the pixel as the surface stores it, in 16-bit form here. A 0x00RRGGBB colour must go
    // through convertcolor before it is compared with this.
    uint32_t px(int x, int y) { return display->getbackbuffer()->getsurface()->pixel(x, y); }
    void clear(uint32_t colour) { display->getbackbuffer()->solidrect(0, 0, 319, 239, colour, nullptr); }

    std::unique_ptr<vga_manager> display;
    std::unique_ptr<ScreenWorkshop> shop;

private:
    std::string dir_;
    std::filesystem::path old_;
};

} // namespace

// Follows one layout all the way: text to Layout, to a window tree, to a pack inside an outer
// archive, and back from disk into a second tree whose controls are then checked by type and
// content.
TEST_F(ControlPictures, AScreenOfEverySkinnedControlPacksAndLoadsBackToTheSameBytes) {
    Layout layout;
    std::string error;
    ASSERT_TRUE(parse_layout(controls, "controls.layout", layout, error)) << error;
    fio_archivenames names;
    std::unique_ptr<gui_window> tree = shop->build(layout, names, error);
    ASSERT_NE(tree, nullptr) << error;
    mtools::ArchiveWriter pack;
    ASSERT_TRUE(shop->pack(*tree, names, pack, error)) << error;
    // The two buttons of one size share their four pictures: 4 + 8 + 4 + 4 + 12 + 12.
    EXPECT_EQ(pack.count(), 1u + 44u);
    // insert reports false for a name already seen, so two pictures under one name fail here even
    // when the total is right.
    std::set<std::string> entries;
    for (size_t i = 0; i < pack.count(); ++i) EXPECT_TRUE(entries.insert(pack.name(i)).second) << pack.name(i);
    mtools::ArchiveWriter title;
    // The pack becomes one entry of the outer archive. In the paths below, the bar separates the
    // archive on disk from the entry inside it.
    title.add_archive("controls.sre", pack);
    ASSERT_TRUE(title.save("title.brx"));
    EXPECT_TRUE(shop->verify("title.brx|controls.sre", *tree, pack.data(0), error)) << error;

    fio_file file("title.brx|controls.sre");
    gui_window loaded;
    ASSERT_EQ(loaded.loadtree(&file), 0);
    auto* play = dynamic_cast<gui_fancybutton*>(loaded.getchild("IDC_PLAY"));
    ASSERT_NE(play, nullptr);
    for (int s = 0; s < GUI_FANCY_STATES; ++s) EXPECT_NE(play->getsprite(gui_fancystate(s)), nullptr) << s;
    // "Play" is four 6-pixel glyphs on a line 10 high, centred in 120 x 24.
    EXPECT_EQ(play->getcaptionoffset().x, (120 - 24) / 2);
    // With the numbers above, the caption starts 48 pixels across and 7 down.
    EXPECT_EQ(play->getcaptionoffset().y, (24 - 10) / 2);
    EXPECT_EQ(play->getwidth(), 120);
    auto* check = dynamic_cast<gui_fancycheckbox*>(loaded.getchild("IDC_CHECK"));
    ASSERT_NE(check, nullptr);
    EXPECT_NE(check->getonbutton().getsprite(GUI_FANCY_OVER), nullptr);
    auto* list = dynamic_cast<gui_fancyscrollbar_vert*>(loaded.getchild("IDC_LIST"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->gettopleft().getwidth(), 16); // as thick as the bar
    EXPECT_TRUE(list->getslider()->ismovable());
    EXPECT_NE(list->getslider()->getsprite(GUI_SLIDER_MARKER), nullptr);
    EXPECT_TRUE(dynamic_cast<gui_fancyslider_horz*>(loaded.getchild("IDC_SFXVOL"))->ismovable());
    // Loaded back, the tracks still tile their bodies, so they are drawn whole.
    auto* level = dynamic_cast<gui_fancyslider_vert*>(loaded.getchild("IDC_LEVEL"));
    ASSERT_NE(level, nullptr);
    // The cast gives both pointers the base type, which the braced list needs to have a single
    // element type.
    for (gui_fancyslider* s : {static_cast<gui_fancyslider*>(level), list->getslider()})
        EXPECT_EQ(s->getimage(GUI_SLIDER_BODY).getdrawmode(), GUI_IMAGE_TILE);
}

// Checks the bars that lists carry within themselves: a list box has one across and one upright,
// an icon list an upright one. The layout names no scroll bar, so the pictures in the pack come
// from the lists.
TEST_F(ControlPictures, ListsGetTheSkinsScrollBarsAndLoadBackToTheSameBytes) {
    const char* const lists = R"([window]
type = window
rect = 100, 100, 700, 500

[control IDC_LIST]
type = listbox
rect = 16, 16, 316, 216

[control IDC_ICONLIST]
type = iconlist
rect = 332, 16, 532, 216

[control IDC_TEXT]
type = textbox
rect = 16, 232, 316, 246
)";
    Layout layout;
    std::string error;
    ASSERT_TRUE(parse_layout(lists, "lists.layout", layout, error)) << error;
    fio_archivenames names;
    std::unique_ptr<gui_window> tree = shop->build(layout, names, error);
    ASSERT_NE(tree, nullptr) << error;
    mtools::ArchiveWriter pack;
    ASSERT_TRUE(shop->pack(*tree, names, pack, error)) << error;
    // The upright bars of both lists share their twelve pictures; the list's bar across has its own.
    EXPECT_EQ(pack.count(), 1u + 24u);
    mtools::ArchiveWriter title;
    title.add_archive("lists.sre", pack);
    ASSERT_TRUE(title.save("title.brx"));
    EXPECT_TRUE(shop->verify("title.brx|lists.sre", *tree, pack.data(0), error)) << error;

    fio_file file("title.brx|lists.sre");
    gui_window loaded;
    ASSERT_EQ(loaded.loadtree(&file), 0);
    auto* list = dynamic_cast<gui_fancylistbox*>(loaded.getchild("IDC_LIST"));
    ASSERT_NE(list, nullptr);
    for (gui_fancyscrollbar* bar : {static_cast<gui_fancyscrollbar*>(&list->gethorzbar()),
                                    static_cast<gui_fancyscrollbar*>(&list->getvertbar())}) {
        EXPECT_NE(bar->getslider()->getsprite(GUI_SLIDER_MARKER), nullptr);
        EXPECT_NE(bar->gettopleft().getsprite(GUI_FANCY_NORMAL), nullptr);
        EXPECT_TRUE(bar->getslider()->ismovable());
    }
    // A sprite measures one pixel more than its picture, hence the added 1.
    EXPECT_EQ(list->getvertbar().getwidth(), theme::skin_scrollbar_thickness + 1);
    auto* icons = dynamic_cast<gui_fancyiconlist*>(loaded.getchild("IDC_ICONLIST"));
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->getscrollbar().getwidth(), theme::skin_scrollbar_thickness + 1);
    EXPECT_NE(dynamic_cast<gui_window_textbox*>(loaded.getchild("IDC_TEXT")), nullptr);
}

// Each case is valid text that parse_layout accepts, and it is build that must return null with
// the message. The "x" is the name given to the parser, and 4 is the line of "[control A]" in the
// text put together below.
TEST_F(ControlPictures, ControlsTooSmallForTheirPicturesAreRefused) {
    const struct {
        const char* control;
        const char* message;
    } cases[] = {
        {"type = fancybutton\nrect = 0, 0, 6, 24", "x:4: a fancy button needs at least 8 x 8 pixels"},
        {"type = checkbox\nrect = 0, 0, 60, 6", "x:4: a check box needs at least 8 pixels of height"},
        {"type = hslider\nrect = 0, 0, 40, 17", "x:4: a slider needs a thickness of 9 pixels and a length of four "
                                                "times that"},
        {"type = vscrollbar\nrect = 0, 0, 16, 60", "x:4: a scroll bar needs a thickness of 9 pixels and a length of "
                                                   "six times that"},
    };
    // Length is judged by the control's own thickness, not the least one. The slider's 40 pixels
    // exceed four times 9, which is 36, yet are refused at a thickness of 17; the scroll bar's 60
    // exceed six times 9, which is 54, yet are refused at 16.
    for (const auto& c : cases) {
        Layout layout;
        std::string error;
        const std::string text =
            std::string("[window]\ntype = window\nrect = 0, 0, 300, 200\n[control A]\n") + c.control + "\n";
        ASSERT_TRUE(parse_layout(text, "x", layout, error)) << error;
        fio_archivenames names;
        EXPECT_EQ(shop->build(layout, names, error), nullptr) << c.control;
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(ControlPictures, ASkinsScrollBarsLoadFromTheNodesTheGameReads) {
    for (theme::SkinStyle style : {theme::SkinStyle::glossy, theme::SkinStyle::paper}) {
        mtools::ArchiveWriter skin;
        fio_resnode root;
        // Fills two things that belong together: the pictures go into the archive and the nodes
        // that describe them into root. The bars below take their node from root in memory and
        // their pictures from the saved file.
        add_skin_scrollbars(skin, root, style);
        uti_byteblob tree;
        root.save(tree, false);
        skin.add("skinedit.tmp", mtools::Bytes(tree.getdataptr(), tree.getdataptr() + tree.getsize()));
        ASSERT_TRUE(skin.save("test.skn"));
        fio_file archive("test.skn");
        // A new cache for each style, so that no picture of the first skin can stand in for one of
        // the second. Declared before the bars, it is also destroyed after them.
        fio_skincache cache;
        gui_fancyscrollbar_vert vert;
        gui_fancyscrollbar_horz horz;
        for (gui_fancyscrollbar* bar :
             {static_cast<gui_fancyscrollbar*>(&vert), static_cast<gui_fancyscrollbar*>(&horz)}) {
            bar->init();
            const bool v = bar == &vert;
            // The backslash separates the levels of the node tree; it is doubled for the C++
            // string.
            auto* node = static_cast<fio_resnode*>(
                root.findpath(v ? "Misc. Resources\\Vert Scrollbars" : "Misc. Resources\\Horz Scrollbars"));
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(bar->loadresource(node, &archive, cache), 0);
            // A sprite may exist and still hold no frames, so the frame count is checked as well
            // as the pointer.
            for (int s = 0; s < GUI_FANCY_STATES; ++s) {
                ASSERT_NE(bar->gettopleft().getsprite(gui_fancystate(s)), nullptr);
                EXPECT_GT(bar->getbottomright().getsprite(gui_fancystate(s))->getframecount(), 0);
            }
            for (int p = 0; p < GUI_SLIDER_PARTS; ++p)
                EXPECT_GT(bar->getslider()->getsprite(gui_sliderpart(p))->getframecount(), 0);
            // No rectangle has been set, so the size must come from the loaded pictures. Thickness
            // is the width of an upright bar and the height of one across.
            bar->autosize();
            EXPECT_EQ(v ? bar->getwidth() : bar->getheight(), theme::skin_scrollbar_thickness + 1);
        }
    }
}

TEST_F(ControlPictures, ASliderPaintsItsTrackWithoutSeamsAndKeepsItsMarkerEvenlyInside) {
    // A level slider and a scroll bar's slider, across and upright, at both ends of the range.
    for (theme::SliderKind kind : {theme::SliderKind::level, theme::SliderKind::scroll})
        for (bool vertical : {false, true}) {
            // Painted from 10, 10, a length of 150 ends at pixel 159, inside the 320 x 240 screen
            // either way round.
            const int thickness = 15, length = 150;
            mtools::ArchiveWriter pack = slider_pack(theme::slider_pictures(kind, vertical, thickness));
            ASSERT_TRUE(pack.save("slider.brx"));
            std::unique_ptr<gui_fancyslider> s;
            if (vertical)
                s = std::make_unique<gui_fancyslider_vert>();
            else
                s = std::make_unique<gui_fancyslider_horz>();
            s->init();
            fio_file f("slider.brx");
            s->loadskin(&f);
            s->setrect(vertical ? uti_rect(0, 0, thickness + 1, length) : uti_rect(0, 0, length, thickness + 1));
            s->setrange(0, 10);
            // The backdrop colour as the 16-bit surface holds it, so that pixels read back can be
            // compared with it.
            const uint32_t back = display->getbackbuffer()->convertcolor(0x00FF00FF);
            // Paints the slider at a position and returns the pixels along its middle, at 10 + 15
            // / 2 = 17 across the track. The screen is cleared each time so that no marker from an
            // earlier painting remains.
            auto line = [&](int position) {
                s->setposition(position);
                clear(0x00FF00FF);
                s->wm_paint(10, 10);
                std::vector<uint32_t> out;
                // Down the middle of the track: the groove of a level slider, the trough's middle.
                for (int a = 0; a < length; ++a)
                    out.push_back(vertical ? px(10 + thickness / 2, 10 + a) : px(10 + a, 10 + thickness / 2));
                return out;
            };
            // The order matters: the check just below reads the screen itself, which then holds
            // the painting at position 10.
            const std::vector<uint32_t> atmin = line(0), atmax = line(10);
            // The row past the pictures (a sprite measures one more) shows only what lies under.
            for (int a = 0; a < length; ++a)
                EXPECT_EQ(vertical ? px(10 + thickness, 10 + a) : px(10 + a, 10 + thickness), back) << a;
            const std::string what = std::string(kind == theme::SliderKind::level ? "level" : "scroll") +
                                     (vertical ? " upright" : " across");
            // Only the outermost pixel at each end shows what lies under the slider.
            for (int a = 0; a < length; ++a) {
                const bool edge = a == 0 || a == length - 1;
                // A gap between two tiles of the track would let the backdrop through at an inner
                // pixel and fail here, at the place named.
                EXPECT_EQ(atmin[size_t(a)] == back, edge) << what << " at " << a;
                EXPECT_EQ(atmax[size_t(a)] == back, edge) << what << " at " << a;
            }
            // The marker, where the two lines differ, lies as far in from either end.
            int first = -1, last = -1;
            // The track is the same in both paintings, so the lines differ where a marker lies.
            // first is then the outer edge of the marker near one end, and last that of the marker
            // near the other.
            for (int a = 0; a < length; ++a)
                if (atmin[size_t(a)] != atmax[size_t(a)]) {
                    if (first < 0) first = a;
                    last = a;
                }
            ASSERT_GE(first, 0) << what;
            // If the marker starts 3 pixels in at one end, it must stop at 146 of 0 to 149 at the
            // other, since 150 - 1 - 146 = 3.
            EXPECT_EQ(first, length - 1 - last) << what;
        }
}
