// Sliding fancy windows in and out on an 800 x 600 screen: the path frame by frame, the frames
// after the arrival, what the erasers put back, windows sliding together, and slides cut short.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_soundeffect.h"
#include "engine/snd/snd_wavefile.h"
#include "engine/cns/cns_console.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_manager.h"
#include "gui_fixture.h"
#include "gui_style.h"

namespace {

// The size of the screen SetUp creates. Expected off-screen places are worked out from it: a
// window leaving to the right stops at widew + 10 = 810, one leaving at the bottom at wideh + 10 =
// 610.
constexpr int widew = 800, wideh = 600;

} // namespace

// Rebuilds the base fixture's display, input and sprites at 800 x 600 and runs a real gui_manager
// on them. A slide is started with startanimation and then advances only through frame(), so the
// tests count frames exactly and read the state between two drawing steps. Windows belong to the
// test's own pointers; the desktop only links them.
class GuiFancyWindowSlide : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The same world on a screen of the layout's size.
        module.reset();
        // Sprites and input were built on the display's raw pointer, so they go before it and are
        // made again after the new one.
        sprites.reset();
        input.reset();
        display.reset();
        // The driver must list this mode before a display manager of the same size and depth is
        // created below.
        plat::video().config().drivers[0].modes.push_back({widew, wideh, 16});
        display = std::make_unique<vga_manager>(widew, wideh, 16, 0, nullptr);
        input = std::make_unique<kjm_manager>(display.get(), nullptr, nullptr);
        sprites = std::make_unique<spr_manager>(display.get(), nullptr, "system.fnt", 0);
        // The window system as the application frame starts it; its module holds the list of
        // sliding windows.
        console = std::make_unique<cns_console>(sprites.get(), input.get());
        // From here on log lines go to the fixture's capture, where the tests look for them.
        uti_setloghook(&GuiTest::capture);
        gui = std::make_unique<gui_manager>(display.get(), sprites.get(), input.get(), nullptr, console.get());
        // A fatal check, because desktop() dereferences this pointer without looking.
        ASSERT_NE(gui->getdesktop(), nullptr);
        // Saved as a file because window() reads its style back through fio_file.
        ASSERT_TRUE(style.writer().pack().save("style.win"));
    }
    void TearDown() override {
        // The manager holds raw pointers to the console and to the display, sprites and input, so
        // it goes first, then the console, then what the base fixture owns.
        gui.reset();
        console.reset();
        GuiTest::TearDown();
    }

    // A styled window on the desktop whose snapshot is width x height, resting at (x, y).
    std::unique_ptr<gui_fancywindow> window(int x, int y, int width, int height) {
        auto w = std::make_unique<gui_fancywindow>();
        fio_file pack("style.win");
        EXPECT_EQ(w->loadstyle(&pack), 0);
        // The rect is the window's inner part and the frame lies around it, so the borders are
        // taken off the wanted snapshot size. With borders 6, 5, 7, 7, window(200, 100, 400, 150)
        // gets the rect 205, 105 to 585, 236. The painted frame then spans columns 199 to 598,
        // while the snapshot rests on columns 200 to 599, one to the right.
        const int L = x + style.left - 1, T = y + style.top;
        w->setrect(uti_rect(L, T, L + width - style.left - 2 * style.right, T + height - style.top - 2 * style.bottom));
        // The desktop gets a raw pointer; the returned unique_ptr stays the owner.
        desktop().addchild(w.get());
        return w;
    }
    // One drawing step of the window system: the desktop, then the sliding windows.
    void frame() { ASSERT_EQ(gui->render(0, 0), 0); }
    gui_window& desktop() { return *gui->getdesktop(); }
    // A reference to the module's live list, so its contents change with each frame and each new
    // slide.
    const std::vector<gui_window*>& slidinglist() { return gui->getmodule().getsliding(); }
    bool sliding(const gui_window* w) {
        const auto& list = slidinglist();
        return std::find(list.begin(), list.end(), w) != list.end();
    }
    // Screen pixels of the desktop's black inside the rect.
    int black(const uti_rect& r) {
        int n = 0;
        // Clipped to the screen because a sliding rect can hang over an edge; a rect wholly
        // outside counts 0.
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, wideh); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, widew); ++x) n += px(x, y) == 0;
        return n;
    }

    guitest::TestStyle style;
    std::unique_ptr<cns_console> console;
    // Declared after the console, so it is also destroyed before it if TearDown does not get that
    // far.
    std::unique_ptr<gui_manager> gui;
};

