// The window tree: painting on demand, clipping, hit testing, frame zones, focus and the
// safety of deleting windows that the window system points at.
#include <algorithm>
#include <memory>
#include <numeric>

#include "gui/gui_window.h"
#include "gui_fixture.h"
#include "gui_probe.h"

using guitest::rgb;

namespace {

// These are the top 5-6-5 steps (31 * 8 = 248, 63 * 4 = 252), so the colours lose nothing in a
// 16-bit pixel.
constexpr uint32_t kred = rgb(248, 0, 0), kgreen = rgb(0, 252, 0), kblue = rgb(0, 0, 248);

// A root with two overlapping children whose paints go to one shared log. The root sits at (10,
// 10), so on the screen a covers 20..70 and b 50..110 in both directions, and the overlap is
// 50..70. The tree only links these windows; they live and die as members of this struct.
struct Tree {
    // Declared before the probes, which keep a pointer to it: it is built before them and
    // destroyed after them.
    std::vector<std::string> log;
    gui_probe root{"root", &log, kblue};
    gui_probe a{"a", &log, kred};
    gui_probe b{"b", &log, kgreen};
    Tree() {
        root.setrect(uti_rect(10, 10, 200, 150));
        a.setrect(uti_rect(10, 10, 60, 60));
        b.setrect(uti_rect(40, 40, 100, 100));
        // Order matters: a later sibling is painted after, and so above, an earlier one.
        root.addchild(&a);
        root.addchild(&b);
    }
};

} // namespace

using GuiWindow = GuiTest;

TEST_F(GuiWindow, ATreePaintsWhileDirtyParentsFirstThenStops) {
    Tree t;
    for (int frame = 0; frame < 5; ++frame) t.root.drawtree(0, 0, 1);
    // A new window is dirty for three frames; then nothing repaints.
    EXPECT_EQ(t.log, (std::vector<std::string>{"root", "a", "b", "root", "a", "b", "root", "a", "b"}));
    // The postdraw comes with each drawn frame, also in the two frames in which nothing was
    // painted.
    EXPECT_EQ(t.a.postdraws, 5);
    t.log.clear();
    // Dirt set on a child stays with that child: neither the parent beneath it nor the sibling it
    // overlaps is painted again. The fourth frame shows that the count of 3 has run out.
    t.b.setdirty(3);
    for (int frame = 0; frame < 4; ++frame) t.root.drawtree(0, 0, 1);
    EXPECT_EQ(t.log, (std::vector<std::string>{"b", "b", "b"}));
}

TEST_F(GuiWindow, InvalidatingAControlRepaintsItsWholeWindow) {
    Tree t;
    // Three frames use up the count a new window starts with, so the counts checked below can only
    // come from invalidatewindow.
    for (int frame = 0; frame < 3; ++frame) t.root.drawtree(0, 0, 1);
    // The type decides how far the call reaches. As a button, a hands it to its parent, and from
    // there it comes down to the sibling b as well.
    t.a.type = GUI_TYPE_BUTTON;
    t.a.invalidatewindow(3);
    EXPECT_EQ(t.root.getdirty(), 3);
    EXPECT_EQ(t.b.getdirty(), 3);
    // A window passes nothing up.
    t.root.setdirty(0);
    // b still has the plain window type, so its own call must leave the root at 0.
    t.b.setdirty(0);
    t.b.invalidatewindow(2);
    EXPECT_EQ(t.root.getdirty(), 0);
    EXPECT_EQ(t.b.getdirty(), 2);
}

TEST_F(GuiWindow, AHiddenChildIsNotPaintedButGetsItsPostdraw) {
    Tree t;
    gui_probe inner("inner", &t.log, kred);
    t.a.addchild(&inner);
    t.a.sethidden(true);
    t.root.drawtree(0, 0, 1);
    EXPECT_EQ(t.log, (std::vector<std::string>{"root", "b"}));
    // The walk stops at the hidden window itself: a gets its postdraw, but its child inner gets
    // neither paint nor postdraw.
    EXPECT_EQ(t.a.postdraws, 1);
    EXPECT_EQ(inner.postdraws, 0);
}

