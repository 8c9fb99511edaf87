// The GUI manager driven frame by frame with scripted input on the headless platform.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/fsm/fsm_state.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/kjm/kjm_keynames.h"
#include "gui/gui_window_button.h"
#include "gui/gui_window_desktop.h"
#include "gui/gui_slide.h"
#include "gui/gui_window_progbar.h"
#include "gui_fixture.h"
#include "gui_pack.h"
#include "platform/input/key_codes.h"

namespace {

// Records what the manager does to it, as "name.event(x,y)".
class recorder : public gui_window {
public:
    // The log is held by reference and shared by the recorders of a test, so its order is the
    // order of events across all of them. It has to be declared before the recorders that write to
    // it.
    recorder(std::string name, std::vector<std::string>& log, int l, int t, int r, int b)
        : name_(std::move(name)), log_(log) {
        setrect(uti_rect(l, t, r, b));
    }
    // Goes through note(), which counts this event in overs and keeps it out of the log, so tests
    // can compare the log exactly however many frames the mouse rests on a window.
    int mouseover() override { return note("over"); }
    int lbuttondown(int x, int y) override {
        // The base class still handles the press, so what a plain window does on one stays part of
        // the tests. lbuttonup and click replace the base handlers entirely.
        gui_window::lbuttondown(x, y);
        return note("down", x, y);
    }
    int lbuttonup(int x, int y) override { return note("up", x, y); }
    int click(int x, int y) override { return note("click", x, y); }
    int keypress(int key) override { return note("key", key); }
    // The comma operator records the event first and then returns true, since note() itself
    // returns 0.
    bool oncancel() override { return note("cancel"), true; }
    bool onok() override { return note("ok"), true; }
    bool candrag() override { return dragging; }
    // Marks the payload with 42 so that ondrop can show the same data arrived. The result decides
    // the drag: 0 lets it start, and the 1 that a test puts in refuse turns it down, although the
    // payload was already written.
    int begindrag(gui_draganddropdata* d) override {
        note("begindrag");
        d->payload[0] = 42;
        return refuse;
    }
    // Keeps the payload mark and the source for the test to compare. The point noted is in screen
    // coordinates, unlike the ones in down, up and click: a drop at (200,60) on a window at
    // (150,20) is logged as (200,60).
    int ondrop(gui_draganddropdata* d) override {
        dropped = d->payload[0];
        dropsource = d->source;
        return note("drop", d->dropx, d->dropy);
    }
    int gettype() const override { return type; }
    // With no client offset a child sits exactly at its parent's corner plus its own rectangle, so
    // the expected coordinates need no allowance for a title bar.
    uti_point getclientoffset() const override { return uti_point(0, 0); }

    // Builds one log entry. -999 stands for "not given", so an event has no, one or two numbers:
    // note("ok") gives "w.ok", note("key", 65) gives "w.key(65)" and note("up", 3, 4) gives
    // "w.up(3,4)". It returns 0 so that handlers can record and return in one statement.
    int note(const char* what, int x = -999, int y = -999) {
        std::string e = name_ + "." + what;
        if (x != -999) e += "(" + std::to_string(x) + (y != -999 ? "," + std::to_string(y) : "") + ")";
        if (e != name_ + ".over")
            log_.push_back(e);
        else
            ++overs;
        return 0;
    }

    bool dragging = false;
    int refuse = 0;
    int dropped = 0;
    // Compared by address in the tests and not owned.
    gui_window* dropsource = nullptr;
    int overs = 0;
    int type = GUI_TYPE_WINDOW;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Answers its buttons by opening a message box and keeping the answer.
class asker : public gui_window {
public:
    explicit asker(gui_manager& g) : gui(g) {}
    // The call to messagebox runs whole frames before it returns, so the answer is stored only
    // once the box has been answered, while this handler is still on the stack. Codes other than a
    // click open nothing.
    int oncommand(gui_window*, int code, int) override {
        if (code == GUI_CMD_CLICK) answers.push_back(gui.messagebox("Are you sure?", 0));
        return 0;
    }
    gui_manager& gui;
    std::vector<int> answers;
};

// A state with empty behaviour that counts how often it is entered and left, which shows whether a
// requested change has really taken place.
class countstate : public fsm_state {
public:
    void fadeout(float) override {}
    void fadein(float) override {}
    void init() override { ++inits; }
    void uninit() override { ++uninits; }
    int process() override { return 0; }
    int render() override { return 0; }
    int inits = 0, uninits = 0;
};

} // namespace

using GuiManager = GuiManagerTest;

// The two windows overlap between 80 and 120, and high, added last, lies on top there. Coordinates
// arrive relative to the window: 100 - 80 = 20.
TEST_F(GuiManager, ClicksReachTheTopmostWindowUnderTheMouseAndNothingElse) {
    std::vector<std::string> log;
    recorder low("low", log, 20, 20, 120, 120), high("high", log, 80, 80, 200, 200);
    desktop().addchild(&low);
    desktop().addchild(&high);
    click(100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"high.down(20,20)", "high.up(20,20)", "high.click(20,20)"}));
    // A covered window is not even told that the mouse is over it, although (100,100) lies inside
    // its rectangle.
    EXPECT_EQ(low.overs, 0);
    log.clear();
    click(40, 50); // only low is there: it comes to the front
    EXPECT_EQ(log, (std::vector<std::string>{"low.down(20,30)", "low.up(20,30)", "low.click(20,30)"}));
    // The back of the child list is the topmost window, so coming to the front means moving to the
    // end of it.
    EXPECT_EQ(desktop().getchildren().back(), &low);
    log.clear();
    click(100, 100); // now low is on top there
    // The same point as in the first click, now measured from low's corner: 100 - 20 = 80.
    EXPECT_EQ(log.front(), "low.down(80,80)");
    EXPECT_GT(low.overs, 0); // the mouse over it with the button up
}

