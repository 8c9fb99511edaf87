// Scroll bars: the layout of the buttons and the slider, steps by the arrows, presses and drags
// on the slider, the same positions for ranges of none, one and many, records and skin nodes.
#include <memory>

#include "engine/fio/fio_file.h"
#include "gui/gui_fancyscrollbar_horz.h"
#include "gui/gui_fancyscrollbar_vert.h"
#include "gui_fancy.h"
#include "gui_pack.h"
#include "gui_probe.h"

using fancytest::partcolour;
using fancytest::statecolour;

namespace {

// A window that records the positions its scroll bar reports.
class fancyscrollbarlistener : public gui_probe {
public:
    fancyscrollbarlistener() : gui_probe("list") {}
    int oncommand(gui_window* sender, int code, int) override {
        // Only moves are recorded. Any other code returns before the cast, so it cannot add a
        // false entry to the lists the tests compare.
        if (code != GUI_CMD_MOVED) return 0;
        auto* bar = dynamic_cast<gui_fancyscrollbar*>(sender);
        // The position is read back from the sender, so the sender must be the bar and not its
        // inner slider. Anything else records -999, which lies outside the ranges used here and
        // fails the comparisons.
        reported.push_back(bar ? bar->getslider()->getposition() : -999);
        return 0;
    }
    std::vector<int> reported;
};

std::unique_ptr<gui_fancyscrollbar> makebar(bool vertical) {
    if (vertical) return std::make_unique<gui_fancyscrollbar_vert>();
    return std::make_unique<gui_fancyscrollbar_horz>();
}

// A press and release on a step button with one frame between, as the window system runs it.
void clickbutton(gui_fancybutton& b) {
    // The single update is what produces the step. The step buttons repeat by themselves and are
    // expected to report once per update and nothing on release, so a press and release without a
    // frame between them would move nothing.
    b.lbuttondown(2, 2);
    b.update();
    b.lbuttonup(2, 2);
    b.click(2, 2);
}

} // namespace

class GuiFancyScrollbar : public GuiTest {
protected:
    // A skin container: step buttons of w x h frames and a slider of the bar's thickness.
    static void writeskin(bool vertical, int w, int h) {
        // Must run before a scene is constructed, since the scene opens bar.brx by name. Each part
        // is an archive of its own inside the container.
        mtools::ArchiveWriter skin;
        skin.add_archive("tlbtn.brx", fancytest::buttonpack(w, h));
        // The shift of 1 gives this button other colours than the top/left one, so a test can tell
        // from a pixel whether the two were exchanged.
        skin.add_archive("brbtn.brx", fancytest::buttonpack(w, h, {0, 1, 2, 3}, 1));
        fancytest::sliderparts parts;
        parts.vertical = vertical;
        // Thickness is the size across the bar: the button's width for a vertical bar, its height
        // for a horizontal one.
        parts.thickness = vertical ? w : h;
        skin.add_archive("slider.brx", fancytest::sliderpack(parts));
        ASSERT_TRUE(skin.save("bar.brx"));
    }
    // A bar in a listener, built as a list box builds its bars.
    struct scene {
        // Members are destroyed in reverse order, so the bar goes before the list that has it as a
        // child. Keep the list first.
        fancyscrollbarlistener list;
        std::unique_ptr<gui_fancyscrollbar> bar;
        explicit scene(bool vertical) : bar(makebar(vertical)) {
            list.setrect(uti_rect(0, 0, 300, 220));
            bar->init();
            list.addchild(bar.get());
            fio_file skin("bar.brx");
            // A fatal assertion returns from its function and cannot be used in a constructor,
            // hence EXPECT here.
            EXPECT_EQ(bar->loadskin(&skin), 0);
            // Comes after the skin because the size is taken from the pictures: frames of 19 x 15
            // leave a vertical bar at 20 x 16, one button large, until setsize gives it a length.
            bar->autosize();
        }
        gui_fancyslider& slider() { return *bar->getslider(); }
    };
};

