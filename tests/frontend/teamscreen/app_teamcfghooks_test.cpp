// The application's team configuration: entered with the team list as it stands, its screen
// is the GUI's desktop, and Leave goes back to the title screen with the list emptied.
#include <gtest/gtest.h>

#include "engine/fsm/fsm_statemachine.h"
#include "frontend/teamscreen/teamscreen_fixture.h"

namespace {

class AppTeamConfig : public title_test::TitleTest {};

TEST_F(AppTeamConfig, ItsScreenIsTheDesktopAndLeaveGoesBackToTheTitleScreen) {
    start();
    fsm_statemachine* states = app->getstatemachine();
    states->gotostate(&app->getteamconfig());
    frames(3);
    ASSERT_EQ(states->getcurrentstate(), &app->getteamconfig());
    auto* desktop = dynamic_cast<teamcfg_desktop*>(app->getguimanager()->getdesktop());
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(app->getteamconfig().getlocalmarker());
    ASSERT_TRUE(app->getteamconfig().getreadymarker());
    gui_window* leave = desktop->getchild("IDC_CANCEL");
    ASSERT_TRUE(leave);
    click(*leave);
    frames(3);
    EXPECT_EQ(states->getcurrentstate(), &app->gettitlescreen());
    EXPECT_EQ(app->getteamlist().countteams(), 0);
}

} // namespace