TEST_F(GuiFancyWindowSlide, ASlideOutMovesSeventyFivePixelsAFrameAndLeavesItsParentThreeFramesAfterArriving) {
    auto w = window(200, 100, 400, 150);
    ASSERT_EQ(w->startanimation(GUI_SLIDE_OUT_RIGHT), 0);
    EXPECT_TRUE(w->isslidingout());
    ASSERT_NE(w->getsnapshot(), nullptr);
    EXPECT_EQ(w->getsnapshot()->getwidth(), 400);
    EXPECT_EQ(w->getsnapshot()->getheight(), 150);
    EXPECT_TRUE(sliding(w.get()));

    std::vector<int> lefts;
    int arrived = 0, left = 0;
    // Stops once the window has lost its parent; the limit of 30 turns a slide that does not end
    // into a failure instead of a hang.
    for (int f = 1; f <= 30 && w->getparent(); ++f) {
        frame();
        // Repeated places are skipped, so the frames after the arrival add nothing, and the place
        // is not recorded once the snapshot is gone.
        if (w->getsnapshot() && (lefts.empty() || lefts.back() != w->getsliderect().left))
            lefts.push_back(w->getsliderect().left);
        if (!arrived && w->getsliderect().left == 810) arrived = f;
        if (!w->getparent()) left = f;
        EXPECT_EQ(w->getsliderect().top, 100);
    }
    // The first frame still shows the resting place. Eight steps of 75 lead from 200 to 800, and
    // the last one is cut to 10 so that it ends exactly at 810, which is why the arrival falls on
    // frame 10.
    EXPECT_EQ(lefts, (std::vector<int>{200, 275, 350, 425, 500, 575, 650, 725, 800, 810}));
    EXPECT_EQ(arrived, 10);
    EXPECT_EQ(left, arrived + 3);
    EXPECT_FALSE(sliding(w.get()));
    // The end of the slide releases the snapshot, while the slide rect can still be read.
    EXPECT_EQ(w->getsnapshot(), nullptr);
    EXPECT_EQ(w->getslidecounter(), 0);
    EXPECT_EQ(desktop().getchildcount(), 0); // detached, not deleted
}