TEST_F(GuiWindow, ChildrenArePlacedAtTheClientOffsetAndClippedToTheirParent) {
    gui_probe root("root", nullptr, kblue), child("child", nullptr, kred);
    root.setrect(uti_rect(20, 20, 100, 80));
    root.offset = uti_point(3, 4);
    child.setrect(uti_rect(50, 30, 200, 200)); // reaches far past the parent
    root.addchild(&child);
    // The tree is drawn at an origin of (5, 6), so the child's first pixel is x = 5 + 20 + 3 + 50
    // = 78 and y = 6 + 20 + 4 + 30 = 60.
    root.drawtree(5, 6, 1);
    // The child starts at parent origin + rect + client offset.
    EXPECT_TRUE(is(5 + 20 + 3 + 50, 6 + 20 + 4 + 30, kred));
    EXPECT_TRUE(is(5 + 20 + 3 + 49, 6 + 20 + 4 + 30, kblue));
    // It is cut at the parent's right and bottom edge (both painted by the parent).
    EXPECT_TRUE(is(5 + 100, 6 + 80, kred));
    // The root's right edge is 100 + 5 = 105 and is included, so 105 is still red and 106 keeps
    // the background, although the child's rect runs on far beyond it.
    EXPECT_TRUE(is(5 + 101, 6 + 80, 0));
    EXPECT_TRUE(is(5 + 100, 6 + 81, 0));
    // The clip ends with the parent.
    EXPECT_EQ(display->getbackclipper().getcount(), 1);
}

TEST_F(GuiWindow, TheMarginBandBelongsToTheWindowForItsChildren) {
    gui_probe root("root", nullptr, kblue), child("child", nullptr, kred);
    root.setrect(uti_rect(50, 50, 100, 100));
    // Only the right margin is set. It widens the area the children may paint in from x = 100 to x
    // = 110; the root itself still paints just its rect.
    root.setmargins(0, 0, 10, 0);
    // On the screen this is x 40..150, y 50..60, so it sticks out on both sides. It is cut at 110
    // on the right and at 50 on the left.
    child.setrect(uti_rect(-10, 0, 100, 10));
    root.addchild(&child);
    root.drawtree(0, 0, 1);
    EXPECT_TRUE(is(110, 55, kred));
    EXPECT_TRUE(is(111, 55, 0));
    EXPECT_TRUE(is(49, 55, 0)); // no margin on the left
}