// While a modal window is set, windows outside it get neither clicks nor mouseover, but its own
// children work as usual.
TEST_F(GuiManager, AModalWindowTakesAllInputUntilItCloses) {
    std::vector<std::string> log;
    recorder other("other", log, 10, 10, 100, 100);
    recorder dialog("dialog", log, 150, 50, 300, 200);
    recorder inner("inner", log, 10, 10, 60, 40);
    desktop().addchild(&other);
    desktop().addchild(&dialog);
    dialog.addchild(&inner);
    gm().setmodal(&dialog);
    click(50, 50);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(other.overs, 0);
    // inner starts at 150 + 10 = 160 across and 50 + 10 = 60 down, so a click at (170,70) reaches
    // it as (10,10).
    click(150 + 20, 50 + 20);
    EXPECT_EQ(log, (std::vector<std::string>{"inner.down(10,10)", "inner.up(10,10)", "inner.click(10,10)"}));
    log.clear();
    // Taking the modal window off the desktop is enough to end its hold. Nobody calls
    // setmodal(nullptr) here, and the next click already reaches other.
    desktop().removechild(&dialog);
    EXPECT_EQ(gm().getmodal(), nullptr);
    click(50, 50);
    EXPECT_EQ(log.front(), "other.down(40,40)");
}

TEST_F(GuiManager, ALoadedDialogBlocksTheControlsOfTheWindowItSitsOn) {
    std::vector<std::string> log;
    recorder control("control", log, 10, 10, 100, 100);
    control.type = GUI_TYPE_BUTTON;
    recorder dialog("dialog", log, 150, 50, 300, 200);
    desktop().addchild(&control);
    // Checked before the dialog is there, so that the refusal further down can be put down to the
    // dialog alone.
    EXPECT_TRUE(gui->isinputallowed(&control));
    desktop().addchild(&dialog);
    dialog.setmodal(true); // the modal byte of a window-file root
    EXPECT_FALSE(gui->isinputallowed(&control));
    click(50, 50);
    EXPECT_TRUE(log.empty());
}

// A press captures the mouse for its window until the release, wherever the mouse goes in between.
TEST_F(GuiManager, CaptureFollowsAPressDraggedOutsideTheWindow) {
    std::vector<std::string> log;
    recorder a("a", log, 20, 20, 80, 80), b("b", log, 150, 20, 250, 120);
    desktop().addchild(&a);
    desktop().addchild(&b);
    mouse(30, 30);
    button(true);
    frame();
    mouse(200, 60); // over b, still held
    // Several held frames over b, so that a manager handing the capture to the window under the
    // mouse would have time to do it.
    frame(3);
    EXPECT_EQ(gm().getcaptured(), &a);
    button(false);
    frame();
    // a hears the release where it happened, in its own coordinates; b hears nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"a.down(10,10)", "a.up(180,40)", "a.click(180,40)"}));
    // Even the mouseover is withheld from b while a holds the capture.
    EXPECT_EQ(b.overs, 0);
    EXPECT_EQ(gm().getcaptured(), nullptr);
}

// The manager passes a release to the pressed window even when it happens outside, so the button
// itself has to decide whether it makes a click. These cases cover that decision.
TEST_F(GuiManager, AButtonClicksOnceAlsoWhenTheMouseLeftItAndCameBack) {
    struct listener : gui_window {
        int clicks = 0;
        // The comparison adds 1 for a click and 0 for any other code, and the comma then makes the
        // handler return 0.
        int oncommand(gui_window*, int code, int) override { return clicks += code == GUI_CMD_CLICK, 0; }
    } parent;
    parent.setrect(uti_rect(0, 0, 300, 200));
    gui_window_button okb;
    okb.setrect(uti_rect(20, 20, 100, 44));
    desktop().addchild(&parent);
    parent.addchild(&okb);
    frame(); // painted: the plain window's title bar sets its client offset
    const uti_point o = parent.getclientoffset();
    // Screen position of a point 10 pixels inside the button: its own corner, plus the client
    // offset of the parent, which lies at (0,0).
    const int bx = 20 + o.x + 10, by = 20 + o.y + 10;
    // The three cases are a plain click, a release 200 pixels to the right of the press, which
    // must not click, and a wander outside with a return before the release, which must click
    // exactly once.
    struct Case {
        std::vector<std::pair<int, int>> moves; // while held
        std::pair<int, int> release;
        int clicks;
    } cases[] = {
        {{}, {bx, by}, 1},
        {{{bx + 200, by}}, {bx + 200, by}, 0},
        {{{bx + 200, by}, {bx + 100, by + 100}}, {bx + 5, by}, 1},
    };
    for (const Case& c : cases) {
        parent.clicks = 0;
        mouse(bx, by);
        button(true);
        frame();
        for (auto [x, y] : c.moves) {
            mouse(x, y);
            frame();
        }
        mouse(c.release.first, c.release.second);
        button(false);
        // The second frame, with the button already up, would show a click sent twice.
        frame(2);
        EXPECT_EQ(parent.clicks, c.clicks);
        // Holds for the release outside as well: the button must not stay drawn as pressed when no
        // click came of it.
        EXPECT_FALSE(okb.ispressed());
    }
}

// The press is 10 pixels inside the window and the mouse ends at (90,75), which is 30 right and 15
// down of (60,60). The window keeps its distance to the mouse and moves from (50,50) to (80,65).
TEST_F(GuiManager, AMovableWindowFollowsTheMouseWhileHeld) {
    std::vector<std::string> log;
    recorder w("w", log, 50, 50, 150, 120);
    w.setmovable(true);
    desktop().addchild(&w);
    mouse(60, 60);
    button(true);
    frame();
    for (int i = 1; i <= 3; ++i) {
        mouse(60 + 10 * i, 60 + 5 * i);
        frame();
    }
    EXPECT_EQ(w.getrect().left, 80);
    EXPECT_EQ(w.getrect().top, 65);
    // The moved window must have marked part of the desktop for redrawing.
    EXPECT_GT(desktop().getdirty(), 0);
    button(false);
    frame();
}

// Counts the delay exactly: one frame takes in the move, 51 idle frames still show nothing, and
// the 52nd idle frame shows the tooltip.
TEST_F(GuiManager, ATooltipShowsAfterTheDelayAndHidesOnMove) {
    std::vector<std::string> log;
    recorder w("w", log, 20, 20, 200, 200);
    w.settooltip("Helpful words");
    desktop().addchild(&w);
    mouse(60, 70);
    frame(); // the move: idle again
    frame(51);
    EXPECT_FALSE(gui->istooltipshown());
    frame();
    EXPECT_TRUE(gui->istooltipshown());
    EXPECT_EQ(gui->gettooltip().gettext(), "Helpful words");
    EXPECT_EQ(gui->gettooltip().getrect().left, 60 + 15);
    EXPECT_EQ(gui->gettooltip().getrect().top, 70 + 15);
    EXPECT_TRUE(is(60 + 15 + 1, 70 + 15 + 2, guitest::ink)); // drawn, text in the box
    EXPECT_TRUE(gui->gettooltip().isboxed());                // the first time too
    EXPECT_TRUE(is(60 + 15 - 3, 70 + 15 - 3, 0xffffff));     // the box's border
    mouse(64, 74);                                           // 4 pixels: still resting
    frame();
    EXPECT_TRUE(gui->istooltipshown());
    mouse(69, 74); // 5 pixels: moved
    frame(2);
    EXPECT_FALSE(gui->istooltipshown());
    EXPECT_TRUE(gui->gettooltip().isboxed());
}