TEST_F(GuiFancyScrollbar, TheButtonsSitAtTheEndsAndTheSliderBetweenThem) {
    for (bool vertical : {true, false}) {
        // Buttons of 20 x 16 (16 x 20 across) as sprites measure, a bar 200 long.
        writeskin(vertical, vertical ? 19 : 15, vertical ? 15 : 19);
        scene s(vertical);
        EXPECT_EQ(s.bar->getwidth(), vertical ? 20 : 16);
        EXPECT_EQ(s.bar->getheight(), vertical ? 16 : 20);
        s.bar->setsize(vertical ? 20 : 200, vertical ? 200 : 20);
        // Both lambdas return the start and the exclusive end of a rectangle, so one set of
        // numbers serves both orientations.
        auto along = [vertical](const uti_rect& r) {
            return vertical ? std::pair(r.top, r.bottom) : std::pair(r.left, r.right);
        };
        auto across = [vertical](const uti_rect& r) {
            return vertical ? std::pair(r.left, r.right) : std::pair(r.top, r.bottom);
        };
        EXPECT_EQ(along(s.bar->gettopleft().getrect()), std::pair(0, 16));
        // The slider gets what the two buttons leave of the length, 200 - 2 * 16 = 168. Each part
        // starts one past the end of the one before it: 16 + 1 = 17, then 17 + 168 + 1 = 186 for
        // the last button, which therefore ends at 202.
        EXPECT_EQ(along(s.slider().getrect()), std::pair(17, 17 + 168));
        EXPECT_EQ(along(s.bar->getbottomright().getrect()), std::pair(186, 186 + 16));
        // The casts give the elements of the braced list one common type, without which the loop
        // could not deduce it.
        for (gui_window* w : {static_cast<gui_window*>(&s.bar->gettopleft()), static_cast<gui_window*>(&s.slider()),
                              static_cast<gui_window*>(&s.bar->getbottomright())})
            EXPECT_EQ(across(w->getrect()), std::pair(0, 20));
        // Counted after both autosize and setsize, so laying the bar out again must move the parts
        // and not add new ones.
        EXPECT_EQ(s.bar->getchildcount(), 3);
        EXPECT_EQ(s.bar->gettopleft().getautorepeat(), 1);
        EXPECT_EQ(s.bar->getbottomright().getautorepeat(), 1);
        EXPECT_EQ(s.bar->getframezone(1, 1), GUI_ZONE_NONE);
    }
}

TEST_F(GuiFancyScrollbar, HoldingAStepButtonMovesAStepEveryFrameAndStopsAtTheEnds) {
    writeskin(true, 15, 15);
    scene s(true);
    s.bar->setsize(16, 150);
    s.slider().setrange(0, 10);
    // Setting the position from code sends no report: the list compared below begins with 9, not
    // 8.
    s.slider().setposition(8);
    gui_fancybutton& down = s.bar->getbottomright();
    down.lbuttondown(2, 2);
    for (int frame = 0; frame < 5; ++frame) down.update();
    down.lbuttonup(2, 2);
    down.click(2, 2); // an auto-repeating button says nothing on release
    EXPECT_EQ(s.slider().getposition(), 10);
    // Five updates give five reports. The position goes 8, 9, 10 and then stays, but a step
    // against the end is still reported every frame.
    EXPECT_EQ(s.list.reported, (std::vector<int>{9, 10, 10, 10, 10}));
    EXPECT_GT(s.bar->getdirty(), 0);

    s.list.reported.clear();
    // The step belongs to the bar and serves both arrows. From 10 it gives 6 and 2, then -2 is
    // held at 0.
    s.bar->setstep(4);
    gui_fancybutton& up = s.bar->gettopleft();
    up.lbuttondown(2, 2);
    for (int frame = 0; frame < 4; ++frame) up.update();
    up.lbuttonup(2, 2);
    EXPECT_EQ(s.list.reported, (std::vector<int>{6, 2, 0, 0}));
    // The slider's own moves pass through unchanged.
    s.list.reported.clear();
    // The list records 0 and not -999, so the bar passes the slider's message on in its own name.
    s.bar->oncommand(&s.slider(), GUI_CMD_MOVED, 0);
    EXPECT_EQ(s.list.reported, (std::vector<int>{0}));
}

