// Computers of one session putting a game together over the in-process hub: joining, adding
// and removing, ready flags and the host's countdown, computers that leave.
#include <optional>
#include <gtest/gtest.h>
#include "engine/net/log_capture.h"
#include "frontend/teamcfg/teamcfg_fixture.h"

namespace {

using namespace teamcfg_test;

class TeamConfigNetwork : public TeamConfigTest {};

TEST_F(TeamConfigNetwork, ThreeComputersBuildOneConfigurationAndStartTheSameGame) {
    computer& a = join("Alpha");
    ASSERT_TRUE(newteam(a, "Red", "P00001.PLR", "Ann"));
    computer& b = join("Bravo");
    ASSERT_TRUE(settlejoins());
    // The host passed its team on to the computer that joined, and said who came.
    EXPECT_EQ(pictureof(b.teams), pictureof(a.teams)) << describe(pictureof(b.teams));
    EXPECT_EQ(a.screen().countlines("Computer \"Bravo\" joined!"), 1);
    EXPECT_EQ(b.screen().countlines("Computer \"Alpha\" joined!"), 1);

    // Bravo makes a team of its own and a grid on Alpha's team.
    ASSERT_TRUE(newteam(b, "Blue", "P00002.PLR", "Bob"));
    game_team* red = b.teams.findteambyguid(a.teams.getteam(0)->guid);
    ASSERT_TRUE(red);
    game_rules fast;
    fast.width = 8;
    game_grid* bgrid = b.state->addgrid(red, &fast, {}, false);
    ASSERT_TRUE(bgrid);
    ASSERT_TRUE(b.state->addplayer(bgrid, "Bea", playerfile("P00003.PLR", "Bea").c_str(), {}, false));
    ASSERT_TRUE(settleall());
    EXPECT_EQ(a.screen().countlines("Team \"Blue\" added by Bravo."), 1);
    EXPECT_EQ(a.screen().countlines("Grid added to team \"Red\" by Bravo."), 1);
    EXPECT_EQ(a.screen().countlines("Player \"Bea\" added to team \"Red\" by Bravo."), 1);
    EXPECT_EQ(b.screen().countlines("Team \"Blue\" added by Bravo."), 1);

    // Charlie joins later: the host passes on Bravo's objects too, and Charlie knows them as
    // Bravo's (it takes Bravo's ready flags below).
    computer& c = join("Charlie");
    ASSERT_TRUE(settlejoins());
    EXPECT_EQ(pictureof(c.teams), pictureof(a.teams));
    // Charlie puts a player on Bravo's grid of Alpha's team.
    game_grid* onbravos = c.teams.findgridbyguid(bgrid->guid);
    ASSERT_TRUE(onbravos);
    ASSERT_TRUE(c.state->addplayer(onbravos, "Cid", playerfile("P00004.PLR", "Cid").c_str(), {}, false));
    ASSERT_TRUE(settleall());
    for (computer* k : {&a, &b, &c}) {
        EXPECT_EQ(k->teams.countteams(), 2) << k->name;
        EXPECT_EQ(k->teams.countplayers(), 4) << k->name;
        EXPECT_TRUE(ownedright(k->teams, k->id)) << k->name;
    }

    for (computer* k : {&a, &b, &c}) k->state->setreadyall(true);
    ASSERT_TRUE(rununtil([&] { return a.hooks.games && b.hooks.games && c.hooks.games; }, 30000));
    for (computer* k : {&a, &b, &c}) {
        EXPECT_EQ(k->hooks.games, 1) << k->name;
        EXPECT_TRUE(k->teams.allready()) << k->name;
        EXPECT_FALSE(k->screen().countdownshown) << k->name;
        EXPECT_EQ(pictureof(k->teams), pictureof(a.teams)) << k->name << "\n" << describe(pictureof(k->teams));
        EXPECT_TRUE(k->hooks.boxes.empty()) << k->name;
    }
    // Rules as made: Bravo's grid on Red has its own width on every computer.
    EXPECT_EQ(c.teams.findgridbyguid(bgrid->guid)->rules.width, 8);
    EXPECT_EQ(a.teams.findgridbyguid(bgrid->guid)->rules.width, 8);
}

// A computer that joins after the others are ready learns their ready flags with the rest, the
// host passing on those of the other computers too: it follows the countdown like those that
// were there, and once it has made its team and is ready the game starts on every computer.
TEST_F(TeamConfigNetwork, AJoinerLearnsEverythingWithTheReadyFlags) {
    // Frames of 1 ms: the host's countdown, once running, stays far from its end meanwhile.
    frametime = 1;
    computer& a = join("Alpha");
    game_team* red = newteam(a, "Red", "P00001.PLR", "Ann");
    ASSERT_TRUE(red);
    game_rules rules;
    game_grid* second = a.state->addgrid(red, &rules, {}, false);
    ASSERT_TRUE(a.state->addplayer(second, "Al", playerfile("P00002.PLR", "Al").c_str(), {}, false));
    computer& c = join("Charlie");
    ASSERT_TRUE(settlejoins());
    ASSERT_TRUE(newteam(c, "Blue", "P00003.PLR", "Cal"));
    ASSERT_TRUE(settleall());
    a.state->setreadyall(true);
    c.state->setreadyall(true);
    ASSERT_TRUE(settleall());
    ASSERT_TRUE(a.teams.allready());
    EXPECT_TRUE(a.state->countdownrunning());

    std::optional<log_capture> log;
    log.emplace();
    computer& b = join("Bravo");
    ASSERT_TRUE(settlejoins());
    EXPECT_EQ(pictureof(b.teams), pictureof(a.teams)) << describe(pictureof(b.teams));
    EXPECT_TRUE(b.teams.getteam(0)->getgrid(1)->ready);
    EXPECT_TRUE(b.teams.getteam(1)->ready) << "Charlie's flag, passed on by the host";
    EXPECT_FALSE(log->has("dropped net_message_teamcfg_setready"));
    EXPECT_EQ(b.screen().countlines("Team \"Blue\" added by Alpha."), 1);

    // Bravo's team is not ready: the countdown stops everywhere; Bravo ready starts it again,
    // and every computer goes to the game.
    ASSERT_TRUE(newteam(b, "Gold", "P00004.PLR", "Bo"));
    ASSERT_TRUE(settleall());
    EXPECT_FALSE(a.state->countdownrunning());
    EXPECT_FALSE(b.state->countdownrunning());
    // A count the host sent before Gold reached it may come to a computer whose countdown Gold
    // has stopped, and is dropped there: what matters is the start once all are ready.
    log.reset();
    log.emplace();
    frametime = 16;
    b.state->setreadyall(true);
    ASSERT_TRUE(rununtil([&] { return a.hooks.games && b.hooks.games && c.hooks.games; }, 30000));
    for (computer* k : {&a, &b, &c}) EXPECT_EQ(k->hooks.games, 1) << k->name;
    EXPECT_FALSE(log->has("the countdown does not run here"));
}

TEST_F(TeamConfigNetwork, RemovingTheLastPlayerTakesGridAndTeamAndEachIsAnnouncedOnce) {
    computer& a = join("Alpha");
    game_team* red = newteam(a, "Red", "P00001.PLR", "Ann");
    ASSERT_TRUE(red);
    computer& b = join("Bravo");
    ASSERT_TRUE(settlejoins());
    ASSERT_EQ(b.teams.countteams(), 1);
    const plat::Guid player = red->getgrid(0)->players[0]->asowner()->guid;

    // A listener of the session that counts what arrives.
    auto spy = std::make_unique<net_manager>([this] { return std::make_unique<plat::net::HubTransport>(hub); });
    spy->init(application);
    spy->setserviceprovider(spy->getserviceproviders().at(0));
    std::vector<net_session> found;
    spy->searchforsessions(found);
    ASSERT_FALSE(found.empty());
    spy->join(found[0]);
    net_player me{0, "Spy", "", true};
    spy->addplayer(me);
    ASSERT_TRUE(rununtil([&] { return a.net->getplayerindex(me.m_id) >= 0; }));
    // The classes of what the spy receives from Alpha up to Alpha's chat text.
    auto collect = [&](const char* marker) {
        EXPECT_EQ(a.net->sendchatmessage(marker, -1, -1), 0);
        std::vector<std::string> kinds;
        EXPECT_TRUE(rununtil([&] {
            while (net_message* raw = spy->takemessage()) {
                std::unique_ptr<net_message> m(raw);
                if (auto* chat = dynamic_cast<net_message_chat*>(m.get())) {
                    if (chat->gettext() == uti_string(marker)) return true;
                } else if (m->getfrom() == a.id) {
                    kinds.push_back(m->getclassname().c_str());
                }
            }
            return false;
        }));
        return kinds;
    };
    // What the host passes on to the spy is not counted.
    collect("start");

    a.state->removeplayer(player);
    EXPECT_EQ(a.teams.countteams(), 0);
    const std::vector<std::string> kinds = collect("end");
    ASSERT_TRUE(settle(a));
    EXPECT_EQ(kinds, (std::vector<std::string>{"net_message_teamcfg_removeplayer", "net_message_teamcfg_removegrid",
                                               "net_message_teamcfg_removeteam"}));
    EXPECT_EQ(b.teams.countteams(), 0);
    EXPECT_EQ(b.screen().countlines("Player \"Ann\" was removed by Alpha."), 1);
    // Alpha's own lines: the player and the grid; the team was gone before its removal was told.
    EXPECT_EQ(a.screen().countlines("Player \"Ann\" was removed by Alpha."), 1);
    EXPECT_EQ(a.screen().countlines("A grid was removed from team \"Red\" by Alpha."), 1);
    EXPECT_EQ(a.screen().countlines("Team \"Red\" was removed by Alpha."), 0);
    spy->uninit();
}

TEST_F(TeamConfigNetwork, TheHostCountsDownAndAnyUnreadyStopsIt) {
    computer& a = join("Alpha");
    ASSERT_TRUE(newteam(a, "Red", "P00001.PLR", "Ann"));
    computer& b = join("Bravo");
    ASSERT_TRUE(settlejoins());
    ASSERT_TRUE(newteam(b, "Blue", "P00002.PLR", "Bob"));
    ASSERT_TRUE(settleall());

    // Frames of 1 ms while the steps are counted, so that the host's countdown cannot run on.
    frametime = 1;
    a.state->setreadyall(true);
    EXPECT_FALSE(a.state->countdownrunning());
    ASSERT_TRUE(settle(a));
    b.state->setreadyall(true);
    // Everybody ready on Bravo: its window shows 11 s at once and then follows the host.
    EXPECT_TRUE(b.state->countdownrunning());
    EXPECT_EQ(b.screen().countdowns, std::vector<int>{11000});
    ASSERT_TRUE(rununtil([&] { return a.state->countdownrunning(); }));
    EXPECT_EQ(a.state->countdownleft(), 11000);
    // The host's first frame drops to 10 whole seconds and tells the others.
    a.state->step(16);
    EXPECT_EQ(a.state->countdownleft(), 10984);
    ASSERT_TRUE(rununtil([&] { return b.screen().countdowns.size() == 2; }));
    EXPECT_EQ(b.screen().countdowns.back(), 10984);
    // Another message only when the whole seconds drop.
    for (int i = 0; i < 10; ++i) a.state->step(16);
    ASSERT_TRUE(settle(a));
    EXPECT_EQ(b.screen().countdowns.size(), 2u);

    // Bravo cancels: both stop and take the window off; ready again restarts at 11 s.
    b.state->setreadyall(false);
    EXPECT_FALSE(b.state->countdownrunning());
    EXPECT_FALSE(b.screen().countdownshown);
    EXPECT_EQ(b.screen().oks, 1);
    ASSERT_TRUE(rununtil([&] { return !a.state->countdownrunning(); }));
    EXPECT_FALSE(a.screen().countdownshown);
    b.screen().countdowns.clear();
    b.state->setreadyall(true);
    ASSERT_TRUE(rununtil([&] { return a.state->countdownrunning(); }));
    EXPECT_EQ(a.state->countdownleft(), 11000);

    // Every whole second once on Bravo, down to the one below 1 s that starts the game there.
    frametime = 16;
    ASSERT_TRUE(rununtil([&] { return a.hooks.games && b.hooks.games; }, 30000));
    std::vector<int> seconds;
    for (int ms : b.screen().countdowns) seconds.push_back(ms / 1000);
    EXPECT_EQ(seconds, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_GE(b.screen().countdowns.back(), 0);
    EXPECT_EQ(a.hooks.games, 1);
    EXPECT_EQ(b.hooks.games, 1);

    // What comes in once the game was asked for is left in the queue for the game.
    ASSERT_EQ(b.net->sendchatmessage("for the game", -1, -1), 0);
    std::unique_ptr<net_message> left;
    ASSERT_TRUE(rununtil([&] {
        left.reset(a.net->takemessage());
        return left != nullptr;
    }));
    auto* chat = dynamic_cast<net_message_chat*>(left.get());
    ASSERT_TRUE(chat);
    EXPECT_STREQ(chat->gettext().c_str(), "for the game");
    EXPECT_TRUE(std::find(a.screen().chats.begin(), a.screen().chats.end(), "for the game") == a.screen().chats.end());
}

TEST_F(TeamConfigNetwork, SomethingNewDuringTheCountdownStopsIt) {
    computer& a = join("Alpha");
    game_team* red = newteam(a, "Red", "P00001.PLR", "Ann");
    computer& b = join("Bravo");
    ASSERT_TRUE(settlejoins());
    ASSERT_TRUE(newteam(b, "Blue", "P00002.PLR", "Bob"));
    ASSERT_TRUE(settleall());
    a.state->setreadyall(true);
    b.state->setreadyall(true);
    ASSERT_TRUE(rununtil([&] { return a.state->countdownrunning(); }));
    // Alpha adds a player who is not ready: nobody counts down to a game with him unready.
    a.state->addplayer(red->getgrid(0), "Al", playerfile("P00003.PLR", "Al").c_str(), {}, false);
    EXPECT_FALSE(a.state->countdownrunning());
    ASSERT_TRUE(rununtil([&] { return !b.state->countdownrunning(); }));
    EXPECT_FALSE(b.screen().countdownshown);
    EXPECT_FALSE(a.hooks.games || b.hooks.games);
}

TEST_F(TeamConfigNetwork, AComputerThatLeavesIsRemovedEverywhereAndTheOthersGoOn) {
    computer& a = join("Alpha");
    game_team* red = newteam(a, "Red", "P00001.PLR", "Ann");
    computer& b = join("Bravo");
    computer& c = join("Charlie");
    ASSERT_TRUE(settlejoins());
    game_team* blue = newteam(b, "Blue", "P00002.PLR", "Bob");
    ASSERT_TRUE(blue);
    ASSERT_TRUE(settleall());
    // Charlie's own team, its grid empty: four players are all a game takes.
    game_team* gold = c.state->addteam("Gold", "paper.skn", {}, false);
    ASSERT_TRUE(gold);
    const game_rules goldrules;
    ASSERT_TRUE(c.state->addgrid(gold, &goldrules, {}, false));
    ASSERT_TRUE(settleall());
    // Charlie's player on Alpha's grid, and Charlie's grid (with Bravo's player) on Bravo's team.
    game_grid* alphas = c.teams.findgridbyguid(red->getgrid(0)->guid);
    c.state->addplayer(alphas, "Cy", playerfile("P00004.PLR", "Cy").c_str(), {}, false);
    game_rules rules;
    game_grid* charlies = c.state->addgrid(c.teams.findteambyguid(blue->guid), &rules, {}, false);
    ASSERT_TRUE(charlies);
    ASSERT_TRUE(settleall());
    b.state->addplayer(b.teams.findgridbyguid(charlies->guid), "Bo", playerfile("P00005.PLR", "Bo").c_str(), {}, false);
    ASSERT_TRUE(settleall());
    ASSERT_EQ(a.teams.countplayers(), 4);

    kill(c);
    ASSERT_TRUE(rununtil([&] { return a.teams.countteams() == 2 && b.teams.countteams() == 2; }));
    ASSERT_TRUE(settleall());
    for (computer* k : {&a, &b}) {
        EXPECT_EQ(k->screen().countlines("Computer \"Charlie\" left!"), 1) << k->name;
        EXPECT_EQ(k->net->getplayerindex(c.id), -1) << k->name;
        // Charlie's team, grid and players went; so did Bravo's player on Charlie's grid.
        EXPECT_EQ(k->teams.countplayers(), 2) << k->name;
        EXPECT_EQ(pictureof(k->teams), pictureof(a.teams)) << k->name;
    }
    EXPECT_EQ(a.teams.getteam(0)->getgrid(0)->players.size(), 1u);

    // The others go on to their game.
    a.state->setreadyall(true);
    b.state->setreadyall(true);
    ASSERT_TRUE(rununtil([&] { return a.hooks.games && b.hooks.games; }, 30000));
    EXPECT_EQ(pictureof(b.teams), pictureof(a.teams));
}

TEST_F(TeamConfigNetwork, WhenTheHostLeavesTheNextComputerCountsDown) {
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    computer& c = join("Charlie");
    ASSERT_TRUE(settlejoins());
    ASSERT_TRUE(newteam(b, "Blue", "P00001.PLR", "Bob"));
    ASSERT_TRUE(settleall());
    ASSERT_TRUE(newteam(c, "Gold", "P00002.PLR", "Cid"));
    ASSERT_TRUE(settleall());
    kill(a);
    ASSERT_TRUE(rununtil([&] { return b.net->ishost() && c.net->getplayerindex(a.id) < 0; }));
    b.state->setreadyall(true);
    c.state->setreadyall(true);
    ASSERT_TRUE(rununtil([&] { return b.hooks.games && c.hooks.games; }, 30000));
    EXPECT_EQ(pictureof(b.teams), pictureof(c.teams));
}

} // namespace
