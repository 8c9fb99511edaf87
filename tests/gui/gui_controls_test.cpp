// Labels, frames, buttons and plain windows: painting against references worked out from the
// rules pixel by pixel, and the button's behaviour under the mouse.
#include <string>

#include "gui/gui_window_button.h"
#include "gui/gui_window_desktop.h"
#include "gui/gui_window_frame.h"
#include "gui/gui_window_invisible.h"
#include "gui/gui_window_labelicon.h"
#include "gui/gui_window_labeltext.h"
#include "gui/gui_window_notitle.h"
#include "gui_fixture.h"

using guitest::rgb;

namespace {

// Both the screen and the references start from this colour, so a pixel that a control should
// leave alone but paints shows up as a difference.
constexpr uint32_t controlskback = rgb(40, 80, 40);

// The expected picture of a region: what each pixel should hold, built by the same rules the
// windows follow (fills include their right and bottom pixel).
class ControlsReference {
public:
    ControlsReference(int w, int h, uint32_t background) : w_(w), h_(h), px_(size_t(w) * size_t(h), background) {}
    void fill(int l, int t, int r, int b, uint32_t c) {
        // Clipped to the picture, so a rectangle may run past its edges, and one whose right or
        // bottom lies before its left or top paints nothing.
        for (int y = std::max(t, 0); y <= std::min(b, h_ - 1); ++y)
            for (int x = std::max(l, 0); x <= std::min(r, w_ - 1); ++x) px_[size_t(y) * size_t(w_) + size_t(x)] = c;
    }
    // Four one-pixel lines with both ends included; the corners are written twice in the same
    // colour.
    void box(int l, int t, int r, int b, uint32_t c) {
        fill(l, t, l, b, c), fill(r, t, r, b, c), fill(l, t, r, t, c), fill(l, b, r, b, c);
    }
    // The test font: 5 x 8 blocks one row down in 6-pixel cells, blanks 4 wide; a glyph that
    // would pass the limit ends the text.
    void text(int x, int y, const std::string& s, int limit = -1) {
        for (char c : s) {
            if (c == ' ') {
                x += guitest::spacew;
                continue;
            }
            // The limit is tested against the full cell, so a glyph whose cell ends exactly on it
            // is still drawn. Blanks move x without a test, and -1 means no limit.
            if (limit != -1 && x + guitest::glyphw > limit) return;
            fill(x, y + 1, x + 4, y + 8, guitest::ink);
            x += guitest::glyphw;
        }
    }
    // No range check here: callers must stay within width() and height(), as the loops in
    // expectscreen do.
    uint32_t at(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    std::vector<uint32_t> px_;
};

// Records what its controls tell it.
class parentprobe : public gui_window {
public:
    // Stores the sender and the code and drops the third argument, so a test can count the
    // commands and check which control sent them.
    int oncommand(gui_window* sender, int code, int) override {
        commands.push_back({sender, code});
        return 0;
    }
    std::vector<std::pair<gui_window*, int>> commands;
};

} // namespace

// Tests paint a control over a cleared screen, build the same picture from rules in a
// ControlsReference, and compare the two. A stray pixel outside the control therefore fails as
// surely as a wrong one inside it.
class GuiControls : public GuiTest {
protected:
    // Every pixel of the screen against the reference; the first difference is reported.
    void expectscreen(const ControlsReference& ref) {
        // The counter is raised only on a mismatch, because && stops before it otherwise. The scan
        // goes row by row, so the reported pixel is the topmost wrong one, and the leftmost in its
        // row.
        int wrong = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x)
                if (px(x, y) != raw(ref.at(x, y)) && wrong++ == 0)
                    ADD_FAILURE() << "first difference at " << x << "," << y;
        EXPECT_EQ(wrong, 0);
    }
    // Clears first, so nothing of an earlier painting survives. The offset is added to the
    // window's own rectangle: one at 20,30 painted with 5,5 starts at 25,35.
    void paint(gui_window& w, int x = 0, int y = 0) {
        clear(controlskback);
        w.drawtree(x, y, 1);
    }
};

TEST_F(GuiControls, TheDesktopPaintsOneBlackRectangleOfItsSize) {
    gui_window_desktop desktop;
    desktop.setrect(uti_rect(0, 0, screenw, screenh));
    paint(desktop);
    // The bounds include the last pixel, hence the -1. The background is not black, so the full
    // count is reached only if the desktop covered the whole screen.
    EXPECT_EQ(count(0, 0, screenw - 1, screenh - 1, 0), screenw * screenh);
    EXPECT_EQ(desktop.getclientoffset().x, 0);
}