TEST_F(GuiFancyWindowSlide, ASlideInFromEachSideEndsAtItsRestingPlaceAndTheWindowDrawsAgain) {
    const struct {
        int mode;
        int startx, starty;
    } cases[] = {
        {GUI_SLIDE_IN_LEFT, -300 - 10, 120},
        {GUI_SLIDE_IN_RIGHT, widew + 10, 120},
        {GUI_SLIDE_IN_TOP, 100, -200 - 10},
        {GUI_SLIDE_IN_BOTTOM, 100, wideh + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto w = window(100, 120, 300, 200);
        ASSERT_EQ(w->startanimation(c.mode), 0);
        EXPECT_FALSE(w->isslidingout());
        // The path stands at its start as soon as startanimation returns, before any frame: the
        // snapshot's full size plus 10 pixels outside the edge, so 300 + 10 to the left or 200 +
        // 10 above.
        EXPECT_EQ(w->getpathmover().m_x, c.startx);
        EXPECT_EQ(w->getpathmover().m_y, c.starty);
        // Only the coordinate along the slide's axis is followed; the other one is checked at the
        // end.
        int frames = 0, previous = c.mode == GUI_SLIDE_IN_LEFT || c.mode == GUI_SLIDE_IN_RIGHT ? c.startx : c.starty;
        while (sliding(w.get()) && frames < 40) {
            frame();
            ++frames;
            // Never a step longer than the speed, on the axis of the slide only.
            const uti_rect r = w->getsliderect();
            const int now = c.mode == GUI_SLIDE_IN_LEFT || c.mode == GUI_SLIDE_IN_RIGHT ? r.left : r.top;
            EXPECT_LE(std::abs(now - previous), gui_fancywindow::slidespeed);
            previous = now;
        }
        EXPECT_FALSE(sliding(w.get()));
        EXPECT_EQ(w->getsliderect().left, 100);
        EXPECT_EQ(w->getsliderect().top, 120);
        EXPECT_EQ(w->getparent(), &desktop());
        // Arriving marks the window for repainting, since its picture came from the snapshot until
        // now.
        EXPECT_EQ(w->getdirty(), gui_repaintframes);
        // The window itself is drawn again: its bottom-right piece is where the frame puts it,
        // and the parent took back the column the snapshot covered right of it.
        EXPECT_EQ(desktop().getdirty(), gui_repaintframes);
        frame();
        const uti_rect r = w->getrect();
        EXPECT_EQ(px(r.right + style.right, r.bottom + style.bottom), raw(style.frame(GUI_PIECE_BOTTOMRIGHT).at(0, 0)));
        // The rect ends at 385 here, so the frame's last column is 398 and column 399 was covered
        // by the snapshot alone. It must be black over the rect's full height.
        EXPECT_EQ(black(uti_rect(r.right + 2 * style.right, r.top, r.right + 2 * style.right + 1, r.bottom)),
                  r.bottom - r.top);
        desktop().removechild(w.get());
    }
}

TEST_F(GuiFancyWindowSlide, TheErasersPutBackWhatTheSnapshotCoveredOnTheWay) {
    auto w = window(300, 200, 200, 120);
    ASSERT_EQ(w->startanimation(GUI_SLIDE_OUT_LEFT), 0);
    uti_rect before;
    for (int f = 1; f <= 6; ++f) {
        // Read ahead of the frame, so after the loop it holds the place of the frame before the
        // last.
        before = w->getsliderect();
        frame();
    }
    // The desktop stopped repainting after its first frames: only the erasers clean up.
    EXPECT_EQ(desktop().getdirty(), 0);
    const uti_rect now = w->getsliderect();
    ASSERT_EQ(now.left, before.left - gui_fancywindow::slidespeed);
    // The strip the snapshot gave up in the last step. Frame 6 moves it from 0 to -75, so its
    // right edge goes from 200 to 125 and the strip is 75 x 120 pixels, all of which must be black
    // again.
    const uti_rect uncovered(now.right, before.top, before.right, before.bottom);
    EXPECT_EQ(black(uncovered), (uncovered.right - uncovered.left) * (uncovered.bottom - uncovered.top));
    // Rules out a screen that is simply black everywhere: the snapshot itself must still show.
    EXPECT_LT(black(now), (now.right - now.left) * (now.bottom - now.top) / 2);
    while (sliding(w.get())) frame();
}

TEST_F(GuiFancyWindowSlide, TwoWindowsSlidingAtOnceBothArrive) {
    auto a = window(100, 100, 300, 160);
    auto b = window(450, 300, 250, 200);
    ASSERT_EQ(a->startanimation(GUI_SLIDE_IN_LEFT), 0);
    ASSERT_EQ(b->startanimation(GUI_SLIDE_OUT_BOTTOM), 0);
    EXPECT_EQ(slidinglist().size(), 2u);
    std::vector<int> alefts, btops;
    int frames = 0;
    while (!slidinglist().empty() && frames < 40) {
        frame();
        ++frames;
        // A place is recorded only while the window is listed, so the final ones are read after
        // the loop.
        if (sliding(a.get())) alefts.push_back(a->getsliderect().left);
        if (sliding(b.get())) btops.push_back(b->getsliderect().top);
    }
    // a: from -310 to 100 in steps of 75; b: from 300 to 610.
    EXPECT_EQ(alefts.front(), -310);
    EXPECT_EQ(btops.front(), 300);
    // From -310 five full steps reach 65, and the last one covers the remaining 35.
    for (size_t i = 1; i < alefts.size(); ++i) EXPECT_LE(alefts[i] - alefts[i - 1], gui_fancywindow::slidespeed);
    EXPECT_EQ(a->getsliderect().left, 100);
    EXPECT_EQ(b->getsliderect().top, wideh + 10);
    EXPECT_EQ(a->getparent(), &desktop());
    EXPECT_EQ(b->getparent(), nullptr);
    EXPECT_TRUE(slidinglist().empty());
}

TEST_F(GuiFancyWindowSlide, ANewSlideCutsTheRunningOneShortAndADeletedWindowLeavesTheList) {
    auto w = window(200, 150, 300, 200);
    ASSERT_EQ(w->startanimation(GUI_SLIDE_IN_TOP), 0);
    frame();
    frame();
    ASSERT_EQ(w->startanimation(GUI_SLIDE_OUT_RIGHT), 0);
    // The second start replaces the running slide; a second entry would move the window twice per
    // frame.
    EXPECT_EQ(slidinglist().size(), 1u);
    EXPECT_TRUE(w->isslidingout());
    EXPECT_EQ(w->getpathmover().m_x, 200);
    while (sliding(w.get())) frame();
    EXPECT_EQ(w->getparent(), nullptr);

    // The slide out detached the window, so it needs a parent again before the next slide.
    desktop().addchild(w.get());
    ASSERT_EQ(w->startanimation(GUI_SLIDE_IN_BOTTOM), 0);
    frame();
    // Destroyed in the middle of a slide: it has to leave both the sliding list and the desktop,
    // or the next frame would work on a dead pointer.
    w.reset();
    EXPECT_TRUE(slidinglist().empty());
    frame();
    EXPECT_EQ(desktop().getchildcount(), 0);
}

TEST_F(GuiFancyWindowSlide, EitherSideModesPickOneOfTheFourAndOtherModesStayPut) {
    auto w = window(200, 150, 300, 200);
    // The four places a 300 x 200 window resting at (200, 150) can start from or end at, in the
    // order left, right, top, bottom.
    const std::vector<std::pair<int, int>> offscreen = {{-310, 150}, {widew + 10, 150}, {200, -210}, {200, wideh + 10}};
    // The side is not known beforehand, so several rounds are run and each start is checked
    // against the whole set. Each start also cuts the previous slide short, since no frame runs in
    // between.
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(w->startanimation(GUI_SLIDE_IN_ANY), 0);
        EXPECT_FALSE(w->isslidingout());
        const std::pair<int, int> start(w->getpathmover().m_x, w->getpathmover().m_y);
        EXPECT_NE(std::find(offscreen.begin(), offscreen.end(), start), offscreen.end());
        ASSERT_EQ(w->startanimation(GUI_SLIDE_OUT_ANY), 0);
        EXPECT_TRUE(w->isslidingout());
        EXPECT_EQ(w->getpathmover().m_x, 200);
    }
    while (sliding(w.get())) frame();
    EXPECT_EQ(w->getparent(), nullptr);
    const std::pair<int, int> end(w->getsliderect().left, w->getsliderect().top);
    EXPECT_NE(std::find(offscreen.begin(), offscreen.end(), end), offscreen.end());

    desktop().addchild(w.get());
    // This mode is accepted and the window joins no side: the path's x is 0, and when the slide is
    // over the window still has its parent.
    ASSERT_EQ(w->startanimation(12), 0);
    EXPECT_EQ(w->getpathmover().m_x, 0);
    while (sliding(w.get())) frame();
    EXPECT_EQ(w->getparent(), &desktop());
}