// The tooltip must not outlive the window it belongs to, and the window uncovered beneath a still
// mouse must wait the full delay instead of taking over the count that had already run.
TEST_F(GuiManager, ATooltipGoesWithItsWindowAndTheOneBelowWaitsForARestOfItsOwn) {
    enum class Gone { removed, hidden, deleted };
    for (const Gone gone : {Gone::removed, Gone::hidden, Gone::deleted}) {
        SCOPED_TRACE(int(gone));
        std::vector<std::string> log;
        recorder below("below", log, 10, 10, 300, 300);
        below.settooltip("Below");
        auto w = std::make_unique<recorder>("w", log, 20, 20, 200, 200);
        w->settooltip("Helpful words");
        desktop().addchild(&below);
        desktop().addchild(w.get());
        mouse(60, 70);
        // One frame for the move and 52 idle ones, the shortest wait that shows the tooltip.
        frame(53);
        ASSERT_TRUE(gui->istooltipshown());
        // The mouse stays where it is while the window goes (a dialog closed by its button).
        if (gone == Gone::removed) desktop().removechild(w.get());
        if (gone == Gone::hidden) w->sethidden(true);
        if (gone == Gone::deleted) w.reset();
        // A single frame is enough to notice that the window has gone, even when it was deleted
        // and its pointer can no longer be used.
        frame();
        EXPECT_FALSE(gui->istooltipshown());
        EXPECT_GT(desktop().getdirty(), 0) << "what it covered is drawn again";
        // With the frame above this makes 51 and still nothing shows. The two that follow bring it
        // to 53, the same full wait as after a move.
        frame(50);
        EXPECT_FALSE(gui->istooltipshown());
        frame(2);
        EXPECT_TRUE(gui->istooltipshown());
        EXPECT_EQ(gui->gettooltip().gettext(), "Below");
        // In the hidden case the window is still a child and has to be taken off. After the
        // removed case this repeats a removal, and after the deleted case w is null and skipped.
        if (w) desktop().removechild(w.get());
        desktop().removechild(&below);
        // Moving the mouse away makes the next round begin with a move, so its count starts
        // afresh.
        mouse(0, 0);
        frame();
    }
}

// A fancy button skips most of the wait: its idle counter goes to 45 at once, so the tooltip needs
// 8 idle frames instead of 52. From there the steps are the usual ones, text set at 50 and box
// shown at 52.
TEST_F(GuiManager, AFancyButtonShowsItsTooltipSooner) {
    std::vector<std::string> log;
    recorder w("w", log, 20, 20, 200, 200);
    w.type = GUI_TYPE_FANCYBUTTON;
    w.settooltip("Sooner");
    desktop().addchild(&w);
    mouse(60, 70);
    frame();
    frame(); // the first idle frame jumps the counter to 45
    EXPECT_EQ(gui->getidlecounter(), 45);
    frame(5); // 50: the text is set
    EXPECT_EQ(gui->gettooltip().gettext(), "Sooner");
    frame();
    EXPECT_FALSE(gui->istooltipshown());
    frame();
    EXPECT_TRUE(gui->istooltipshown());
}

// Wherever the mouse rests, the tooltip's whole box is on the screen: its border closed on all
// four sides and every glyph of its text inside it. Near the right and bottom edges it moves
// left and up; a text wider than the screen is cut short with an ellipsis.
TEST_F(GuiManager, ATooltipStaysWhollyOnTheScreen) {
    // Paints nothing, so every border or text pixel found on the screen must come from the
    // tooltip. A plain window would draw its own frame and title bar.
    struct quiet : gui_window {
        int wm_paint(int, int) override { return 0; }
    };
    struct place {
        const char* what;
        int x, y;
        std::string text;
    };
    const place places[] = {
        {"near the right edge", screenw - 5, 100, "A new team with the selected player"},
        {"in the bottom-right corner", screenw - 1, screenh - 1, "Corner"},
        {"near the bottom edge", 50, screenh - 2, "Low"},
        {"in the top-left corner", 0, 0, "Top"},
        {"wider than the screen", 100, 100, std::string(80, 'W')},
    };
    constexpr uint32_t border = 0xffffff;
    // Every glyph of the test font fills a block of 40 pixels, so text can be checked by counting:
    // "Low" must give 3 * 40 = 120 ink pixels.
    constexpr int glyphink = 5 * 8; // a glyph's solid block
    for (const place& p : places) {
        SCOPED_TRACE(p.what);
        quiet w;
        w.setrect(uti_rect(0, 0, screenw, screenh));
        w.settooltip(p.text.c_str());
        desktop().addchild(&w);
        mouse(p.x, p.y);
        frame(53);
        ASSERT_TRUE(gui->istooltipshown());
        // The border's extent; then every pixel along its four sides is border.
        int l = screenw, t = screenh, r = -1, b = -1;
        for (int y = 0; y < screenh; ++y)
            for (int x = 0; x < screenw; ++x)
                if (is(x, y, border)) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        // The search starts from an inverted extent, l at screenw and r at -1, so these two checks
        // also stop the test when no border pixel was found at all.
        ASSERT_GT(r, l);
        ASSERT_GT(b, t);
        // The mouse's arrow is drawn last, over whatever lies under the mouse.
        const auto line = [&](int x, int y) {
            // Pixels under the arrow count as border because their real colour can't be seen
            // there. Without this a box pushed under the mouse near an edge would seem to have
            // gaps.
            const bool arrow = x >= p.x && x < p.x + guitest::widgetw(GUI_WIDGET_ARROW) && y >= p.y &&
                               y < p.y + guitest::widgeth(GUI_WIDGET_ARROW);
            return arrow || is(x, y, border);
        };
        // A missing corner pixel is counted twice, once for each side it belongs to, which does no
        // harm as the sum has to be 0.
        int gaps = 0;
        for (int x = l; x <= r; ++x) gaps += !line(x, t) + !line(x, b);
        for (int y = t; y <= b; ++y) gaps += !line(l, y) + !line(r, y);
        EXPECT_EQ(gaps, 0) << "box " << l << "," << t << " to " << r << "," << b;
        // The text inside the box, whole: a block for each glyph, none outside.
        const std::string shown = gui->gettooltip().gettext().c_str();
        // Spaces leave no ink and are left out of the count. The text is read back from the
        // tooltip because a long one has been shortened.
        const int glyphs = int(std::count_if(shown.begin(), shown.end(), [](char c) { return c != ' '; }));
        EXPECT_EQ(count(l, t, r, b, guitest::ink), glyphs * glyphink);
        // The same count over the whole screen as inside the box means that no part of a glyph was
        // drawn outside it.
        EXPECT_EQ(count(0, 0, screenw - 1, screenh - 1, guitest::ink), glyphs * glyphink);
        // The length of 80 picks out the one text that is too wide. It must keep its start and end
        // in three dots, while the others are shown unchanged.
        if (p.text.size() == 80) {
            EXPECT_EQ(shown.substr(shown.size() - 3), "...");
            EXPECT_EQ(shown.substr(0, 3), "WWW");
        } else {
            EXPECT_EQ(shown, p.text);
        }
        // Selects the top-left case, where the box needs no shift: its text begins at 15 and its
        // border lies 3 pixels further out, at 12.
        if (p.x == 0) {
            EXPECT_EQ(l, 15 - 3) << "where nothing is in the way, 15 pixels right of and below the mouse";
        }
        desktop().removechild(&w);
        mouse(screenw / 2, screenh / 2);
        frame();
    }
}