TEST_F(GuiControls, APlainWindowHasATitleBarAndAWindowWithoutOneOnlyItsBox) {
    gui_window w;
    w.setrect(uti_rect(20, 30, 140, 100));
    w.settext("Title");
    paint(w, 5, 5);
    const gui_colorset& c = w.getactivecolors();
    ControlsReference ref(screenw, screenh, controlskback);
    const int l = 25, t = 35, r = 145, b = 105, th = guitest::glyphh + 2;
    ref.fill(l, t, r, b, c.get(GUI_COLOR_BORDER));
    ref.fill(l + 1, t + 1, r - 1, b - 1, c.get(GUI_COLOR_BODY));
    // Order matters here: the title colour reaches one row below the dividing line, which is then
    // drawn over it at t + th. One title-coloured row stays under the line, and the client area
    // starts just after it, at th + 2 = glyphh + 4.
    ref.fill(l + 1, t + 1, r - 1, t + th + 1, c.get(GUI_COLOR_TITLE));
    ref.text(l + 2, t + 2, "Title");
    ref.fill(l, t + th, r, t + th, c.get(GUI_COLOR_BORDER));
    expectscreen(ref);
    EXPECT_EQ(w.getclientoffset().y, guitest::glyphh + 4);
    EXPECT_EQ(w.getclientoffset().x, 0);

    gui_window_notitle n;
    n.setrect(uti_rect(20, 30, 140, 100));
    // This text must not appear: the reference for this window holds just the border and the body.
    n.settext("Title");
    paint(n);
    ControlsReference ref2(screenw, screenh, controlskback);
    ref2.fill(20, 30, 140, 100, c.get(GUI_COLOR_BORDER));
    ref2.fill(21, 31, 139, 99, c.get(GUI_COLOR_BODY));
    expectscreen(ref2);
    EXPECT_EQ(n.getclientoffset().x, 1);
}

TEST_F(GuiControls, ATextLabelPrintsUpToItsRightEdgeAndATooltipIsBoxed) {
    gui_window_labeltext label;
    label.setrect(uti_rect(50, 60, 50 + 6 * 3 + 2, 70)); // room for three glyphs
    label.settext("ABCDE");
    paint(label);
    ControlsReference ref(screenw, screenh, controlskback);
    // The right edge is 70. Cells starting at 50, 56 and 62 end by 68, while a fourth would end at
    // 74, so "ABC" is printed.
    ref.text(50, 60, "ABCDE", 50 + 20);
    expectscreen(ref);

    label.setboxed(true);
    label.setdirty(1);
    paint(label);
    ControlsReference boxed(screenw, screenh, controlskback);
    // The box lies three pixels outside the label's rectangle on each side: 50 - 3 = 47 and 70 + 3
    // = 73. The black fill one pixel further in leaves a white outline, and the text keeps its old
    // limit.
    boxed.fill(47, 57, 73, 73, 0xffffff);
    boxed.fill(48, 58, 72, 72, 0);
    boxed.text(50, 60, "ABCDE", 50 + 20);
    expectscreen(boxed);
}

TEST_F(GuiControls, LabelsSizeThemselvesToTheirText) {
    gui_window_labeltext text;
    text.settext("OK");
    text.autosize();
    EXPECT_EQ(text.getwidth(), 2 * guitest::glyphw);
    EXPECT_EQ(text.getheight(), guitest::glyphh);
    gui_window_labelicon icon; // the label's own rule: a blank more, the tallest glyph
    icon.settext("OK");
    icon.autosize();
    EXPECT_EQ(icon.getwidth(), 2 * guitest::glyphw + guitest::spacew);
    EXPECT_EQ(icon.getheight(), guitest::glyphh);
}

