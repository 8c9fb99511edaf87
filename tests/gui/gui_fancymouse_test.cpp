// The skinned controls under scripted mouse input: the window system routes the headless
// mouse frame by frame, and the screen shows what each control does.
#include "engine/fio/fio_file.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancyscrollbar_horz.h"
#include "gui_fancy.h"
#include "gui_probe.h"

using fancytest::statecolour;

namespace {

// A dialog that records what its controls tell it.
class fancymouselistener : public gui_probe {
public:
    fancymouselistener() : gui_probe("dialog") {}
    int oncommand(gui_window* sender, int code, int) override {
        commands.push_back({sender, code});
        if (auto* bar = dynamic_cast<gui_fancyscrollbar*>(sender)) positions.push_back(bar->getslider()->getposition());
        return 0;
    }
    std::vector<std::pair<gui_window*, int>> commands;
    std::vector<int> positions;
};

} // namespace

// Two dialogs on the desktop; the controls sit in the first, at (20, 20).
class GuiFancyMouse : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        dialog.setrect(uti_rect(20, 20, 260, 200));
        other.setrect(uti_rect(270, 20, 310, 60));
        desktop().addchild(&dialog);
        mouse(300, 230); // away from everything
    }
    void TearDown() override {
        desktop().removechild(&dialog);
        desktop().removechild(&other);
        GuiManagerTest::TearDown();
    }
    static void loadskin(gui_fancybutton& b, int colourshift = 0) {
        ASSERT_TRUE(fancytest::buttonpack(40, 16, {0, 1, 2, 3}, colourshift).save("button.brx"));
        fio_file f("button.brx");
        b.loadskin(&f);
    }
    // The state whose colour shows at a screen point, or -1.
    int shown(int x, int y) {
        for (int i = 0; i < GUI_FANCY_STATES; ++i)
            if (is(x, y, statecolour[i])) return i;
        return -1;
    }
    int clicks(gui_window* sender) {
        int n = 0;
        for (const auto& [s, code] : dialog.commands) n += s == sender && code == GUI_CMD_CLICK;
        return n;
    }

    fancymouselistener dialog;
    gui_probe other{"other"};
};

TEST_F(GuiFancyMouse, AButtonShowsItsHoverAndPressedPicturesAndFiresOnce) {
    gui_fancybutton b;
    loadskin(b);
    dialog.addchild(&b);
    b.moveto(20, 20); // on the screen 40..80 x 40..56
    frame();
    EXPECT_EQ(shown(41, 41), GUI_FANCY_NORMAL);
    mouse(70, 50);
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_EQ(shown(41, 41), GUI_FANCY_OVER) << "resting, frame " << i;
    }
    button(true);
    frame();
    EXPECT_EQ(shown(41, 41), GUI_FANCY_DEPRESSED);
    frame(4); // held: the button stays on the screen while its dialog repaints
    EXPECT_EQ(shown(41, 41), GUI_FANCY_DEPRESSED);
    EXPECT_EQ(clicks(&b), 0);
    button(false);
    frame();
    EXPECT_EQ(clicks(&b), 1);
    EXPECT_EQ(shown(41, 41), GUI_FANCY_OVER);
    mouse(300, 230);
    frame(3);
    EXPECT_EQ(shown(41, 41), GUI_FANCY_NORMAL);
    EXPECT_EQ(clicks(&b), 1);

    // Pressed, dragged off and released there: it comes up without firing.
    mouse(70, 50);
    frame();
    button(true);
    frame();
    mouse(150, 150);
    frame();
    EXPECT_EQ(shown(41, 41), GUI_FANCY_NORMAL);
    button(false);
    frame();
    EXPECT_EQ(clicks(&b), 1);
}

TEST_F(GuiFancyMouse, AnInactiveButtonIgnoresClicks) {
    gui_fancybutton b;
    loadskin(b);
    dialog.addchild(&b);
    b.moveto(20, 20);
    // A modal dialog in front: the button is inactive under the mouse and a click does nothing.
    desktop().addchild(&other);
    gm().setmodal(&other);
    mouse(70, 50);
    frame(2);
    EXPECT_EQ(shown(41, 41), GUI_FANCY_INACTIVE);
    click(70, 50);
    EXPECT_EQ(shown(41, 41), GUI_FANCY_INACTIVE);
    EXPECT_EQ(clicks(&b), 0);
    EXPECT_EQ(desktop().getchildren().back(), &other);

    // Without the modal one, a click brings the button's dialog forward and fires.
    gm().setmodal(nullptr);
    other.setmodal(false);
    click(70, 50);
    EXPECT_EQ(clicks(&b), 1);
    EXPECT_EQ(desktop().getchildren().back(), &dialog);
    frame();
    EXPECT_EQ(shown(41, 41), GUI_FANCY_OVER);
}