// A held press on a window whose candrag is true turns into a drag. The data goes to the window
// under the release point, which is not the one that was pressed.
TEST_F(GuiManager, DragAndDropDeliversItsDataToTheWindowUnderTheDropPoint) {
    std::vector<std::string> log;
    recorder source("source", log, 20, 20, 80, 80), target("target", log, 150, 20, 250, 120);
    source.dragging = true;
    desktop().addchild(&source);
    desktop().addchild(&target);
    mouse(30, 30);
    button(true);
    frame(2); // the drag starts on the first held frame
    ASSERT_NE(gm().getdrag(), nullptr);
    // The dragged picture uses the manager's own cursor sprite here, as the source's begindrag
    // sets no picture.
    EXPECT_EQ(gm().getdrag()->picture.getsprite(), gm().getcursor());
    mouse(200, 60);
    frame();
    button(false);
    frame();
    EXPECT_EQ(gm().getdrag(), nullptr);
    EXPECT_EQ(target.dropped, 42);
    EXPECT_EQ(target.dropsource, &source);
    // Searched for and not compared with the whole log, because the drag also leaves other
    // entries, such as the source's begindrag.
    EXPECT_NE(std::find(log.begin(), log.end(), "target.drop(200,60)"), log.end());

    // Refused: no data, and the press and release go on as usual.
    log.clear();
    // From here begindrag returns 1. The press must then behave like an ordinary one and end in a
    // click on the source.
    source.refuse = 1;
    mouse(30, 30);
    button(true);
    frame(3);
    EXPECT_EQ(gm().getdrag(), nullptr);
    button(false);
    frame();
    EXPECT_EQ(log.back(), "source.click(10,10)");
}

// The desktop is shrunk to 200 by 200 so that (300,220) lies on the screen but on no window, not
// even the desktop.
TEST_F(GuiManager, ADropOutsideEveryWindowDeletesTheData) {
    std::vector<std::string> log;
    desktop().setrect(uti_rect(0, 0, 200, 200));
    recorder source("source", log, 20, 20, 80, 80);
    source.dragging = true;
    desktop().addchild(&source);
    mouse(30, 30);
    button(true);
    frame(2);
    ASSERT_NE(gm().getdrag(), nullptr);
    mouse(300, 220);
    button(false);
    frame();
    EXPECT_EQ(gm().getdrag(), nullptr);
    // begindrag had written 42 into the payload, so a 0 here proves that the data was not handed
    // back to its source as a drop.
    EXPECT_EQ(source.dropped, 0);
}

// Escape asks for a cancel and Enter for an ok, once for each press however long the key is held.
// With no modal window the desktop is asked, otherwise the modal window alone.
TEST_F(GuiManager, EscapeHeldForFramesCancelsOnceAndOnlyTheModalWindowIsAsked) {
    std::vector<std::string> log;
    struct cancelling : gui_window {
        std::vector<std::string>* log;
        bool oncancel() override { return log->push_back("desktop.cancel"), true; }
        bool onok() override { return log->push_back("desktop.ok"), true; }
    };
    auto d = std::make_unique<cancelling>();
    d->log = &log;
    d->setrect(uti_rect(0, 0, screenw, screenh));
    // Ownership goes to the manager with the move below, so a plain pointer is kept for adding a
    // child later.
    cancelling* dp = d.get();
    gui->setdesktop(std::move(d));
    const int esc = kjm_getkeybyname("Escape (ESC)"), enter = kjm_getkeybyname("Enter");
    src().set_key(esc, true);
    frame(5);
    src().set_key(esc, false);
    frame();
    src().set_key(esc, true);
    frame(2);
    src().set_key(esc, false);
    // Two presses, held for five and two frames, give two entries. A cancel for each held frame
    // would have given seven.
    EXPECT_EQ(log, (std::vector<std::string>(2, "desktop.cancel")));
    log.clear();
    recorder dialog("dialog", log, 10, 10, 100, 100);
    dp->addchild(&dialog);
    gm().setmodal(&dialog);
    src().set_key(enter, true);
    frame(3);
    src().set_key(enter, false);
    frame();
    // The desktop's onok would have logged "desktop.ok", so a single entry also shows that the
    // question did not travel on to it.
    EXPECT_EQ(log, (std::vector<std::string>{"dialog.ok"}));
}

// A typed key goes to the window that owns the caret, and is then used up so that nothing else
// reads it as new.
TEST_F(GuiManager, TypedKeysGoToTheCaretsOwnerWhenItIsInFront) {
    std::vector<std::string> log;
    gui_window parent;
    parent.setrect(uti_rect(0, 0, 200, 100));
    recorder box("box", log, 10, 10, 100, 30);
    desktop().addchild(&parent);
    parent.addchild(&box);
    // Set directly, without a click on the box, so the log holds nothing but the key.
    gm().getcaret().owner = &box;
    src().set_key(plat::key::a, true);
    frame();
    src().set_key(plat::key::a, false);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"box.key(" + std::to_string(int(plat::key::a)) + ")"}));
    EXPECT_EQ(input->getlastnewkey(), 0); // taken
    // Behind a sibling: no key.
    gui_window cover;
    // Added after box and so in front of it in the child order. box still owns the caret, yet it
    // must not hear the key.
    parent.addchild(&cover);
    src().set_key(plat::key::b, true);
    frame();
    src().set_key(plat::key::b, false);
    EXPECT_EQ(log.size(), 1u);
}