TEST_F(GuiControls, AFrameSetsItsTextIntoTheTopEdge) {
    struct Case {
        std::string text;
        int right;
    } cases[] = {{"Group", 200}, {"", 200}, {"A much longer caption", 80}};
    for (const Case& k : cases) {
        gui_window_frame frame;
        frame.setrect(uti_rect(20, 40, k.right, 120));
        frame.settext(k.text.c_str());
        paint(frame);
        const uint32_t c = frame.getactivecolors().get(GUI_COLOR_BORDER);
        ControlsReference ref(screenw, screenh, controlskback);
        const int l = 20, t = 40, r = k.right, b = 120, h = guitest::glyphh;
        int width = 0;
        for (char ch : k.text) width += ch == ' ' ? guitest::spacew : guitest::glyphw;
        // The last column the caption may reach. "Group" gives 20 + 7 + 30 = 57, so the edge
        // resumes at 59. No text gives 18, so it resumes at 20 and is unbroken. The long caption
        // would reach 147 but is held to 80 - 5 = 75, leaving the edge from 77 to 80.
        const int gap = std::min(k.text.empty() ? l - 2 : l + 7 + width, r - 5);
        ref.fill(l, t, l + 5, t, c);
        ref.fill(l, t, l, b, c);
        ref.fill(r, t, r, b, c);
        ref.fill(l, b, r, b, c);
        ref.text(l + 7, t - h / 2, k.text, gap);
        ref.fill(gap + 2, t, r, t, c);
        expectscreen(ref);
    }
}

TEST_F(GuiControls, AButtonSwapsItsEdgesAndShiftsItsCaptionWhilePressed) {
    parentprobe parent;
    parent.setrect(uti_rect(0, 0, screenw, screenh));
    // The other button is added first so that this one is the last child, which the focus box in
    // the reference depends on.
    gui_window_button other, button;
    other.setrect(uti_rect(0, 0, 10, 10));
    button.setrect(uti_rect(40, 50, 140, 80));
    button.settext("OK");
    parent.addchild(&other);
    parent.addchild(&button);
    for (bool pressed : {false, true}) {
        if (pressed) button.lbuttondown(5, 5);
        clear(controlskback);
        button.drawtree(0, 0, 1);
        const gui_colorset& c = button.getactivecolors();
        const uint32_t e1 = c.get(pressed ? GUI_COLOR_DARK : GUI_COLOR_LIGHT);
        const uint32_t e2 = c.get(pressed ? GUI_COLOR_LIGHT : GUI_COLOR_DARK);
        ControlsReference ref(screenw, screenh, controlskback);
        // The face and the four edges leave out the corner pixels, such as 40,50, so the
        // background must show through there.
        ref.fill(41, 51, 139, 79, c.get(GUI_COLOR_FACE));
        ref.fill(40, 51, 40, 79, e1);
        ref.fill(41, 50, 139, 50, e1);
        ref.fill(140, 51, 140, 79, e2);
        ref.fill(41, 80, 139, 80, e2);
        ref.box(39, 49, 141, 81, c.get(GUI_COLOR_BORDER)); // last child of a frontmost parent
        const int shift = pressed ? 3 : 0;
        // Two glyphs take 12 pixels, so the caption starts at 40 + 43 = 83 and 50 + 10 = 60, and
        // at 86,63 while pressed.
        ref.text(40 + (100 - 12 - 2) / 2 + shift, 50 + (30 - 10) / 2 + shift, "OK");
        expectscreen(ref);
    }
    // Not the last child: no focus box, and the inactive colours.
    parent.bringtofront(&other);
    clear(controlskback);
    button.drawtree(0, 0, 1);
    EXPECT_TRUE(is(39, 49, controlskback));
    // The point 60,60 lies on the face, left of the caption, so the caption's ink cannot disturb
    // the check.
    EXPECT_TRUE(is(60, 60, button.getinactivecolors().get(GUI_COLOR_FACE)));
}

TEST_F(GuiControls, AnIconLabelDrawsItsPictureAtItsCorner) {
    mtools::SpriteWriter w;
    w.add(mtools::SpriteFrame(6, 4, rgb(200, 40, 40)));
    w.add(mtools::SpriteFrame(6, 4, rgb(40, 40, 200)));
    ASSERT_TRUE(w.save("icon.s16"));
    gui_window_labelicon icon;
    icon.setrect(uti_rect(30, 30, 60, 60));
    icon.seticonsprite(sprites->loadsprite("icon.s16", 0, nullptr));
    icon.geticon().setdrawmode(GUI_IMAGE_PLAIN);
    // Counter 1 selects the second frame, so the blue picture is expected; red would mean the
    // counter was ignored. Its 6 x 4 pixels make the 24 counted below.
    module->setframecounter(1);
    paint(icon);
    EXPECT_EQ(count(30, 30, 35, 33, rgb(40, 40, 200)), 24);
    EXPECT_TRUE(is(36, 30, controlskback));
    const int before = sprites->getspritecount();
    icon.seticonsprite(nullptr); // the label's sprite goes with it
    EXPECT_EQ(sprites->getspritecount(), before - 1);
}

