// The credits dialog over the title screen: the ending text, the roll's timing, its restart and
// OK.
#include <vector>

#include "frontend/credits_textline.h"
#include "frontend/title_creditsdlg.h"
#include "gui/gui_module.h"
#include "platform/video/video_system.h"
#include "title_fixture.h"

namespace {

class TitleCreditsDlg : public title_test::TitleTest {
protected:
    void open(bool ending) {
        start();
        dialog = std::make_unique<title_creditsdlg>();
        ASSERT_EQ(dialog->init(), 0);
        ASSERT_EQ(dialog->show(ending), 0);
    }
    // The dialog is taken off the desktop before it is destroyed, and both need the program alive.
    // Without a program the removal is skipped, as happens after the loop below that ends in a
    // bare SetUp().
    void TearDown() override {
        if (app && desktop()) desktop()->removechild(dialog.get());
        dialog.reset();
        title_test::TitleTest::TearDown();
    }
    std::unique_ptr<title_creditsdlg> dialog;
};

TEST_F(TitleCreditsDlg, AtTheEndOfAnAdventureTheEndingTextComesBeforeTheCredits) {
    for (bool ending : {false, true}) {
        open(ending);
        const credits_list& roll = dialog->getroll();
        const uti_rect box = dialog->getrollrect();
        // A negative offset puts the roll's top below the top of its box; minus the box's height
        // puts it exactly on the bottom edge.
        EXPECT_EQ(roll.getscrolloffset(), -(box.bottom - box.top)) << "it starts at the bottom of its box";
        EXPECT_EQ(dialog->getparent(), desktop());
        EXPECT_EQ(gui_module::get()->getmodal(), dialog.get());
        EXPECT_EQ(dialog->getslidecounter(), 0) << "shown at once";
        const int first = ending ? 11 : 0;
        for (int i = 0; i < first; ++i) {
            const auto* line = dynamic_cast<const credits_textline*>(roll.getline(i));
            ASSERT_NE(line, nullptr);
            EXPECT_STREQ(line->gettext().c_str(), title_creditsdlg::endingtext[i]);
        }
        EXPECT_EQ(dynamic_cast<const credits_textline*>(roll.getline(first)), nullptr) << "the credits' title";
        TearDown();
        SetUp();
    }
}

TEST_F(TitleCreditsDlg, TheRollMovesAPixelOnceTheFrameTimesAddUpToMoreThanFiftyMs) {
    open(false);
    struct Case {
        int frametime;
        std::vector<int> steps; // the frames (from 1) that scroll, of the first 13
        int accumulator;        // after those frames
    };
    const Case cases[] = {
        {20, {3, 6, 8, 11, 13}, 10},
        {100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 13 * 50}, // and it keeps growing
        {0, {}, 13},                                                 // a frame counts at least 1 ms
    };
    for (const Case& c : cases) {
        title_creditsdlg::accumulator() = 0;
        dialog->getroll().setscrolloffset(0);
        std::vector<int> steps;
        for (int frame = 1; frame <= 13; ++frame) {
            const int before = dialog->getroll().getscrolloffset();
            dialog->advance(c.frametime);
            if (dialog->getroll().getscrolloffset() != before) steps.push_back(frame);
        }
        EXPECT_EQ(steps, c.steps) << c.frametime << " ms";
        EXPECT_EQ(title_creditsdlg::accumulator(), c.accumulator) << c.frametime << " ms";
    }
}

// The roll shows within the first second: its box is never an empty black box for long.
TEST_F(TitleCreditsDlg, TheRollEntersItsBoxAtOnce) {
    open(false);
    const uti_rect box = dialog->getrollrect();
    int lit = 0;
    // The count starts again with each frame shown, so the last one decides. The hook refers to
    // locals of this test and must be unset before they go.
    plat::video().set_present_hook([&](const plat::Image& shown) {
        lit = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) lit += (shown.at(x, y) & 0xffffff) != 0;
    });
    frames(50); // a second of 20 ms frames: 20 pixels of the roll
    plat::video().set_present_hook(nullptr);
    EXPECT_GT(lit, 100) << "the start of the roll in its box";
}

TEST_F(TitleCreditsDlg, ARollThatHasRunThroughStartsAgainBelowTheDialog) {
    open(false);
    credits_list& roll = dialog->getroll();
    // One pixel row of the last line is still in view here; at the full height none is, and the
    // same advance() that finds this puts the roll back to its start.
    roll.setscrolloffset(roll.gettotalheight() - 1);
    dialog->advance(20);
    EXPECT_FALSE(roll.isdone());
    roll.setscrolloffset(roll.gettotalheight());
    dialog->advance(20);
    const uti_rect box = dialog->getrollrect();
    EXPECT_EQ(roll.getscrolloffset(), -(box.bottom - box.top));
}

TEST_F(TitleCreditsDlg, OkSlidesTheDialogOffTheTitleScreen) {
    open(false);
    frames(3);
    gui_window* ok = dialog->getchild("IDC_OK");
    ASSERT_NE(ok, nullptr);
    // A real mouse click through the program's input, unlike a direct call of oncommand(), so it
    // also shows that the button can be reached.
    click(*ok);
    EXPECT_NE(dialog->getslidecounter(), 0) << "sliding out";
    frames(40);
    EXPECT_EQ(dialog->getparent(), nullptr);
    EXPECT_EQ(gui_module::get()->getmodal(), nullptr);
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), screen.get()) << "the screen stays";
}

} // namespace