TEST_F(GuiFancyScrollbar, TheSameMovesReportTheSamePositionsForRangesOfNoneOneAndMany) {
    writeskin(false, 15, 15);
    // Each move, and after it the position for the ranges 0..0, 0..1 and 0..40.
    enum move { ARROW_ON, ARROW_BACK, PAGE_END, PAGE_START, PRESS_MIDDLE, DRAG_TO_END, DRAG_PAST_START };
    // The rows are one sequence, each starting where the last one ended, so they cannot be
    // reordered or removed singly. For 0..40 the first arrows give 1, 2 and back to 1 before the
    // page press jumps to 40.
    const struct {
        move m;
        int none, one, many;
    } moves[] = {
        {ARROW_ON, 0, 1, 1},     {ARROW_ON, 0, 1, 2},        {ARROW_BACK, 0, 0, 1}, {PAGE_END, 0, 1, 40},
        {ARROW_ON, 0, 1, 40},    {PAGE_START, 0, 0, 0},      {ARROW_BACK, 0, 0, 0}, {PRESS_MIDDLE, 0, 0, 20},
        {DRAG_TO_END, 0, 1, 40}, {DRAG_PAST_START, 0, 0, 0},
    };
    const int maxima[] = {0, 1, 40};
    for (int k = 0; k < 3; ++k) {
        // A new scene for each range starts again from position 0 with an empty list of reports.
        scene s(false);
        s.bar->setsize(200, 16);
        s.slider().setrange(0, maxima[k]);
        gui_fancyslider& sl = s.slider();
        const int length = sl.getwidth(); // 168: a marker of 10 travels 158 pixels
        for (const auto& m : moves) {
            switch (m.m) {
            case ARROW_ON: clickbutton(s.bar->getbottomright()); break;
            case ARROW_BACK: clickbutton(s.bar->gettopleft()); break;
            case PAGE_END: sl.lbuttondown(length - 1, 8); break;
            case PAGE_START: sl.lbuttondown(0, 8); break;
            // Pixel 85 less half a marker and one more is 79, exactly half of the 158 of travel.
            // That is 20 of 40, while for 0..1 the half is cut to 0.
            case PRESS_MIDDLE: sl.lbuttondown(length / 2 + 1, 8); break;
            case DRAG_TO_END:
                sl.lbuttondown(length / 2, 8);
                // The moves run from 84 to 196, well past the slider's end at 168, so the position
                // must be held at the maximum. They are sent straight to the slider, and nothing
                // in this test calls setmovable.
                for (int x = length / 2; x <= length + 30; x += 7) sl.mousemove(x, 8);
                break;
            case DRAG_PAST_START:
                sl.lbuttondown(length - 5, 8);
                // The pointer goes from 163 down to -26, so the last moves have negative
                // coordinates and must still give the minimum.
                for (int x = length - 5; x >= -30; x -= 9) sl.mousemove(x, 8);
                break;
            }
            const int expected = k == 0 ? m.none : k == 1 ? m.one : m.many;
            EXPECT_EQ(sl.getposition(), expected) << "range 0.." << maxima[k] << ", move " << int(m.m);
            // Reports pile up over the moves and only the last is compared. The check keeps back()
            // off an empty vector, and holds for 0..0 too, where a move changes nothing but is
            // still reported.
            ASSERT_FALSE(s.list.reported.empty());
            EXPECT_EQ(s.list.reported.back(), expected);
        }
        // Every report lies in the range.
        for (int p : s.list.reported) {
            // Covers the positions passed through during the drags, which the comparison after
            // each move does not see.
            EXPECT_GE(p, 0);
            EXPECT_LE(p, maxima[k]);
        }
    }
}