TEST_F(GuiControls, AButtonClicksOnceWhenReleasedOverItself) {
    parentprobe parent;
    gui_window_button button;
    button.setrect(uti_rect(10, 10, 60, 40)); // 50 x 30
    parent.addchild(&button);
    // What the window system does: down, held frames (moves only for movable windows), up and
    // the click at the release point, in the button's coordinates.
    struct Case {
        bool movable;
        std::vector<std::pair<int, int>> path; // press, moves..., release
        int commands;
    } cases[] = {
        {false, {{5, 5}, {20, 20}, {25, 15}}, 1},
        {false, {{5, 5}, {200, 20}}, 0},                    // released outside
        {false, {{5, 5}, {50, 30}}, 1},                     // on the far corner: still inside
        {true, {{5, 5}, {200, 20}, {20, 20}, {20, 20}}, 1}, // out and back in
        {true, {{5, 5}, {20, 20}, {-1, 20}}, 0},
    };
    for (const Case& c : cases) {
        parent.commands.clear();
        button.setmovable(c.movable);
        button.lbuttondown(c.path.front().first, c.path.front().second);
        EXPECT_TRUE(button.ispressed());
        // Stops before the last point, which is the release and is handled below; a path of two
        // points has no moves in between.
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            if (c.movable) button.mousemove(c.path[i].first, c.path[i].second);
        const auto [x, y] = c.path.back();
        if (c.movable) button.mousemove(x, y);
        button.lbuttonup(x, y);
        EXPECT_FALSE(button.ispressed());
        // The click is sent even when the release was outside, so the button itself has to decide
        // whether a command goes out.
        button.click(x, y);
        EXPECT_EQ(int(parent.commands.size()), c.commands) << x << "," << y;
        if (c.commands) {
            EXPECT_EQ(parent.commands[0].first, &button);
            EXPECT_EQ(parent.commands[0].second, GUI_CMD_CLICK);
        }
    }
}

TEST_F(GuiControls, AnAutoRepeatButtonFiresEveryFrameWhileHeldAndNotOnRelease) {
    parentprobe parent;
    gui_window_button button;
    button.setrect(uti_rect(0, 0, 40, 20));
    parent.addchild(&button);
    button.setautorepeat(1);
    button.update();
    EXPECT_TRUE(parent.commands.empty());
    button.lbuttondown(5, 5);
    // The updates go through the parent, as they must reach the button from the tree. Ten held
    // frames give ten commands; the release, the click and one more update must leave the count at
    // ten.
    for (int frame = 0; frame < 10; ++frame) parent.updatetree();
    button.lbuttonup(5, 5);
    button.click(5, 5);
    parent.updatetree();
    EXPECT_EQ(parent.commands.size(), 10u);
}

TEST_F(GuiControls, AnInvisibleContainerLetsClicksBesideItsControlsThrough) {
    gui_window root;
    root.setrect(uti_rect(0, 0, 300, 200));
    gui_window_invisible holder;
    holder.setrect(uti_rect(20, 20, 200, 150));
    gui_window_button button;
    button.setrect(uti_rect(10, 10, 60, 40));
    root.addchild(&holder);
    holder.addchild(&button);
    const uti_point o = root.getclientoffset();
    // Children are placed from the root's client origin, so its offset is added. The point is 5
    // pixels inside the button; the next one, at 100,100 in the holder, misses the button but is
    // still within the holder's 180 x 130.
    EXPECT_EQ(root.getwindowat(20 + 10 + 5 + o.x, 20 + 10 + 5 + o.y, 0), &button);
    EXPECT_EQ(root.getwindowat(20 + 100 + o.x, 20 + 100 + o.y, 0), &root);
    EXPECT_EQ(holder.getwindowat(100, 100, 0), nullptr);
    EXPECT_EQ(holder.getwindowat(100, 100, gui_window_invisible::hitself), &holder);
    // Repainting the container repaints what lies under it.
    root.setdirty(0);
    // The root was set to 0 just before, so the 3 read from it can only have been passed up by the
    // holder.
    holder.setdirty(3);
    EXPECT_EQ(root.getdirty(), 3);
}
