// The credits on their own screen: they roll in from below, run to their end and start again;
// OK leads back to the title screen.
#include "frontend/state_credits.h"
#include "frontend/title_creditsdlg.h"
#include "platform/input/key_codes.h"
#include "title_fixture.h"

namespace {

class StateCredits : public title_test::TitleTest {};

TEST_F(StateCredits, TheCreditsRollToTheirEndAndAgainUntilOkLeadsBackToTheTitleScreen) {
    start(20);
    app->getstatemachine()->gotostate(&app->getcredits());
    frames(2);
    ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->getcredits());
    title_creditsdlg* dialog = app->getcredits().getdialog();
    ASSERT_NE(dialog, nullptr);
    credits_list& roll = dialog->getroll();
    ASSERT_GT(roll.getlinecount(), 50);
    // 20 ms frames: two pixels every five frames, from below the dialog.
    const int from = roll.getscrolloffset();
    EXPECT_LT(from, -dialog->getheight() / 2);
    frames(500);
    EXPECT_EQ(roll.getscrolloffset(), from + 200);
    picture("credits-title.png");

    // Near the end: the hints go up and out at the top, and the roll comes round again.
    roll.setscrolloffset(roll.gettotalheight() - dialog->getheight() + 100);
    frames(10);
    picture("credits-hints.png");
    int frame = 0, lowest = roll.getscrolloffset();
    while (frame < 2000 && roll.getscrolloffset() >= lowest) lowest = roll.getscrolloffset(), ++frame, frames(1);
    EXPECT_LT(frame, 2000) << "it came round";
    EXPECT_EQ(roll.getscrolloffset(), -dialog->getheight());
    EXPECT_GT(lowest, roll.gettotalheight() - 3) << "it rolled to its last line";

    plat::input().headless()->set_key(plat::key::enter, true);
    frames(2);
    plat::input().headless()->set_key(plat::key::enter, false);
    for (int i = 0; i < 200 && app->getstatemachine()->getcurrentstate() != &app->gettitlescreen(); ++i) frames(1);
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    EXPECT_EQ(app->getcredits().getdialog(), nullptr);
}

TEST_F(StateCredits, TheProgramCanEndWhileTheCreditsRoll) {
    start(20);
    app->getstatemachine()->gotostate(&app->getcredits());
    frames(20);
    ASSERT_NE(app->getcredits().getdialog(), nullptr);
    // The roll's pictures go back to the sprite manager before that goes (the sanitizer run
    // sees a picture given back to a manager that has gone).
    app.reset();
}

} // namespace