TEST_F(GuiFancyScrollbar, ARecordLoadsTheButtonsAndTheSliderAndSavesBack) {
    writeskin(true, 15, 15);
    mtools::Bytes first;
    {
        gui_window dialog;
        // The dialog owns the bar through adopt, which hands back a plain window pointer, hence
        // the cast. Making it a child is a separate call below.
        auto* bar = static_cast<gui_fancyscrollbar*>(dialog.adopt(std::make_unique<gui_fancyscrollbar_vert>()));
        bar->init();
        dialog.addchild(bar);
        fio_file skin("bar.brx");
        bar->loadskin(&skin);
        bar->autosize();
        bar->setidname("IDC_SCROLL");
        bar->moveto(40, 8);
        bar->setsize(16, 200);
        bar->getslider()->setrange(0, 30);
        bar->getslider()->setposition(12);
        for (gui_window* w :
             {static_cast<gui_window*>(&dialog), static_cast<gui_window*>(bar),
              static_cast<gui_window*>(&bar->gettopleft()), static_cast<gui_window*>(&bar->getbottomright()),
              static_cast<gui_window*>(bar->getslider())})
            fancytest::asloaded(*w);
        // Maps the path of each picture in the skin to a flat file name, such as
        // bar.brx|tlbtn.brx|normal.s16 to tlbtnnormal.s16. Both buttons use the same four frame
        // names, so the prefix keeps them apart.
        fio_archivenames names;
        for (const char* b : {"tlbtn", "brbtn"})
            for (const char* f : {"normal", "dep", "inactive", "over"})
                names.add((std::string("bar.brx|") + b + ".brx|" + f + ".s16").c_str(),
                          (std::string(b) + f + ".s16").c_str());
        for (const char* f : {"body", "topleft", "botright", "marker"})
            names.add((std::string("bar.brx|slider.brx|") + f + ".s16").c_str(), (std::string(f) + ".s16").c_str());
        mtools::ArchiveWriter pack = guitest::pack(dialog, names);
        first = pack.data(0);
        mtools::ArchiveWriter title;
        title.add_archive("list.sre", pack);
        ASSERT_TRUE(title.save("title.brx"));
    }
    const std::string text(first.begin(), first.end());
    // The order in the record is fixed: the bottom/right button, the top/left button, then the
    // slider.
    EXPECT_LT(text.find("brbtnnormal"), text.find("tlbtnnormal"));
    EXPECT_LT(text.find("tlbtnnormal"), text.find("body.s16"));

    fio_file pack("title.brx|list.sre");
    gui_window loaded;
    ASSERT_EQ(loaded.loadtree(&pack), 0);
    // The cast gives null both when no child has this name and when it has another type, so the
    // check below must precede any use.
    auto* bar = dynamic_cast<gui_fancyscrollbar_vert*>(loaded.getchild("IDC_SCROLL"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getchildcount(), 3);
    EXPECT_EQ(bar->gettopleft().getautorepeat(), 1);
    EXPECT_TRUE(bar->getslider()->ismovable()); // its marker follows a drag
    EXPECT_EQ(bar->getslider()->getposition(), 12);
    EXPECT_EQ(bar->getslider()->getrect().top, 17);
    // Colour 1 is the normal picture of the shifted pack from writeskin, which proves that this
    // button did not get the pictures of the other.
    EXPECT_EQ(fancytest::firstpixel(bar->getbottomright().getsprite(GUI_FANCY_NORMAL)), statecolour[1]);
    EXPECT_EQ(fancytest::firstpixel(bar->getslider()->getsprite(GUI_SLIDER_MARKER)), partcolour[GUI_SLIDER_MARKER]);
    fio_archivenames names;
    guitest::packnames(pack, names);
    // Loading turned the flag on, but the first bytes were written with it off, so it has to go
    // back before the two files can match.
    bar->getslider()->setmovable(false); // as it was written
    EXPECT_TRUE(fancytest::samebytes(guitest::windowfile(loaded, &names), first));
}

TEST_F(GuiFancyScrollbar, ASkinNodeLoadsEveryPartOrSaysWhichFailed) {
    // The full node, then nodes with one part missing each.
    const struct {
        const char* missing;
        int result;
    } cases[] = {{"", 0}, {"Bot/Right Button", -1}, {"Top/Left Button", -2}, {"Slider", -3}};
    for (const auto& c : cases) {
        fancytest::skinbuilder skin;
        // Backslashes separate the nodes of the path. The slashes in the part names belong to the
        // names.
        const std::string node = "Misc. Resources\\Vert Scrollbars";
        for (const char* part : {"Top/Left Button", "Bot/Right Button"})
            if (std::string(part) != c.missing) fancytest::skinbutton(skin, node + "\\" + part, part, 15, 15);
        // Wrapped in a string to compare the text; two plain character pointers would compare
        // addresses.
        if (std::string(c.missing) != "Slider") {
            fancytest::sliderparts parts;
            parts.vertical = true;
            parts.thickness = 15;
            fancytest::skinslider(skin, node + "\\Slider", "slider", parts);
        }
        ASSERT_TRUE(skin.save("test.skn"));
        fio_file archive("test.skn");
        fio_skincache cache;
        gui_fancyscrollbar_vert bar;
        bar.init();
        // The result names the part that failed. An empty missing name matches no part, so that
        // case builds the whole node and expects 0.
        EXPECT_EQ(bar.loadresource(static_cast<fio_resnode*>(skin.root.findpath(node.c_str())), &archive, cache),
                  c.result)
            << c.missing;
        if (c.result != 0) continue;
        bar.autosize();
        bar.setsize(16, 120);
        EXPECT_EQ(bar.getslider()->getrect().top, 17);
        EXPECT_EQ(fancytest::firstpixel(bar.gettopleft().getsprite(GUI_FANCY_OVER)), statecolour[GUI_FANCY_OVER]);
        EXPECT_EQ(bar.getslider()->getimage(GUI_SLIDER_BODY).getdrawmode(), GUI_IMAGE_TILE);
        // Built in code, the slider does not follow a drag; a press still moves it.
        EXPECT_FALSE(bar.getslider()->ismovable());
    }
    gui_fancyscrollbar_horz bar;
    fio_skincache cache;
    // No node at all gives the same -1 as a missing bottom/right button.
    EXPECT_EQ(bar.loadresource(nullptr, nullptr, cache), -1);
}