// messagebox blocks its caller while it runs frames of its own. The script in onframe plays the
// user during them, and a state change requested meanwhile has to wait until the box has closed,
// since the caller's window is still in use.
TEST_F(GuiManager, AMessageBoxOpenedFromACommandRunsNestedFramesAndReturnsTheButton) {
    asker page(*gui);
    page.setrect(uti_rect(0, 0, screenw, screenh));
    gui_window_button ask;
    ask.setrect(uti_rect(20, 20, 100, 44));
    desktop().addchild(&page);
    page.addchild(&ask);
    fsm_statemachine states;
    countstate a, b;
    states.gotostate(&a);
    // A first update puts the machine into state a, so there is a current state for the later
    // change to leave.
    states.update();
    gui->setstatemachine(&states);

    gui_window_msgbox& box = gui->getownmsgbox();
    frame(); // painted: the plain window's title bar sets its client offset
    // Called for each nested frame with its number. Frame 2 asks for state b, 3 holds Escape, 4
    // holds Enter, 6 presses OK and 7 releases it.
    onframe = [&](int n) {
        if (n == 2) states.gotostate(&b); // a state change asked for inside the box
        // Escape and Enter do nothing in the plain box.
        src().set_key(kjm_getkeybyname("Escape (ESC)"), n == 3);
        src().set_key(kjm_getkeybyname("Enter"), n == 4);
        // Then the OK button is pressed and released.
        const uti_rect r = box.okbutton().getrect(), br = box.getrect();
        // Worked out anew in each frame, because the box gets its place when it is shown, after
        // this function has been written.
        const uti_point o = box.getclientoffset();
        mouse(br.left + o.x + r.left + 5, br.top + o.y + r.top + 5);
        button(n == 6);
        states.update(); // what the frame's doevents does: held back
    };
    const uti_point o = page.getclientoffset();
    // Does not return until the box has been answered, as the button's command opens it from
    // within the click.
    click(20 + o.x + 5, 20 + o.y + 5);
    ASSERT_EQ(page.answers, std::vector<int>{1});
    // Seven frames mean that the release of OK ended the box. A smaller number would mean that
    // Escape or Enter had closed it.
    EXPECT_EQ(nestedframes, 7);
    EXPECT_EQ(box.getparent(), nullptr);
    EXPECT_EQ(gm().getmodal(), nullptr);
    EXPECT_EQ(gui->getmsgboxdepth(), 0);
    // a was never left, although its replacement was requested in frame 2 and update() ran in
    // every frame after that.
    EXPECT_EQ(a.uninits, 0);
    EXPECT_EQ(states.getcurrentstate(), &a); // the change waited for the box
    // The request was kept, not dropped: the first update after the box carries it out.
    states.update();
    EXPECT_EQ(states.getcurrentstate(), &b);
}

// A box answered over a modal dialog gives the dialog its keys back, and the caret to the
// text box that had it; what the box's frames changed is not undone.
TEST_F(GuiManager, AMessageBoxGivesTheModalWindowAndTheCaretBackWhenItGoes) {
    std::vector<std::string> log;
    const int esc = kjm_getkeybyname("Escape (ESC)");
    gui_window_msgbox& box = gui->getownmsgbox();
    // Sets the result directly, which spares these cases the mouse work. Waiting until frame 3
    // leaves time for what happens in frame 1 to take effect.
    const auto answer = [&](int n) { // as OK would, on the third nested frame
        if (n == 3) box.setresult(1);
    };
    // One thing that may happen while the box waits, with the modal window and caret expected
    // afterwards. The dialog gets both back if it is still on the screen and no other modal window
    // has taken its place.
    struct dialogcase {
        const char* what;
        std::function<void(int, recorder&, recorder&, recorder&)> during; // nested frame, dialog, text, other
        const char* modal;                                                // after: "dialog", "other" or ""
        bool caretback;
    };
    const std::vector<dialogcase> cases = {
        {"nothing else happens", [](int, recorder&, recorder&, recorder&) {}, "dialog", true},
        {"the frames put up another modal window",
         [this](int n, recorder&, recorder&, recorder& other) {
             if (n == 1) desktop().addchild(&other), gm().setmodal(&other);
         },
         "other", false},
        {"the dialog leaves the screen",
         [](int n, recorder& dialog, recorder&, recorder&) {
             if (n == 1) dialog.getparent()->removechild(&dialog);
         },
         "", false},
    };
    for (const dialogcase& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        nestedframes = 0;
        recorder dialog("dialog", log, 100, 100, 400, 300), text("text", log, 10, 10, 100, 30),
            other("other", log, 500, 10, 600, 60);
        desktop().addchild(&dialog);
        dialog.addchild(&text);
        gm().setmodal(&dialog);
        gm().getcaret().owner = &text;
        onframe = [&](int n) {
            // Clears the caret in every case, so finding it at text afterwards proves that it was
            // given back and not merely left alone.
            if (n == 1) gm().getcaret().owner = nullptr; // as a click on the box would
            c.during(n, dialog, text, other);
            answer(n);
        };
        EXPECT_EQ(gui->messagebox("Not saved.", 0), 1);
        // The script refers to variables of this round by reference, so it is dropped before they
        // go out of scope.
        onframe = nullptr;
        gui_window* wanted = std::string(c.modal) == "dialog"  ? &dialog
                             : std::string(c.modal) == "other" ? &other
                                                               : nullptr;
        EXPECT_EQ(gm().getmodal(), wanted);
        // When the dialog does not get its modal place back, its text box does not get the caret
        // either.
        EXPECT_EQ(gm().getcaret().owner, c.caretback ? &text : nullptr);
        // Escape goes where the input is, as before the box.
        src().set_key(esc, true);
        frame();
        src().set_key(esc, false);
        frame();
        // With no modal window expected, neither recorder has to hear Escape, so nothing is looked
        // up.
        if (wanted) {
            EXPECT_NE(std::find(log.begin(), log.end(), std::string(c.modal) + ".cancel"), log.end());
        }
        // Leaves nothing pointing at this round's recorders before they are destroyed. In the
        // first and third cases other was never added, and removing it is harmless.
        gm().setmodal(nullptr);
        gm().getcaret().owner = nullptr;
        desktop().removechild(&dialog);
        desktop().removechild(&other);
    }
    // A dialog deleted while the box waits is not given anything back.
    {
        auto* gone = new recorder("gone", log, 100, 100, 400, 300);
        desktop().addchild(gone);
        gm().setmodal(gone);
        nestedframes = 0;
        onframe = [&](int n) {
            // The manager remembered this window before the box opened, so it must notice the
            // deletion and not write the old pointer back as the modal window.
            if (n == 1) delete gone;
            answer(n);
        };
        EXPECT_EQ(gui->messagebox("Gone.", 0), 1);
        onframe = nullptr;
        EXPECT_EQ(gm().getmodal(), nullptr);
    }
}

