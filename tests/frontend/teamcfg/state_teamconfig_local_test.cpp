// The team configuration on one computer: without a network, skins that do not load, the chat
// box's lines, removals.
#include <gtest/gtest.h>
#include "frontend/net_message_teamcfg_setteamrules.h"
#include "frontend/teamcfg/teamcfg_fixture.h"
#include "frontend/teamcfg_payloadreader.h"

namespace {

using namespace teamcfg_test;

// Fixture for one state_teamconfig whose network pointer is null, so each call takes effect
// directly on `teams` and its messages land in `hooks`. The base fixture supplies the temporary
// folder with the skins and writes the player files.
class TeamConfigLocal : public TeamConfigTest {
protected:
    game_teamlist teams;
    rechooks hooks;
    // Declared after `teams` and `hooks` because it is built from both: members are constructed in
    // declaration order and destroyed in reverse, so the two outlive it.
    state_teamconfig state{teams, &hooks, nullptr};

    void SetUp() override {
        // The base goes first: it changes into the temporary folder and writes default.skn and
        // paper.skn there, which the tests name by relative path.
        TeamConfigTest::SetUp();
        state.init();
    }
    void TearDown() override {
        // The reverse of the setup: the state is shut down while its team list is still filled,
        // then the list is emptied, and only then does the base delete the folder.
        state.uninit();
        teams.clear();
        TeamConfigTest::TearDown();
    }
};

TEST_F(TeamConfigLocal, WithoutANetworkEverythingIsLocalAndNothingIsSent) {
    // An empty GUID asks for a new one, as the check below shows. The last argument false marks
    // the team as made on this computer; true marks a copy of another computer's.
    game_team* red = state.addteam("Red", "paper.skn", {}, false);
    ASSERT_TRUE(red);
    EXPECT_FALSE(red->guid.is_zero());
    EXPECT_STREQ(red->getskinfile().c_str(), "paper.skn");
    game_rules rules;
    rules.width = 9;
    game_grid* grid = state.addgrid(red, &rules, {}, false);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rules.width, 9);
    EXPECT_EQ(grid->getteam(), red);
    game_player* ann = state.addplayer(grid, "Ann", playerfile("P00001.PLR", "Ann").c_str(), {}, false);
    ASSERT_TRUE(ann);
    EXPECT_STREQ(ann->name.c_str(), "Ann");
    EXPECT_STREQ(ann->playerfile.c_str(), "P00001.PLR");
    EXPECT_EQ(ann->grid, grid);
    // The player file's selected controls.
    EXPECT_EQ(ann->controlset.getcount(), 7);
    EXPECT_EQ(hooks.screen.lines,
              (std::vector<std::string>{"Team \"Red\" added by (local).", "Grid added to team \"Red\" by (local).",
                                        "Player \"Ann\" added to team \"Red\" by (local)."}));
    EXPECT_EQ(state.getlocalid(), 0);

    // GUIDs given are taken as they are.
    const plat::Guid given = teamcfg_makeguid(0);
    game_grid* second = state.addgrid(red, &rules, given, false);
    EXPECT_EQ(second->guid, given);
    // A missing parent or missing rules give a null result, not a crash.
    EXPECT_FALSE(state.addgrid(nullptr, &rules, {}, false));
    EXPECT_FALSE(state.addgrid(red, nullptr, {}, false));
    EXPECT_FALSE(state.addplayer(nullptr, "X", "", {}, false));

    // Every team and grid of this computer ready; nothing counts down without a host.
    state.addplayer(second, "Al", playerfile("P00002.PLR", "Al").c_str(), {}, false);
    state.setreadyall(true);
    EXPECT_TRUE(teams.allready());
    EXPECT_TRUE(ann->ready);
    // With a host's countdown running, a 16 ms step would take 11000 down to 10984; here the value
    // has to stay at the start.
    state.step(16);
    EXPECT_EQ(state.countdownleft(), state_teamconfig::countdownstart);
    state.setreadyall(false);
    EXPECT_FALSE(teams.allready());
    EXPECT_FALSE(state.countdownrunning());
    EXPECT_EQ(hooks.screen.oks, 1);
}

