// The team configuration screen of several computers of one session: what each computer's
// screen shows of the teams, grids and players all of them make, ready flags and the host's
// countdown, the chat, the start checks and the refusals of other computers' objects.
#include <gtest/gtest.h>

#include "frontend/teamcfg_gamebeginwin.h"
#include "frontend/teamscreen/teamscreen_fixture.h"
#include "game/game_grid.h"

namespace {

using namespace teamscreen_test;

class TeamScreen : public TeamScreenTest {
protected:
    void SetUp() override {
        TeamScreenTest::SetUp();
        playerfile("P00001.PLR", "Ann", "Red");
        playerfile("P00002.PLR", "Bob", "Blue");
        playerfile("P00003.PLR", "Bea", "Green");
        playerfile("P00004.PLR", "Cid", "Gold");
    }
    std::string countdowntext(computer& c) {
        gui_window* label = c.desktop().getcountdownwin().getchild("IDC_COUNTDOWN");
        return label ? label->gettext().c_str() : "";
    }
    bool countingdown(computer& c) { return c.desktop().getcountdownwin().getparent() == &c.desktop(); }
};

TEST_F(TeamScreen, TeamsGridsAndPlayersShowOnEveryComputersScreen) {
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    computer& c = join("Charlie");
    ASSERT_TRUE(allknown());
    // Each computer lists the teams in the order they came to it.
    newteam(a, "P00001.PLR");
    ASSERT_TRUE(sametrees());
    newteam(b, "P00002.PLR");
    ASSERT_TRUE(sametrees());
    // Charlie adds a grid of its own to Alpha's team; Bravo a player to Alpha's grid.
    ASSERT_TRUE(c.selectrow("Red"));
    ASSERT_TRUE(c.selectplayerfile("P00003.PLR"));
    c.click("IDC_CREATEGRID");
    ASSERT_TRUE(b.selectrow("Grid 1"));
    ASSERT_TRUE(b.selectplayerfile("P00004.PLR"));
    b.click("IDC_ADDPLAYER");
    ASSERT_TRUE(rununtil([&] { return a.teams.countplayers() == 4 && b.teams.countplayers() == 4; }));
    ASSERT_TRUE(sametrees());

    const std::vector<std::string> onalpha = {"Red *",   "  Grid 1 *", "    Ann *", "    Cid", "  Grid 2",
                                              "    Bea", "Blue",       "  Grid 1",  "    Bob"};
    EXPECT_EQ(a.tree(), onalpha);
    const std::vector<std::string> oncharlie = {"Red",       "  Grid 1", "    Ann",  "    Cid", "  Grid 2 *",
                                                "    Bea *", "Blue",     "  Grid 1", "    Bob"};
    EXPECT_EQ(c.tree(), oncharlie);
    // What the others did is told in the chat box.
    EXPECT_TRUE(a.said("Team \"Blue\" added by Bravo.")) << ::testing::PrintToString(a.chat());
    EXPECT_TRUE(a.said("Grid added to team \"Red\" by Charlie."));
    EXPECT_TRUE(c.said("Player \"Cid\" added to team \"Red\" by Bravo."));
    EXPECT_TRUE(b.said("Computer \"Charlie\" joined!"));
    for (computer* k : {&a, &b, &c}) EXPECT_TRUE(k->hooks.boxes.empty()) << k->name;
}

TEST_F(TeamScreen, ReadyFlagsAndTheHostsCountdownShowOnEveryScreen) {
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    ASSERT_TRUE(allknown());
    newteam(a, "P00001.PLR");
    ASSERT_TRUE(sametrees());
    newteam(b, "P00002.PLR");
    ASSERT_TRUE(sametrees());

    a.click("IDC_OK");
    EXPECT_TRUE(a.hooks.boxes.empty()) << ::testing::PrintToString(a.hooks.boxes);
    EXPECT_FALSE(a.shown("IDC_OK"));
    // The team's flag and its grid's (with its players') come in messages of their own.
    const std::vector<std::string> redready = {"Red +", "  Grid 1 +", "    Ann +", "Blue *", "  Grid 1 *", "    Bob *"};
    ASSERT_TRUE(rununtil([&] { return b.tree() == redready; })) << ::testing::PrintToString(b.tree());
    EXPECT_FALSE(countingdown(a));

    // Everybody ready: the host counts down and every screen shows the seconds. The host's
    // clock stands at 9 seconds while the other screen catches up: a screen that takes two of
    // the host's seconds in one frame shows only the later.
    b.click("IDC_OK");
    const std::string nine = "The game will begin in 9 seconds.";
    ASSERT_TRUE(rununtil([&] { return countdowntext(a) == nine; }));
    ASSERT_TRUE(rununtil(b, [&] { return countdowntext(b) == nine; })) << countdowntext(b);
    EXPECT_TRUE(countingdown(a));
    EXPECT_TRUE(countingdown(b));

    // Not ready on the countdown window: it goes from both screens, and Bravo may start again.
    b.click("IDC_CANCEL", &b.desktop().getcountdownwin());
    EXPECT_FALSE(countingdown(b));
    EXPECT_TRUE(b.shown("IDC_OK"));
    ASSERT_TRUE(rununtil([&] { return !countingdown(a) && a.tree()[3] == "Blue"; }));

    b.click("IDC_OK");
    ASSERT_TRUE(rununtil([&] { return a.hooks.games && b.hooks.games; }));
    EXPECT_EQ(a.hooks.games, 1);
    EXPECT_EQ(b.hooks.games, 1);
    EXPECT_EQ(countdowntext(b), "The game will begin in 0 seconds.");
}

TEST_F(TeamScreen, ChatLinesReachEveryComputerAsTyped) {
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    computer& c = join("Charlie");
    ASSERT_TRUE(allknown());
    gui_window_textbox* box = a.desktop().getchat().gettextbox();
    ASSERT_TRUE(box);
    box->lbuttondown(0, 0);
    box->settext("50%s off %d%n");
    EXPECT_TRUE(a.desktop().onok());
    EXPECT_EQ(box->gettext(), "");
    const std::string line = "Alpha: 50%s off %d%n";
    EXPECT_TRUE(a.said(line));
    ASSERT_TRUE(rununtil([&] { return b.said(line) && c.said(line); }));
    // Bravo's answer reaches Alpha after anything of Alpha's own that could come back.
    gui_window_textbox* reply = b.desktop().getchat().gettextbox();
    reply->lbuttondown(0, 0);
    reply->settext("ok");
    EXPECT_TRUE(b.desktop().onok());
    ASSERT_TRUE(rununtil([&] { return a.said("Bravo: ok"); }));
    const std::vector<std::string> onalpha = a.chat();
    EXPECT_EQ(std::count(onalpha.begin(), onalpha.end(), line), 1) << ::testing::PrintToString(onalpha);

    // Enter with the caret elsewhere sends nothing.
    box->lbuttondown(0, 0);
    gui_window_textbox* other = b.desktop().getchat().gettextbox();
    other->settext("not yet");
    EXPECT_FALSE(b.desktop().onok());
    EXPECT_EQ(other->gettext(), "not yet");
    EXPECT_FALSE(b.said("Bravo: not yet"));
}

TEST_F(TeamScreen, OnItsOwnAComputersChatKeepsTheNewestFiftyLines) {
    computer& solo = join("Solo", false);
    gui_window_textbox* box = solo.desktop().getchat().gettextbox();
    ASSERT_TRUE(box);
    box->lbuttondown(0, 0);
    box->settext("hi");
    EXPECT_TRUE(solo.desktop().onok());
    EXPECT_EQ(solo.chat(), std::vector<std::string>{"(local): hi"});

    for (int i = 2; i <= chatbox::maxlines + 1; ++i) solo.desktop().addtext(("line " + std::to_string(i)).c_str());
    const std::vector<std::string> lines = solo.chat();
    ASSERT_EQ(lines.size(), size_t(chatbox::maxlines));
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 51");
    gui_fancylistbox* list = solo.desktop().getchat().getlist();
    EXPECT_EQ(list->getselectedindex(), -1);
}

TEST_F(TeamScreen, AComputerThatLeavesIsRemovedFromEveryScreen) {
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    computer& c = join("Charlie");
    ASSERT_TRUE(allknown());
    for (computer* k : {&a, &b, &c}) {
        newteam(*k, "P0000" + std::to_string(k == &a ? 1 : k == &b ? 2 : 3) + ".PLR");
        ASSERT_TRUE(sametrees());
    }
    ASSERT_EQ(a.tree().size(), 9u);
    kill(c);
    ASSERT_TRUE(rununtil([&] { return a.tree().size() == 6 && b.tree().size() == 6; }));
    const std::vector<std::string> left = {"Red", "  Grid 1", "    Ann", "Blue", "  Grid 1", "    Bob"};
    EXPECT_EQ(a.tree(false), left);
    EXPECT_EQ(b.tree(false), left);
    EXPECT_TRUE(a.said("Computer \"Charlie\" left!"));
    EXPECT_TRUE(b.said("Computer \"Charlie\" left!"));
}

TEST_F(TeamScreen, OkRunsEveryStartCheckAndStartsAGameOnOneComputerAtOnce) {
    computer& solo = join("Solo", false);
    const uti_string alone = "P00001.PLR";
    const plat::Guid elsewhere = teamcfg_makeguid(777);
    struct startcase {
        const char* what;
        std::function<void(state_teamconfig&)> build;
        std::vector<std::string> boxes;
    };
    auto team = [&](state_teamconfig& s, int grids, int players) {
        game_team* t = s.addteam("Red", "paper.skn", {}, false);
        game_rules rules;
        for (int g = 0; g < grids; ++g) {
            game_grid* grid = s.addgrid(t, &rules, {}, false);
            for (int p = 0; p < players; ++p) s.addplayer(grid, "Ann", alone, {}, false);
        }
    };
    const std::vector<startcase> cases = {
        {"one player",
         [&](state_teamconfig& s) { team(s, 1, 1); },
         {"You must have at least 2 players to start a multiplayer game."}},
        // Only another computer's player that crossed this computer's fourth on its way.
        {"five players",
         [&](state_teamconfig& s) {
             team(s, 1, 4);
             game_rules rules;
             game_grid* theirs = s.addgrid(s.getteams().getteam(0), &rules, teamcfg_makeguid(777), true);
             s.addplayer(theirs, "Rem", "", elsewhere, true);
         },
         {"You cannot have more than 4 players."}},
        // Every check that fails, in one box for the one click.
        {"no team",
         [&](state_teamconfig&) {},
         {"You must have at least 2 players to start a multiplayer game.\n"
          "You need at least one grid on this computer to play."}},
        {"no grid",
         [&](state_teamconfig& s) { s.addteam("Red", "paper.skn", {}, false); },
         {"You must have at least 2 players to start a multiplayer game.\n"
          "You need at least one grid on this computer to play."}},
        {"a second grid with another computer's player only",
         [&](state_teamconfig& s) {
             team(s, 1, 1);
             game_team* t = s.getteams().getteam(0);
             game_rules rules;
             s.addplayer(s.addgrid(t, &rules, {}, false), "Rem", "", elsewhere, true);
         },
         {"Grid 2 must have at least 1 player on this computer."}},
        {"two grids of one player", [&](state_teamconfig& s) { team(s, 2, 1); }, {}},
    };
    for (const startcase& k : cases) {
        solo.teams.clear();
        solo.hooks.boxes.clear();
        solo.hooks.games = 0;
        solo.state->setreadyall(false);
        k.build(*solo.state);
        solo.click("IDC_OK");
        EXPECT_EQ(solo.hooks.boxes, k.boxes) << k.what;
        EXPECT_EQ(solo.hooks.games, k.boxes.empty() ? 1 : 0) << k.what;
        EXPECT_TRUE(solo.shown("IDC_OK")) << k.what;
    }
    // Leave while not ready: the list is emptied and the title screen asked for.
    solo.click("IDC_CANCEL");
    EXPECT_EQ(solo.teams.countteams(), 0);
    EXPECT_EQ(solo.hooks.titles, 1);
}

// Four players are all a game starts with: each way of adding a fifth says so and adds nothing.
TEST_F(TeamScreen, AFifthPlayerIsRefusedAsItIsAdded) {
    computer& solo = join("Solo", false);
    game_team* red = solo.state->addteam("Red", "paper.skn", {}, false);
    game_rules rules;
    for (int g = 0; g < 2; ++g) {
        game_grid* grid = solo.state->addgrid(red, &rules, {}, false);
        for (int p = 0; p < 2; ++p) ASSERT_TRUE(solo.state->addplayer(grid, "Ann", "P00001.PLR", {}, false));
    }
    const struct {
        const char* row;
        const char* button;
    } cases[] = {{"Grid 1", "IDC_ADDPLAYER"}, {"Red", "IDC_CREATEGRID"}, {"Red", "IDC_CREATETEAM"}};
    for (const auto& k : cases) {
        solo.hooks.boxes.clear();
        solo.desktop().refreshlists();
        ASSERT_TRUE(solo.selectplayerfile("P00002.PLR"));
        ASSERT_TRUE(solo.selectrow(k.row)) << k.row;
        EXPECT_EQ(solo.click(k.button), 0) << k.button;
        EXPECT_EQ(solo.hooks.boxes, std::vector<std::string>{"You cannot have more than 4 players."}) << k.button;
        EXPECT_EQ(solo.desktop().getnewteamwin().getparent(), nullptr) << k.button;
        EXPECT_EQ(solo.teams.countplayers(), 4) << k.button;
        EXPECT_EQ(red->countgrids(), 2) << k.button;
        EXPECT_EQ(solo.teams.countteams(), 1) << k.button;
    }
}

TEST_F(TeamScreen, TheRowButtonsAreThoseOfTheSelectedRowsKind) {
    computer& solo = join("Solo", false);
    // The new-team dialog makes nothing of an empty name, and Cancel closes it.
    ASSERT_TRUE(solo.selectplayerfile("P00001.PLR"));
    solo.click("IDC_CREATETEAM");
    teamcfg_newteamwin& dialog = solo.desktop().getnewteamwin();
    ASSERT_EQ(dialog.getparent(), &solo.desktop());
    EXPECT_EQ(dialog.getchild("IDC_TEXT")->gettext(), "Red");
    dialog.getchild("IDC_TEXT")->settext("");
    solo.click("IDC_OK", &dialog);
    EXPECT_EQ(dialog.getparent(), &solo.desktop());
    solo.click("IDC_CANCEL", &dialog);
    EXPECT_EQ(dialog.getparent(), nullptr);
    EXPECT_EQ(solo.teams.countteams(), 0);

    newteam(solo, "P00001.PLR");
    const char* const buttons[] = {"IDC_CREATEGRID", "IDC_ADDPLAYER", "IDC_REMOVETEAM", "IDC_REMOVEGRID",
                                   "IDC_REMOVEPLAYER"};
    const struct {
        const char* row;
        std::vector<std::string> shown;
    } cases[] = {
        {"Red", {"IDC_CREATEGRID", "IDC_REMOVETEAM"}},
        {"Grid 1", {"IDC_ADDPLAYER", "IDC_REMOVEGRID"}},
        {"Ann", {"IDC_REMOVEPLAYER"}},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(solo.selectrow(k.row));
        std::vector<std::string> shown;
        for (const char* b : buttons)
            if (solo.shown(b)) shown.push_back(b);
        EXPECT_EQ(shown, k.shown) << k.row;
    }
    // Team rules opens the rules window on the rules of the team's first grid.
    ASSERT_TRUE(solo.selectrow("Red"));
    EXPECT_EQ(solo.click("IDC_GAMESETUP"), 0);
    EXPECT_EQ(solo.desktop().getruleswin().gettarget(), &solo.teams.getteam(0)->getgrids().front()->rules);
    EXPECT_TRUE(solo.desktop().getruleswin().getparent());
    // A team row whose grids have not come yet.
    game_team waiting;
    EXPECT_EQ(teamcfg_teamlistitem::rulestext(waiting), "Receiving...");
    // Remove player on the player's row takes the player, its grid and its team.
    ASSERT_TRUE(solo.selectrow("Ann"));
    EXPECT_EQ(solo.click("IDC_REMOVETEAM"), -1);
    EXPECT_EQ(solo.click("IDC_REMOVEPLAYER"), 0);
    EXPECT_TRUE(solo.tree().empty());
}

TEST_F(TeamScreen, AnotherComputersObjectsAreRefused) {
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    ASSERT_TRUE(allknown());
    newteam(a, "P00001.PLR");
    ASSERT_TRUE(sametrees());
    const struct {
        const char* row;
        const char* button;
        const char* box;
    } cases[] = {
        {"Red", "IDC_REMOVETEAM", "You can only remove teams local to your computer."},
        {"Grid 1", "IDC_REMOVEGRID", "You can only remove grids local to your computer."},
        {"Ann", "IDC_REMOVEPLAYER", "You can only remove players local to your computer."},
        {"Red", "IDC_GAMESETUP", "You can only setup rules for teams local to your computer."},
        {"Red", "IDC_PASTEGAMESETUP", "You can only setup rules for teams local to your computer."},
        {"Ann", "IDC_COPYGAMESETUP", "Please select a team to use this function."},
    };
    for (const auto& k : cases) {
        b.hooks.boxes.clear();
        ASSERT_TRUE(b.selectrow(k.row)) << k.row;
        EXPECT_EQ(b.click(k.button), 0) << k.button;
        EXPECT_EQ(b.hooks.boxes, std::vector<std::string>{k.box}) << k.button;
    }
    EXPECT_EQ(b.tree(false), a.tree(false));
}

TEST_F(TeamScreen, TheCountdownSaysSecondOnlyForOne) {
    const struct {
        int ms;
        const char* text;
    } cases[] = {
        {1999, "The game will begin in 1 second."},
        {2000, "The game will begin in 2 seconds."},
        {10999, "The game will begin in 10 seconds."},
    };
    for (const auto& k : cases) EXPECT_EQ(teamcfg_gamebeginwin::countdowntext(k.ms), k.text) << k.ms;
}

// Pictures of the screen with one, two and four teams, as the second computer sees it (the
// first computer's objects are its copies), for a person to look at.
TEST_F(TeamScreen, PicturesOfOneTwoAndFourTeams) {
    playerfile("P00005.PLR", "Dee", "Silver");
    for (int teams : {1, 2, 4}) {
        app->getguimanager()->setdesktop(nullptr);
        computers.clear();
        hub = std::make_shared<plat::net::Hub>();
        computer& a = join("Alpha");
        computer& b = join("Bravo");
        ASSERT_TRUE(allknown());
        const char* files[] = {"P00001.PLR", "P00002.PLR", "P00003.PLR", "P00004.PLR"};
        for (int t = 0; t < teams; ++t) {
            newteam(t % 2 ? b : a, files[t]);
            ASSERT_TRUE(sametrees());
        }
        if (teams == 1) {
            ASSERT_TRUE(b.selectrow("Grid 1"));
            ASSERT_TRUE(b.selectplayerfile("P00005.PLR"));
            b.click("IDC_ADDPLAYER");
        }
        ASSERT_TRUE(
            rununtil([&] { return b.teams.countplayers() == std::max(teams, 2) && a.tree(false) == b.tree(false); }));
        a.click("IDC_OK");
        gui_window_textbox* box = a.desktop().getchat().gettextbox();
        box->lbuttondown(0, 0);
        box->settext("Ready when you are!");
        a.desktop().onok();
        ASSERT_TRUE(rununtil([&] { return b.said("Alpha: Ready when you are!") && b.tree()[0].back() == '+'; }));
        ASSERT_TRUE(b.selectplayerfile("P00002.PLR"));
        b.selectrow("Grid 1");
        showscreen(b, "teamcfg-" + std::to_string(teams) + ".png");
        b.dead = true; // its screen is the display's now
    }
}

} // namespace