// Fixes the layout of the built-in box: 100 pixels free on the left and right, with a height of
// 100 for a one-line text.
TEST_F(GuiManager, TheOwnMessageBoxIsLaidOutAcrossTheScreen) {
    gui_window_msgbox& box = gui->getownmsgbox();
    desktop().addchild(&box);
    box.show("Text", 0);
    const uti_rect r = box.getrect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, (screenh - 50) / 2);
    EXPECT_EQ(r.right - r.left, screenw - 200);
    EXPECT_EQ(r.bottom - r.top, 100);
    const uti_rect ok = box.okbutton().getrect();
    // The OK button is 50 wide and centred in the box, hence half of what is left of the box's
    // width.
    EXPECT_EQ(ok.left, (screenw - 200 - 50) / 2);
    EXPECT_EQ(ok.top, 100 - 30 - 25);
    EXPECT_EQ(ok.right - ok.left, 50);
    EXPECT_EQ(box.okbutton().gettext(), "OK");
    EXPECT_EQ(box.label().gettext(), "Text");
    EXPECT_EQ(box.label().getrect().left, 50);
    EXPECT_EQ(box.icon().geticon().getfirst(), GUI_WIDGET_MESSAGEICON);
    // show() makes the box modal by itself, with no call to setmodal from here.
    EXPECT_EQ(gm().getmodal(), &box);
    EXPECT_EQ(box.getchildcount(), 3);
    // The manager keeps one box and shows it again and again, so its controls must be reused and
    // not added once more.
    box.show("Again", 0); // shown twice: still three controls
    EXPECT_EQ(box.getchildcount(), 3);
    // The box belongs to the manager, so the test takes it off the desktop again instead of
    // leaving it there.
    desktop().removechild(&box);
}

TEST_F(GuiManager, TheOwnMessageBoxBreaksALongMessageIntoLinesAndGrowsForThem) {
    gui_window_msgbox& box = gui->getownmsgbox();
    desktop().addchild(&box);
    // Words of five glyphs: each fits the text's 55 pixels, two do not.
    box.show("abcde fghij klmno pqrst", 0);
    // Two words with a space between them are too wide for one line, so each space turns into a
    // line break and the box grows beyond its one-line height of 100.
    EXPECT_EQ(box.label().gettext(), "abcde\nfghij\nklmno\npqrst");
    EXPECT_GT(box.getrect().bottom - box.getrect().top, 100);
    desktop().removechild(&box);
}

// A window whose window file did not load has none of its controls: opened, it would hold
// every key and click with nothing to answer them.
TEST_F(GuiManager, AWindowWhoseFileDidNotLoadIsNotOpenedAndTheRefusalSaysWhich) {
    gui_window behind;
    desktop().addchild(&behind);
    gm().setmodal(&behind);
    std::vector<const gui_window*> told;
    // The callback writes to a local vector by reference. It is replaced by nullptr further down,
    // before that vector is gone.
    gui->setrefusal([&told](const gui_window& w) { told.push_back(&w); });

    gui_window missing;
    EXPECT_LT(missing.loadpack("gone.sre"), 0);
    EXPECT_EQ(missing.getpackname(), "gone.sre");
    EXPECT_GT(missing.getpackproblem().getlength(), 0);
    EXPECT_EQ(gui->opendialog(missing), -1);
    EXPECT_EQ(missing.getparent(), nullptr);
    // A refused window must leave the input where it was, with the window behind still modal.
    EXPECT_EQ(gm().getmodal(), &behind);

    // A pack whose records are cut off: damaged; then the whole pack, into the same window.
    gui_window original;
    gui_window_button ok;
    ok.setidname("IDC_OK");
    original.addchild(&ok);
    fio_archivenames names;
    // A complete pack of a window with one button, built in memory. The damaged one below is made
    // from its bytes.
    mtools::ArchiveWriter whole = guitest::pack(original, names);
    mtools::ArchiveWriter cut;
    // Keeps the first 10 bytes of the entry under its proper name, so the pack is found and opened
    // and the fault shows only when its records are read.
    cut.add("RES.RC", mtools::Bytes(whole.data(0).begin(), whole.data(0).begin() + 10));
    mtools::ArchiveWriter title;
    title.add_archive("cut.sre", cut);
    title.add_archive("whole.sre", whole);
    ASSERT_TRUE(title.save("title.brx"));
    fio_file archive("title.brx");
    gui_window dialog;
    EXPECT_LT(dialog.loadpack("cut.sre", &archive), 0);
    EXPECT_EQ(dialog.getpackproblem(), "it is damaged");
    EXPECT_EQ(gui->opendialog(dialog, true, &behind), -1);
    EXPECT_EQ(dialog.getparent(), nullptr);
    // Each refusal is reported once and in order, naming the very window that was turned down.
    EXPECT_EQ(told, (std::vector<const gui_window*>{&missing, &dialog}));

    // Loading again into the same object must clear the earlier problem, as a window that was
    // refused once may be opened after a good load.
    ASSERT_EQ(dialog.loadpack("whole.sre", &archive), 0);
    EXPECT_EQ(dialog.getpackproblem().getlength(), 0);
    EXPECT_EQ(gui->opendialog(dialog, true, &behind), 0);
    EXPECT_EQ(dialog.getparent(), &behind);
    EXPECT_EQ(gm().getmodal(), &dialog);
    // Still two: opening a good window does not call the refusal.
    EXPECT_EQ(told.size(), 2u);
    behind.removechild(&dialog);

    // Without a refusal of its own, the manager says it in the box.
    gui->setrefusal(nullptr);
    std::string shown;
    onframe = [&](int) {
        shown = gui->getownmsgbox().label().gettext().c_str();
        // The box breaks its message into lines, and a break may fall inside the phrase looked
        // for, so line breaks are turned back into spaces first.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        // Without an answer the box would go on running nested frames and opendialog would not
        // return.
        gui->getownmsgbox().setresult(1);
    };
    EXPECT_EQ(gui->opendialog(missing), -1);
    EXPECT_NE(shown.find("gone.sre does not load"), std::string::npos) << shown;
    EXPECT_EQ(missing.getparent(), nullptr);
    desktop().removechild(&behind);
}