TEST_F(TeamConfigLocal, ASkinThatDoesNotLoadGivesNoTeamAndSaysSo) {
    EXPECT_FALSE(state.addteam("Red", "missing.skn", {}, false));
    // The failure is told in a message box through the hooks; the list stays empty and no chat
    // line claims that a team was added.
    EXPECT_EQ(hooks.boxes, std::vector<std::string>{"Error: can't load skin for this team."});
    EXPECT_EQ(teams.countteams(), 0);
    EXPECT_TRUE(hooks.screen.lines.empty());
    // Another computer's team with a skin this computer lacks keeps its place with the default.
    game_team* remote = state.addteam("Blue", "missing.skn", teamcfg_makeguid(7), true);
    ASSERT_TRUE(remote);
    EXPECT_TRUE(remote->remote);
    EXPECT_STREQ(remote->getskinfile().c_str(), "default.skn");
    // Still the one box from the first attempt: falling back to the default skin is silent.
    EXPECT_EQ(hooks.boxes.size(), 1u);
}

TEST_F(TeamConfigLocal, RemovalsTakeEmptyGridsAndTeamsWithThem) {
    game_team* red = state.addteam("Red", "paper.skn", {}, false);
    game_rules rules;
    game_grid* one = state.addgrid(red, &rules, {}, false);
    game_grid* two = state.addgrid(red, &rules, {}, false);
    const std::string file = playerfile("P00001.PLR", "Ann");
    game_player* ann = state.addplayer(one, "Ann", file.c_str(), {}, false);
    game_player* al = state.addplayer(one, "Al", file.c_str(), {}, false);
    game_player* amy = state.addplayer(two, "Amy", file.c_str(), {}, false);
    // Copied now because the removals below take the objects away, after which the pointers must
    // not be used.
    const plat::Guid redguid = red->guid, oneguid = one->guid, twoguid = two->guid;
    const plat::Guid annguid = ann->guid, alguid = al->guid, amyguid = amy->guid;
    // Drops the lines from the adding, so the comparison below sees only what the removals say.
    hooks.screen.lines.clear();

    state.removeplayer(annguid);
    // Al is still on this grid, so it stays.
    EXPECT_TRUE(teams.findgridbyguid(oneguid));
    state.removeplayer(alguid); // the grid's last
    EXPECT_FALSE(teams.findgridbyguid(oneguid));
    EXPECT_TRUE(teams.findteambyguid(redguid));
    state.removegrid(twoguid); // the team's last, with its player
    EXPECT_FALSE(teams.findplayerbyguid(amyguid));
    EXPECT_FALSE(teams.findteambyguid(redguid));
    // Two grid lines: one from Al's removal emptying the first grid, one from removegrid on the
    // second. Amy and the team went along with their grid and get no line of their own.
    EXPECT_EQ(hooks.screen.lines, (std::vector<std::string>{"Player \"Ann\" was removed by (local).",
                                                            "Player \"Al\" was removed by (local).",
                                                            "A grid was removed from team \"Red\" by (local).",
                                                            "A grid was removed from team \"Red\" by (local)."}));
    // Unknown GUIDs change nothing.
    state.removeplayer(annguid);
    state.removegrid(oneguid);
    // Here -1 means nothing was removed; a removal that works returns 0, as with Blue below.
    EXPECT_EQ(state.removeteam(redguid), -1);

    // The screen's removal of a team: announced after it went (no line).
    game_team* blue = state.addteam("Blue", "paper.skn", {}, false);
    hooks.screen.lines.clear();
    EXPECT_EQ(state.removeteam(blue->guid), 0);
    EXPECT_EQ(teams.countteams(), 0);
    EXPECT_TRUE(hooks.screen.lines.empty());
    game_team* copy = state.addteam("Copy", "paper.skn", teamcfg_makeguid(9), true);
    // The team exists, but it was added as a remote copy, so this computer may not remove it.
    EXPECT_EQ(state.removeteam(copy->guid), -1); // another computer's
}