TEST_F(GuiFancyWindowSlide, AWindowTooLargeForASnapshotDoesNotSlide) {
    gui_fancywindow w;
    // No style is loaded, so there are no borders and the snapshot would be as large as the rect,
    // one pixel over the limit of 4096.
    w.setrect(uti_rect(0, 0, gui_fancywindow::maxsnapshotside + 1, 100));
    desktop().addchild(&w);
    EXPECT_EQ(w.startanimation(GUI_SLIDE_IN_LEFT), -1);
    EXPECT_TRUE(logged("\ngui_fancywindow::startanimation: no snapshot of 4097 x 100 pixels."));
    EXPECT_FALSE(sliding(&w));
    // The refusal comes without leaving a half-started slide behind.
    EXPECT_EQ(w.getslidecounter(), 0);
    desktop().removechild(&w);
}

TEST_F(GuiFancyWindowSlide, TheSlideSoundPlaysWhenOneIsSet) {
    snd_manager sound(nullptr);
    snd_soundeffect swish;
    snd_waveformat format;
    format.tag = 1;
    format.channels = 1;
    format.samplerate = 22050;
    // The format has to agree with itself: one 16-bit channel makes 2 bytes a sample, and 22050
    // samples make 44100 bytes a second.
    format.avgbytespersec = 44100;
    format.blockalign = 2;
    format.bitspersample = 16;
    if (swish.createbuffer(&sound, 64, format, 1) < 0) GTEST_SKIP() << "no headless sound device";
    auto w = window(200, 150, 300, 200);
    ASSERT_EQ(w->startanimation(GUI_SLIDE_IN_LEFT), 0);
    // The first slide runs without a sound set and must leave the effect alone; this makes the
    // check after the second slide meaningful.
    EXPECT_FALSE(swish.playedthisframe());
    gui->getmodule().setslidesound(&swish);
    ASSERT_EQ(w->startanimation(GUI_SLIDE_IN_LEFT), 0);
    EXPECT_TRUE(swish.playedthisframe());
    // The effect is local to this test while the module lives until TearDown, so the module has to
    // let go of it first.
    gui->getmodule().setslidesound(nullptr);
    swish.release();
}