// Two kinds of failure are told apart: -1 when the box cannot be shown at all, and 0 when it was
// shown but the frames stopped before anyone answered.
TEST_F(GuiManager, AMessageBoxNeedsABoxADesktopAndAWayToRunFrames) {
    gui->setframerunner(nullptr);
    EXPECT_EQ(gui->messagebox("x", 0), -1);
    gui->setframerunner([] { return false; }); // the program is ending
    EXPECT_EQ(gui->messagebox("x", 0), 0);
    // A box left by the end of the program is still taken off the desktop.
    EXPECT_EQ(gui->getownmsgbox().getparent(), nullptr);
    gui->setdesktop(nullptr);
    EXPECT_EQ(gui->messagebox("x", 0), -1);
    // Without a desktop render reports -2, while process carries on and returns 0.
    EXPECT_EQ(gui->render(0, 0), -2);
    EXPECT_EQ(gui->process(1), 0);
}

TEST_F(GuiManager, AnInstalledBoxIsUsedAndForgottenWhenItGoes) {
    struct box : gui_window, gui_msgbox_interface {
        int shown = 0;
        // Sets its answer within show(), so the box is already answered when the manager looks for
        // a result, and no script is needed.
        int show(const uti_string&, int) override { return ++shown, m_result = 7, 0; }
    };
    {
        box mine;
        gui->setmsgbox(&mine);
        EXPECT_EQ(gui->messagebox("x", 0), 7);
        EXPECT_EQ(mine.shown, 1);
    }
    // The installed box was destroyed at the end of the block. The manager must fall back to its
    // own box and not keep a pointer to the dead one.
    EXPECT_EQ(gui->getmsgbox(), &gui->getownmsgbox());
}

// Replacing the desktop in the middle of a drag destroys the drag's source, so the drag, the
// capture and the modal window must all be let go with it.
TEST_F(GuiManager, ADesktopReplacedMidDragLeavesNothingDangling) {
    std::vector<std::string> log;
    auto* source = new recorder("source", log, 20, 20, 80, 80);
    source->dragging = true;
    // adopt() hands over ownership and addchild() puts the window on the screen, which are
    // separate steps. source is therefore deleted with the old desktop, while member, merely a
    // child, is only detached.
    desktop().adopt(std::unique_ptr<gui_window>(source));
    desktop().addchild(source);
    recorder member("member", log, 100, 100, 150, 150); // outlives the screen it is on
    desktop().addchild(&member);
    mouse(30, 30);
    button(true);
    frame(2);
    ASSERT_NE(gm().getdrag(), nullptr);
    gm().setmodal(&member);
    auto fresh = std::make_unique<gui_window_desktop>();
    fresh->setrect(uti_rect(0, 0, screenw, screenh));
    recorder next("next", log, 20, 20, 80, 80);
    // Lies where source was, so the mouse with its button still down is over it as soon as the new
    // desktop is in place.
    fresh->addchild(&next);
    gui->setdesktop(std::move(fresh));
    EXPECT_EQ(gm().getdrag(), nullptr);
    EXPECT_EQ(gm().getcaptured(), nullptr);
    EXPECT_EQ(gm().getmodal(), nullptr);
    EXPECT_EQ(member.getparent(), nullptr);
    mouse(40, 40);
    frame(2);
    button(false);
    frame(2);
    // The new screen's window heard no release of a press it never had.
    for (const std::string& e : log) EXPECT_EQ(e.rfind("next.up", 0), std::string::npos) << e;
    // A fresh press must work as usual afterwards, so the old press has left nothing behind that
    // blocks it.
    click(40, 40);
    EXPECT_EQ(log.back(), "next.click(20,20)");
    desktop().removechild(&next);
}

// A handler may delete its own window, as a dialog closing itself would. The manager has to notice
// this after each call and send no further event to that window.
TEST_F(GuiManager, AWindowDeletedByItsOwnHandlersIsNotCalledAgain) {
    struct selfdeleting : gui_window {
        std::unique_ptr<gui_window>* holder;
        int when; // 0 on down, 1 on up
        // reset() destroys the object this handler belongs to, so nothing of it is touched
        // afterwards. The comma then supplies the constant 0 to return.
        int lbuttondown(int, int) override { return when == 0 ? (holder->reset(), 0) : 0; }
        int lbuttonup(int, int) override { return when == 1 ? (holder->reset(), 0) : 0; }
    };
    for (int when : {0, 1}) {
        std::unique_ptr<gui_window> w = std::make_unique<selfdeleting>();
        auto* s = static_cast<selfdeleting*>(w.get());
        s->holder = &w;
        s->when = when;
        s->setrect(uti_rect(20, 20, 80, 80));
        // The desktop gets a plain pointer and w stays the owner, which is why the handlers can
        // delete the window through holder.
        desktop().addchild(w.get());
        click(30, 30);
        EXPECT_EQ(w, nullptr);
        EXPECT_EQ(gm().getcaptured(), nullptr);
        EXPECT_EQ(gm().getclicktarget(), nullptr);
        click(30, 30); // and the manager carries on
    }
}

// Starts at the highest value to show the wrap: the next frame gives 0 and three more give 3.
TEST_F(GuiManager, TheFrameCounterAdvancesEveryInputStep) {
    gm().setframecounter(gui_module::framecountermax);
    frame();
    EXPECT_EQ(gm().getframecounter(), 0);
    frame(3);
    EXPECT_EQ(gm().getframecounter(), 3);
}

TEST_F(GuiManager, WinstatPrintsTheDesktopsTree) {
    gui_window a;
    a.settext("child");
    desktop().addchild(&a);
    // Drops what the console printed before, so the indices below count from the command's own
    // output.
    lines().clear();
    console->execute("winstat");
    ASSERT_GE(lines().size(), 2u);
    EXPECT_EQ(lines()[0], "\ngui_manager windows:\n=================================\n");
    // The child comes directly after the heading, with no line for the desktop itself between
    // them.
    EXPECT_EQ(lines()[1], "\nNormal Window (\"child\")");
}