// No more than the other computers take from one computer: they would drop the rest.
TEST_F(TeamConfigLocal, ThisComputerMakesNoMoreThanTheOthersTake) {
    game_rules rules;
    game_team* first = nullptr;
    for (int i = 0; i < state_teamconfig::maxperowner; ++i) {
        game_team* t = state.addteam(("Team " + std::to_string(i)).c_str(), "paper.skn", {}, false);
        ASSERT_TRUE(t) << i;
        if (!first) first = t;
    }
    // The loop has used up this computer's allowance, so one more local team gives null.
    EXPECT_FALSE(state.addteam("One more", "paper.skn", {}, false));
    EXPECT_TRUE(state.addteam("Theirs", "paper.skn", teamcfg_makeguid(5), true)); // others' are checked apart
    game_grid* grid = state.addgrid(first, &rules, {}, false);
    const std::string file = playerfile("P00001.PLR", "Ann");
    // A name is cut to what the others take.
    const std::string longname(teamcfg_payloadreader::maxtext + 20, 'n');
    // The name is 20 characters over the limit; the player is still added, with the name cut to
    // exactly maxtext.
    game_player* p = state.addplayer(grid, longname.c_str(), file.c_str(), {}, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name.getlength(), teamcfg_payloadreader::maxtext);
    // Starts at 1 because the player with the long name already holds the first place.
    for (int i = 1; i < state_teamconfig::maxplayerspergrid; ++i)
        EXPECT_TRUE(state.addplayer(grid, "Ann", file.c_str(), {}, false)) << i;
    EXPECT_FALSE(state.addplayer(grid, "Fifth", file.c_str(), {}, false));
    EXPECT_EQ(grid->players.size(), size_t(state_teamconfig::maxplayerspergrid));
    // Those four are all a game starts with, on any grid.
    game_grid* other = state.addgrid(first, &rules, {}, false);
    // This grid is empty, yet the player is refused: the limit counts the players of the whole
    // configuration, not just those of one grid.
    EXPECT_FALSE(state.addplayer(other, "Fifth", file.c_str(), {}, false));
    EXPECT_TRUE(other->players.empty());
}

TEST_F(TeamConfigLocal, TeamRulesGoIntoEveryGrid) {
    game_team* red = state.addteam("Red", "paper.skn", {}, false);
    game_rules rules;
    game_grid* one = state.addgrid(red, &rules, {}, false);
    game_grid* two = state.addgrid(red, &rules, {}, false);
    hooks.screen.lines.clear();
    game_rules fast;
    fast.width = 6;
    fast.name = "Fast";
    // One call on the team replaces the rules of both its grids and writes a single line, not one
    // for each grid.
    state.setteamrules(red, fast);
    EXPECT_EQ(one->rules.width, 6);
    EXPECT_EQ(two->rules.width, 6);
    EXPECT_EQ(hooks.screen.lines, std::vector<std::string>{"Rules for team \"Red\" changed by (local)."});
    net_message_teamcfg_setteamrules m;
    // The message takes its rules from the team's grids, so it carries the name "Fast" that was
    // just set on them.
    m.setfromteam(*red);
    EXPECT_EQ(m.team, red->guid);
    EXPECT_STREQ(m.rules.name.c_str(), "Fast");
    // A team without grids keeps the message's default rules.
    game_team* empty = state.addteam("Empty", "paper.skn", {}, false);
    net_message_teamcfg_setteamrules d;
    d.setfromteam(*empty);
    // Compared in stored form, which covers every stored field at once instead of a chosen few.
    EXPECT_EQ(stored(d.rules), stored(game_rules()));
}

} // namespace