TEST_F(GuiFancyMouse, ACheckBoxTogglesAndReportsItsState) {
    mtools::ArchiveWriter skin;
    skin.add_archive("off.brx", fancytest::buttonpack(14, 14));
    skin.add_archive("on.brx", fancytest::buttonpack(14, 14, {0, 1, 2, 3}, 2));
    ASSERT_TRUE(skin.save("check.brx"));
    gui_fancycheckbox box;
    box.init();
    fio_file f("check.brx");
    box.loadskin(&f);
    box.settext("Full screen");
    dialog.addchild(&box);
    box.moveto(20, 60); // the button on the screen at 40..55 x 80..95
    box.autosize();
    const int states[] = {1, 0, 1};
    for (int want : states) {
        click(45, 88);
        EXPECT_EQ(box.getstate(), want);
        EXPECT_EQ(dialog.commands.back(), std::make_pair(static_cast<gui_window*>(&box), int(GUI_CMD_CLICK)));
        mouse(300, 230);
        frame(2);
        // The on button's normal picture is the inactive colour of the pack, two states along.
        EXPECT_EQ(shown(41, 81), want ? GUI_FANCY_INACTIVE : GUI_FANCY_NORMAL);
    }
    EXPECT_EQ(dialog.commands.size(), 3u);
    // The text beside the button is no part of the button.
    click(45 + 15 + 3 + 10, 88);
    EXPECT_EQ(box.getstate(), 1);
    EXPECT_EQ(dialog.commands.size(), 3u);
}

TEST_F(GuiFancyMouse, AScrollBarMovesByArrowByPageAndByDragAndStopsAtBothEnds) {
    mtools::ArchiveWriter skin;
    skin.add_archive("tlbtn.brx", fancytest::buttonpack(15, 15));
    skin.add_archive("brbtn.brx", fancytest::buttonpack(15, 15));
    fancytest::sliderparts parts;
    parts.thickness = 15;
    skin.add_archive("slider.brx", fancytest::sliderpack(parts));
    ASSERT_TRUE(skin.save("bar.brx"));
    gui_fancyscrollbar_horz bar;
    bar.init();
    fio_file f("bar.brx");
    bar.loadskin(&f);
    bar.autosize();
    dialog.addchild(&bar);
    bar.moveto(10, 100);
    bar.setsize(200, 16);
    // On the screen: the left arrow 30..45, the slider 47..214 (its marker 10 long), the right
    // arrow from 216; the bar's middle row is 128.
    gui_fancyslider& slider = *bar.getslider();
    slider.setrange(0, 40);
    slider.setmovable(true); // as a slider from a window file is
    const int y = 128;
    auto positions = [&] {
        std::vector<int> p = dialog.positions;
        dialog.positions.clear();
        return p;
    };

    click(220, y); // one step on
    EXPECT_EQ(positions(), (std::vector<int>{1}));
    mouse(220, y);
    button(true);
    frame(4); // held: a step each frame after the press
    button(false);
    frame();
    EXPECT_EQ(slider.getposition(), 5);
    click(214, y); // a page: the press in the track puts the marker under the pointer
    EXPECT_EQ(slider.getposition(), 40);
    click(220, y); // at the end: no further
    EXPECT_EQ(slider.getposition(), 40);
    EXPECT_EQ(positions().back(), 40);

    // Dragging the marker back past the start: it follows and stops at 0.
    mouse(209, y);
    button(true);
    frame();
    for (int x = 200; x >= 0; x -= 20) {
        mouse(x, y);
        frame();
    }
    EXPECT_EQ(slider.getposition(), 0);
    mouse(130, y); // back over the middle while still held
    frame();
    const int middle = slider.getposition();
    EXPECT_GT(middle, 15);
    EXPECT_LT(middle, 25);
    button(false);
    frame();
    EXPECT_EQ(slider.getposition(), middle);
    click(35, y);
    EXPECT_EQ(slider.getposition(), middle - 1);
    for (int p : positions()) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 40);
    }

    // A slider built in code jumps on a press but does not follow the drag.
    slider.setmovable(false);
    mouse(60, y);
    button(true);
    frame();
    const int pressed = slider.getposition();
    mouse(200, y);
    frame(2);
    button(false);
    frame();
    EXPECT_EQ(slider.getposition(), pressed);
}