TEST_F(GuiWindow, HitTestingPrefersTheTopmostAndIncludesTheEdges) {
    Tree t;
    struct Case {
        int x, y;
        gui_window* expect;
    } cases[] = {
        {10 + 45, 10 + 45, &t.b},                                // overlap: the later sibling
        {10 + 15, 10 + 15, &t.a},                                // only a
        {10 + 60, 10 + 15, &t.a},                                // a's right edge
        {10 + 61, 10 + 15, &t.root}, {10 + 100, 10 + 100, &t.b}, // b's bottom-right corner
        {200, 150, &t.root},                                     // root's bottom-right corner
        {201, 150, nullptr},         {9, 10, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(t.root.getwindowat(c.x, c.y, 0), c.expect) << c.x << "," << c.y;
    // The last child in the list is the topmost one. Moving a to the end gives it the overlap
    // point (55, 55), which b had before.
    t.root.bringtofront(&t.a);
    EXPECT_EQ(t.root.getwindowat(55, 55, 0), &t.a);
    EXPECT_EQ(t.root.getchildren().back(), &t.a);
}

TEST_F(GuiWindow, AChildOutsideItsParentIsHitButNothingInsideAHiddenWindowIs) {
    Tree t;
    gui_probe far("far");
    // On the screen this is x 320..330, y 20..30. Hit testing goes down into a child without
    // asking whether the point lies in the parent's rect, unlike painting, which clips to the
    // parent.
    far.setrect(uti_rect(300, 0, 310, 10));
    t.a.addchild(&far);
    // a's client origin is root 10 + a 10: the child lies beyond both rects.
    EXPECT_EQ(t.root.getwindowat(10 + 10 + 305, 10 + 10 + 5, 0), &far);
    // Hiding a takes its whole subtree out of hit testing, and a point over a then falls through
    // to the root.
    t.a.sethidden(true);
    EXPECT_EQ(t.root.getwindowat(10 + 10 + 305, 10 + 10 + 5, 0), nullptr);
    EXPECT_EQ(t.root.getwindowat(10 + 15, 10 + 15, 0), &t.root);
}

TEST_F(GuiWindow, FrameZonesFollowTheEdgesInTheirOrder) {
    gui_window w;
    w.setrect(uti_rect(100, 100, 200, 160));
    EXPECT_EQ(w.getframezone(100, 100), GUI_ZONE_NONE); // no grab, no zones
    // A grab of 4 makes a band five pixels deep, since the edge itself counts: x 100..104 on the
    // left, 196..200 on the right, y 156..160 at the bottom. Where two bands meet the corner zone
    // wins, and (105, 105) is the first point inside both.
    w.setframegrab(4);
    struct Case {
        int x, y, zone;
    } cases[] = {
        {100, 100, GUI_ZONE_TOPLEFT},  {104, 104, GUI_ZONE_TOPLEFT},     {100, 160, GUI_ZONE_BOTTOMLEFT},
        {200, 100, GUI_ZONE_TOPRIGHT}, {196, 156, GUI_ZONE_BOTTOMRIGHT}, {100, 130, GUI_ZONE_LEFT},
        {200, 130, GUI_ZONE_RIGHT},    {150, 100, GUI_ZONE_TOP},         {150, 160, GUI_ZONE_BOTTOM},
        {150, 130, GUI_ZONE_NONE},     {99, 130, GUI_ZONE_NONE},         {150, 99, GUI_ZONE_NONE},
        {105, 105, GUI_ZONE_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(w.getframezone(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST_F(GuiWindow, ResizingByTheFrameKeepsTheMinimumSizeAndRepaintsTheParent) {
    gui_probe parent("parent", nullptr, kblue);
    gui_probe child("child", nullptr, kred);
    parent.setrect(uti_rect(0, 0, 300, 200));
    child.setrect(uti_rect(10, 10, 110, 60));
    parent.addchild(&child);
    // Uses up the starting dirty counts, so the parent's count of 2 further down comes from the
    // dragging.
    for (int i = 0; i < 3; ++i) parent.drawtree(0, 0, 1);
    EXPECT_TRUE(is(100, 50, kred));

    // The position is in the coordinates of the child's rect, and only the edges of the zone
    // follow it: right would become 29 with left at 10.
    child.dragframe(29, 0, GUI_ZONE_RIGHT); // 19 wide: refused
    EXPECT_EQ(child.getrect().right, 110);
    // Both edges are accepted at once: 40 wide and 30 high.
    child.dragframe(50, 40, GUI_ZONE_BOTTOMRIGHT);
    EXPECT_EQ(child.getrect().right, 50);
    EXPECT_EQ(child.getrect().bottom, 40);
    child.dragframe(0, 45, GUI_ZONE_TOP); // bottom above top: refused
    EXPECT_EQ(child.getrect().top, 10);
    EXPECT_EQ(parent.getdirty(), 2);
    // One frame has to do both: the parent paints over the area given up, and the child is painted
    // again on top of it.
    parent.drawtree(0, 0, 1);
    // What the child no longer covers is the parent's again.
    EXPECT_TRUE(is(100, 50, kblue));
    EXPECT_TRUE(is(50, 40, kred));
}

TEST_F(GuiWindow, FocusStepsOverWindowsWithoutATabStopBothWays) {
    gui_window root;
    gui_window c[4];
    for (auto& w : c) root.addchild(&w);
    c[0].settabstop(1);
    c[2].settabstop(1);
    root.setfocused(0);
    // From 0 the search skips 1 and stops at 2. The next step skips 3, wraps round and ends at 0
    // again; going back runs the same way, from 0 by way of 3 to 2.
    root.focusnext();
    EXPECT_EQ(root.getfocused(), 2);
    root.focusnext();
    EXPECT_EQ(root.getfocused(), 0);
    root.focusprevious();
    EXPECT_EQ(root.getfocused(), 2);
    root.focusprevious();
    EXPECT_EQ(root.getfocused(), 0);
    // No tab stop anywhere: once round and back where it started.
    c[0].settabstop(0);
    c[2].settabstop(0);
    // The focus starts on a child that has no tab stop itself, so the search must end after one
    // round instead of waiting for a match.
    root.setfocused(1);
    root.focusnext();
    EXPECT_EQ(root.getfocused(), 1);
    // An index from a file that names no child does not hang.
    root.setfocused(99);
    root.focusprevious();
    EXPECT_EQ(root.getfocused(), 0);
    gui_window empty;
    // With no children there is no index to step to, and the stale 5 becomes 0.
    empty.setfocused(5);
    empty.focusnext();
    EXPECT_EQ(empty.getfocused(), 0);
}

TEST_F(GuiWindow, TheFocusMarkerSitsLeftOfTheFocusedChildCentredOnIt) {
    gui_window root;
    gui_window child;
    root.setrect(uti_rect(30, 20, 300, 200));
    child.setrect(uti_rect(60, 40, 120, 70));
    root.addchild(&child);
    root.setfocused(0);
    root.drawfocusmarker(0, 0);
    const int w = guitest::widgetw(GUI_WIDGET_FOCUSMARKER), h = guitest::widgeth(GUI_WIDGET_FOCUSMARKER);
    // The child's left edge on the screen is 30 + 60 = 90, and its middle is 20 + (40 + 70) / 2 =
    // 75. The marker's last column is the one just before that left edge.
    const int right = 30 + 60, top = 20 + 55 - h / 2;
    const uint32_t c = guitest::widgetcolour(GUI_WIDGET_FOCUSMARKER);
    EXPECT_EQ(count(right - w, top, right - 1, top + h - 1, c), w * h);
    EXPECT_TRUE(is(right, top, 0));
    EXPECT_TRUE(is(right - w - 1, top, 0));
}

TEST_F(GuiWindow, NamesTreesAndCoordinates) {
    gui_probe root("root"), dialog("dialog"), button("button");
    root.setrect(uti_rect(0, 0, 320, 240));
    root.offset = uti_point(1, 2);
    dialog.setrect(uti_rect(50, 40, 250, 200));
    dialog.offset = uti_point(3, 5);
    button.setrect(uti_rect(10, 20, 60, 40));
    button.type = GUI_TYPE_BUTTON;
    button.setidname("IDC_OK");
    root.addchild(&dialog);
    dialog.addchild(&button);

    // The lookup ignores case: the name was set as "IDC_OK".
    EXPECT_EQ(dialog.getchild("idc_ok"), &button);
    EXPECT_EQ(dialog.getchild("IDC_CANCEL"), nullptr);
    // Each level takes off its rect origin, and each ancestor its client offset too. x is 100 - 10
    // - 3 - 50 - 1 = 36 and y is 100 - 20 - 5 - 40 - 2 = 33; the root lies at (0, 0) and adds only
    // its offset.
    const uti_point p = button.tolocal(100, 100);
    EXPECT_EQ(p.x, 100 - 10 - 3 - 50 - 1);
    EXPECT_EQ(p.y, 100 - 20 - 5 - 40 - 2);
    // The top level is the window directly below the root, not the root itself, and such a window
    // is its own top level.
    EXPECT_EQ(button.gettoplevel(), &dialog);
    EXPECT_EQ(dialog.gettoplevel(), &dialog);
    // A control is in front when its top-level window is the last child of the root, so adding
    // another window there takes that away.
    EXPECT_TRUE(button.isfrontmost());
    gui_probe other("other");
    root.addchild(&other);
    EXPECT_FALSE(button.isfrontmost());
    other.setmodal(true);
    EXPECT_TRUE(root.hasmodalchild());
    // Only the window's own children count: the modal window is a sibling of the dialog.
    EXPECT_FALSE(dialog.hasmodalchild());

    // Sizes are plain differences of the edges: 250 - 50 = 200 wide and 200 - 40 = 160 high, which
    // gives left 60 and top 40 in the parent.
    dialog.center();
    EXPECT_EQ(dialog.getrect().left, (320 - 200) / 2);
    EXPECT_EQ(dialog.getrect().top, (240 - 160) / 2);
    gui_window big;
    big.setrect(uti_rect(0, 0, 400, 100));
    // Without a parent the screen is the frame of reference. (320 - 400) / 2 would be -40 and is
    // held at 0, while the top becomes 70.
    big.center(); // the screen, 320 wide: no negative offset
    EXPECT_EQ(big.getrect().left, 0);
    EXPECT_EQ(big.getrect().top, (240 - 100) / 2);
}

TEST_F(GuiWindow, TheTreeIsPrintedOneLinePerWindow) {
    gui_window root, a, b;
    a.settext("first");
    b.settext("second");
    root.addchild(&a);
    a.addchild(&b);
    lines().clear();
    // The window that is asked prints no line for itself. Its children start at the given depth,
    // and each level below adds two blanks.
    root.printtree(0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"\nNormal Window (\"first\")", "\n  Normal Window (\"second\")"}));
}

TEST_F(GuiWindow, TheTreeRefusesLoopsAndKeepsOneParentPerWindow) {
    gui_window a, b, c;
    EXPECT_EQ(a.addchild(nullptr), -1);
    EXPECT_EQ(a.removechild(nullptr), -1);
    EXPECT_EQ(a.addchild(&a), -1);
    a.addchild(&b);
    b.addchild(&c);
    // a is already above c by way of b, so this would close a loop. The check has to look at all
    // ancestors, not just the direct parent.
    EXPECT_EQ(c.addchild(&a), -1);
    // Moving c to a takes it out of b.
    a.addchild(&c);
    EXPECT_EQ(c.getparent(), &a);
    EXPECT_EQ(b.getchildcount(), 0);
    a.addchild(&c); // once only
    EXPECT_EQ(a.getchildcount(), 2);
    // init leaves the parent's list too.
    c.init();
    EXPECT_EQ(c.getparent(), nullptr);
    EXPECT_EQ(a.getchildcount(), 1);
}

TEST_F(GuiWindow, RemovingASubtreeEndsTheModalityOfAWindowInsideIt) {
    gui_window desktop, dialog, inner;
    desktop.addchild(&dialog);
    dialog.addchild(&inner);
    module->setmodal(&inner);
    // The modal window is not the one removed but lies below it, so the whole subtree has to be
    // checked. Inside that subtree the links stay as they were.
    desktop.removechild(&dialog);
    EXPECT_EQ(module->getmodal(), nullptr);
    EXPECT_EQ(dialog.getparent(), nullptr);
    EXPECT_EQ(inner.getparent(), &dialog);
}

TEST_F(GuiWindow, BringingToFrontKeepsTheModalWindow) {
    gui_window desktop, a, b, inner;
    desktop.addchild(&a);
    desktop.addchild(&b);
    a.addchild(&inner);
    module->setmodal(&a);
    // Naming a nested window raises the desktop's child that holds it, here a, and leaves inner
    // where it is. A reorder must not end the modality the way removechild does.
    desktop.bringtofront(&inner);
    EXPECT_EQ(module->getmodal(), &a);
    EXPECT_EQ(desktop.getchildren().back(), &a);
    EXPECT_EQ(inner.getparent(), &a);
}

TEST_F(GuiWindow, DeleteOwnedLeavesNoChildPointingAtTheWindow) {
    gui_window root;
    gui_window kept;
    // Owning and showing are separate: adopt takes over the lifetime and returns the bare pointer,
    // and addchild then puts the window into the tree.
    gui_window* owned = root.adopt(std::make_unique<gui_window>());
    root.addchild(owned);
    root.addchild(&kept);
    module->getcaret().owner = &root;
    // This empties the child list too. The window kept is not owned, so it lives on and must lose
    // its parent pointer. The caret lets go of the root, although the root itself is not
    // destroyed.
    root.deleteowned();
    EXPECT_EQ(root.getchildcount(), 0);
    EXPECT_EQ(root.getownedcount(), 0);
    EXPECT_EQ(kept.getparent(), nullptr);
    EXPECT_EQ(module->getcaret().owner, nullptr);
}

// Every window the window system points at, deleted in every order: nothing dangles (the
// sanitizer build checks the memory; the test checks the pointers).
TEST_F(GuiWindow, DeletingWindowsInAnyOrderLeavesNothingDangling) {
    // The names index the window array, and count_ gives its size, 5.
    enum { desktop, dialog, button, textbox, source, count_ };
    std::vector<int> order(count_);
    // next_permutation only runs through all 5! = 120 orders when it starts from the sorted one.
    std::iota(order.begin(), order.end(), 0);
    int runs = 0;
    do {
        // Built anew for each order, because the previous round destroyed all five.
        std::unique_ptr<gui_window> w[count_];
        for (auto& p : w) p = std::make_unique<gui_window>();
        w[desktop]->addchild(w[dialog].get());
        w[dialog]->addchild(w[button].get());
        w[dialog]->addchild(w[textbox].get());
        w[desktop]->addchild(w[source].get());
        // The dialog also owns a window of its own.
        gui_window* owned = w[dialog]->adopt(std::make_unique<gui_window>());
        w[dialog]->addchild(owned);
        module->setmodal(w[dialog].get());
        module->setcaptured(w[button].get());
        module->setclicktarget(w[button].get());
        module->getcaret().owner = w[textbox].get();
        auto drag = std::make_unique<gui_draganddropdata>();
        // The module owns the drag data, but the source in it is a bare pointer. When that window
        // goes, the whole drag has to end.
        drag->source = w[source].get();
        module->setdrag(std::move(drag));
        module->addsliding(w[dialog].get());

        for (int i : order) {
            w[i].reset();
            // After each single deletion the survivors must still agree: no empty entry among the
            // children, and each window with a parent is found in that parent's list.
            for (auto& p : w) {
                if (!p) continue;
                for (gui_window* c : p->getchildren()) ASSERT_NE(c, nullptr);
                if (gui_window* parent = p->getparent()) {
                    const auto& siblings = parent->getchildren();
                    EXPECT_NE(std::find(siblings.begin(), siblings.end(), p.get()), siblings.end());
                }
            }
        }
        EXPECT_EQ(module->getmodal(), nullptr);
        EXPECT_EQ(module->getcaptured(), nullptr);
        EXPECT_EQ(module->getclicktarget(), nullptr);
        EXPECT_EQ(module->getcaret().owner, nullptr);
        EXPECT_EQ(module->getdrag(), nullptr);
        EXPECT_TRUE(module->getsliding().empty());
        ++runs;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(runs, 120);
}

TEST_F(GuiWindow, TheCursorImageShowsTheFrameOfTheZoneUnderTheMouse) {
    gui_window w;
    w.setrect(uti_rect(100, 100, 200, 160));
    w.setframegrab(4);
    struct Case {
        int x, y, frame;
    } cases[] = {{150, 130, GUI_WIDGET_ARROW},       {100, 130, GUI_WIDGET_SIZE_HORZ},
                 {150, 160, GUI_WIDGET_SIZE_VERT},   {200, 160, GUI_WIDGET_SIZE_DIAGDOWN},
                 {200, 100, GUI_WIDGET_SIZE_DIAGUP}, {100, 160, GUI_WIDGET_SIZE_DIAGUP}};
    for (const Case& c : cases) {
        // Wipes the cursor drawn for the case before, so the pixel checked can only come from this
        // call.
        clear(0);
        w.updatecursor(c.x, c.y);
        // First and last are the same frame, so the cursor image stands still on the one chosen
        // for the zone.
        EXPECT_EQ(w.getcursorimage().getfirst(), c.frame);
        EXPECT_EQ(w.getcursorimage().getlast(), c.frame);
        EXPECT_TRUE(is(c.x, c.y, guitest::widgetcolour(c.frame))) << c.frame;
    }
    // The cursor saved what it covered.
    EXPECT_GT(module->getcursorerasers().getcount(), 0);
}

namespace {

// A dialog whose controls are its members: they go before the dialog's own fields do.
class memberdialog : public gui_window {
public:
    memberdialog() {
        addchild(&button);
        label.push_back(1);
    }
    int setdirty(int n) override {
        label.push_back(n); // would touch a destroyed member if called while the dialog goes
        return gui_window::setdirty(n);
    }
    // Declared before label and so destroyed after it. While the button's destructor runs, label
    // is already gone, but a virtual call to the dialog would still end up in the setdirty above.
    // The button must therefore unlink itself without calling its parent; swapping the two members
    // would make the test miss such a call.
    gui_window button;
    std::vector<int> label;
};

} // namespace

TEST_F(GuiWindow, AMemberControlLeavesItsDialogWithoutCallingIntoIt) {
    gui_window desktop;
    auto dialog = std::make_unique<memberdialog>();
    desktop.addchild(dialog.get());
    module->setcaptured(&dialog->button);
    // The dialog also has to leave the desktop's list, and the capture must end with the button,
    // which no one deletes separately.
    dialog.reset();
    EXPECT_EQ(desktop.getchildcount(), 0);
    EXPECT_EQ(module->getcaptured(), nullptr);
}

TEST_F(GuiWindow, AMovedWindowUncoversWhatItsParentRepaints) {
    gui_probe parent("parent", nullptr, kblue), child("child", nullptr, kred);
    parent.setrect(uti_rect(0, 0, 300, 200));
    child.setrect(uti_rect(10, 10, 60, 60));
    parent.addchild(&child);
    for (int i = 0; i < 3; ++i) parent.drawtree(0, 0, 1);
    child.lbuttondown(5, 5);
    // The window moves by the distance from the press point, with its size kept: left 10 + 10 =
    // 20, top 10 + 20 = 30, right 60 + 10 = 70.
    child.mousemove(15, 25); // the pointer moved (10, 20) from the press
    EXPECT_EQ(child.getrect().left, 20);
    EXPECT_EQ(child.getrect().top, 30);
    EXPECT_EQ(child.getrect().right, 70);
    parent.setdirty(3); // what the window system asks for when a window's corner moved
    parent.drawtree(0, 0, 1);
    // (12, 12) lay in the old rect only and (69, 79) lies in the new one only, so the pair shows
    // both the uncovering and the child's repaint in a single frame.
    EXPECT_TRUE(is(12, 12, kblue));
    EXPECT_TRUE(is(69, 79, kred));
}