TEST_F(GuiManager, TheCursorIsDrawnAtTheMouseAndItsTrailIsRestored) {
    // Blue is neither the arrow's colour nor the desktop's black, so a pixel found black at the
    // end must have been drawn by the manager.
    clear(guitest::rgb(0, 0, 200));
    mouse(100, 100);
    frame();
    const uint32_t arrow = guitest::widgetcolour(GUI_WIDGET_ARROW);
    EXPECT_TRUE(is(100, 100, arrow));
    mouse(200, 150);
    frame();
    EXPECT_TRUE(is(200, 150, arrow));
    EXPECT_TRUE(is(100, 100, 0)); // the desktop's black came back
}

using GuiProgressBar = GuiTest;

TEST_F(GuiProgressBar, TheBarAndItsPercentageFollowTheValue) {
    // Half of 0..10 gives 50 of the bar's 100 columns. Values outside the range are held to its
    // ends, so 20 counts as full and -5 as empty, and the empty range 4..4 gives no bar.
    struct Case {
        int minimum, maximum, value;
        int barwidth; // filled columns, shrunk by one on each side of the bar
        bool text;
    } cases[] = {
        {0, 10, 5, 50, true}, {0, 10, 10, 100, true}, {0, 10, 0, 0, false},
        {4, 4, 4, 0, false},  {0, 10, 20, 100, true}, {0, 10, -5, 0, false},
    };
    for (const Case& c : cases) {
        gui_window_progbar bar;
        bar.setrect(uti_rect(20, 20, 120, 40)); // 100 wide
        bar.setrange(c.minimum, c.maximum);
        bar.setvalue(c.value);
        clear(guitest::rgb(0, 200, 0));
        // Drawn directly, without a desktop or a frame, so nothing else touches the pixels counted
        // below.
        bar.drawtree(0, 0, 1);
        const uint32_t fill = bar.getactivecolors().get(GUI_COLOR_LIGHT);
        EXPECT_TRUE(is(20, 20, bar.getactivecolors().get(GUI_COLOR_BORDER)));
        // Row 22 lies above the text.
        const int filled = count(21, 22, 119, 22, fill);
        const int ink = count(21, 21, 119, 39, guitest::ink);
        // The count begins at column 21 because 20 is the border, so a width of 50 shows 49 filled
        // columns. An empty bar must give 0 and not -1.
        EXPECT_EQ(filled, c.barwidth > 1 ? c.barwidth - 1 : 0) << c.minimum << ".." << c.maximum << " at " << c.value;
        EXPECT_EQ(ink > 0, c.text) << c.value;
        EXPECT_TRUE(is(121, 30, guitest::rgb(0, 200, 0))); // nothing past the control
    }
}

// The manager runs restore, advance, save and draw over all sliding windows, one complete pass
// after the other, so that each background is put back before any window is drawn anew.
TEST_F(GuiManager, SlidingWindowsRunFourPassesInOrderAndMayLeaveMidWay) {
    struct slider : gui_window, gui_slide {
        std::string name;
        std::vector<std::string>* log;
        gui_module* m;
        int advances = 0;
        void sliderestore() override { log->push_back(name + ".restore"); }
        void slideadvance() override {
            log->push_back(name + ".advance");
            // Removes the window from the list while the manager is walking through it. The pass
            // must go on correctly and the later passes must leave this window out.
            if (++advances == 2) m->removesliding(this); // arrived
        }
        void slidesave() override { log->push_back(name + ".save"); }
        void slidedraw() override { log->push_back(name + ".draw"); }
    };
    std::vector<std::string> log;
    slider a, b;
    a.name = "a", b.name = "b";
    a.log = b.log = &log;
    a.m = b.m = &gm();
    // Its first advance then counts as the second one, so b leaves in the first frame and a in the
    // next.
    b.advances = 1; // b arrives on the first frame
    gm().addsliding(&a);
    gm().addsliding(&b);
    frame();
    // b is missing from save and draw because it left during the advance pass of the same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a.restore", "b.restore", "a.advance", "b.advance", "a.save", "a.draw"}));
    log.clear();
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a.restore", "a.advance"}));
    EXPECT_TRUE(gm().getsliding().empty());
}

TEST_F(GuiManager, TheTintSpriteIsATintedCopyAndTheCaretBlinksWithTheFrames) {
    mtools::SpriteWriter w;
    w.add(mtools::SpriteFrame(4, 4, guitest::rgb(200, 200, 200)));
    ASSERT_TRUE(w.save("tint.s16"));
    spr_sprite* base = sprites->loadsprite("tint.s16", 0, nullptr);
    EXPECT_EQ(gui_settintsprite(base, guitest::rgb(248, 0, 0), 50.f), 0);
    spr_sprite* tint = gm().gettint();
    ASSERT_NE(tint, nullptr);
    // The tint is applied to a copy, so the sprite shared through the sprite manager keeps its own
    // colours.
    EXPECT_NE(tint, base);
    EXPECT_EQ(tint->getframecount(), 1);
    // A null sprite takes the tint away again.
    gui_settintsprite(nullptr, 0, 0);
    EXPECT_EQ(gm().gettint(), nullptr);

    const uint8_t visible = gm().getcaret().visible;
    // One frame more than the blink period, enough for the visible flag to change once.
    frame(gui_caret::defaultperiod + 1);
    EXPECT_NE(gm().getcaret().visible, visible);
}

// Windows may be made before the window system exists and destroyed after it has gone, so they
// must cope without it at both ends of their life.
TEST_F(GuiManager, WindowsMadeBeforeTheWindowSystemGetTheirCursorAndOutliveIt) {
    gui.reset(); // the application's member windows are made before the window system starts
    auto early = std::make_unique<gui_window_labelicon>();
    // With no window system there is no cursor to take yet. The window gets it later, once it is
    // on a desktop and frames run, as checked below.
    EXPECT_EQ(early->getcursorimage().getsprite(), nullptr);
    gui = std::make_unique<gui_manager>(display.get(), sprites.get(), input.get(), nullptr, console.get());
    early->setrect(uti_rect(0, 0, screenw, screenh));
    desktop().addchild(early.get());
    early->seticonsprite(sprites->loadsprite("widgets.s16", 0, nullptr));
    mouse(50, 50);
    frame();
    EXPECT_EQ(early->getcursorimage().getsprite(), gm().getcursor());
    // The window system and the sprites go first, the window after them.
    gui.reset();
    sprites.reset();
    early.reset();
}
