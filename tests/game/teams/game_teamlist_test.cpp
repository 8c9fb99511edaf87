// The team list: teams, grids and players counted and found, the grids started and paused
// together, teams and players ranked, and the end of a game handed on once.
#include <algorithm>
#include <climits>

#include "engine/snd/snd_soundeffect.h"
#include "game/game_engine.h"
#include "game/game_netreceiver.h"
#include "game/net_message_game_gridstatechanged.h"
#include "game/game_gridstate.h"
#include "game/game_scoreboard.h"
#include "gui/gui_manager.h"
#include "game/game_soundslot.h"
#include "platform/core/clock.h"
#include "platform/net/hub.h"
#include "platform/net/hub_transport.h"
#include "engine/net/net_manager.h"
#include "team_fixture.h"

namespace {

using namespace team_test;

class recboard : public game_scoreboard {
public:
    int refreshes = 0;
    std::vector<int> stats;
    void refreshscores() override { ++refreshes; }
    void addstat(int kind) override { stats.push_back(kind); }
};

class GameTeamList : public TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        list.sethooks(&hooks);
    }
    void TearDown() override {
        game_getengine().gametype = game_gametype_practice;
        TeamTest::TearDown();
    }
    // Teams of grids of players: {{2, 1}, {1}} is a team of two grids (two players, one)
    // and a team of one grid of one player. Players are named "t.g.p".
    void build(const std::vector<std::vector<int>>& shape) {
        list.clear();
        list.setgameended(false);
        for (size_t t = 0; t < shape.size(); ++t) {
            game_team* team = list.addteam();
            team->name = ("Team " + std::to_string(t)).c_str();
            for (size_t g = 0; g < shape[t].size(); ++g) {
                game_grid& grid = addgrid(*team, 0);
                for (int p = 0; p < shape[t][g]; ++p)
                    addplayer(grid, std::to_string(t) + "." + std::to_string(g) + "." + std::to_string(p));
            }
        }
    }
    game_player& player(int index) { return *list.getplayer(index); }
    // The grid's game is over and its sequence has run its 6000 ms.
    static void finish(game_grid& g) {
        g.state = game_gridstate_finished;
        g.gameoverclock = game_grid::sequencelength;
    }
};

TEST_F(GameTeamList, CountsAndFindersWalkTeamsGridsAndPlayersInOrder) {
    build({{2, 1}, {1}, {0}});
    EXPECT_EQ(list.countteams(), 3);
    EXPECT_EQ(list.countgrids(), 4);
    EXPECT_EQ(list.countplayers(), 4);
    const char* names[] = {"0.0.0", "0.0.1", "0.1.0", "1.0.0"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(player(i).name.c_str(), names[i]) << i;
    EXPECT_EQ(list.getplayer(4), nullptr);
    EXPECT_EQ(list.getplayer(-1), nullptr);
    EXPECT_EQ(list.getgrid(2), list.getteam(1)->getgrid(0));
    EXPECT_EQ(list.getgrid(3), list.getteam(2)->getgrid(0));
    EXPECT_EQ(list.getgrid(4), nullptr);

    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.findplayerbyguid(player(i).guid), &player(i)) << i;
    EXPECT_EQ(list.findgridbyguid(list.getgrid(1)->guid), list.getgrid(1));
    EXPECT_EQ(list.findteambyguid(list.getteam(2)->guid), list.getteam(2));
    EXPECT_EQ(list.findplayerbyguid(plat::create_guid()), nullptr);
    EXPECT_EQ(list.findgridbyguid(list.getteam(0)->guid), nullptr);

    // Players of the first grid on another machine: the local grid is the next one.
    player(0).remote = 1;
    player(1).remote = 1;
    EXPECT_TRUE(list.hasremoteplayers());
    EXPECT_EQ(list.countlocalplayers(), 2);
    EXPECT_EQ(list.getlocalgrid(), list.getgrid(1));
    EXPECT_EQ(list.getlocalplayer(), &player(2));
    EXPECT_TRUE(list.islocalgrid(*list.getgrid(1)));
    EXPECT_FALSE(list.islocalgrid(*list.getgrid(0)));
    list.getgrid(0)->remote = 1;
    EXPECT_EQ(list.countlocalgrids(), 3);
    EXPECT_EQ(list.grids().size(), 4u);

    player(3).playerfile = "P00003.PLR";
    EXPECT_TRUE(list.isplayerfileused("P00003.PLR"));
    EXPECT_FALSE(list.isplayerfileused("P00004.PLR"));

    // The teams go; one taken out is the caller's.
    std::unique_ptr<game_team> out = list.removeteam(list.getteam(1));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getlist(), nullptr);
    EXPECT_EQ(list.countteams(), 2);
    EXPECT_EQ(list.removeteam(out.get()), nullptr);
    list.clear();
    EXPECT_EQ(list.countplayers(), 0);
    EXPECT_EQ(list.getlocalgrid(), nullptr);
}

TEST_F(GameTeamList, EveryoneIsReadyOnlyWhenEveryTeamGridAndPlayerIs) {
    build({{1}, {2}});
    EXPECT_FALSE(list.allready());
    for (int t = 0; t < 2; ++t) list.getteam(t)->ready = 1;
    for (int g = 0; g < 2; ++g) list.getgrid(g)->ready = 1;
    for (int p = 0; p < 2; ++p) player(p).ready = 1;
    EXPECT_FALSE(list.allready());
    player(2).ready = 1;
    EXPECT_TRUE(list.allready());
    list.getgrid(1)->ready = 0;
    EXPECT_FALSE(list.allready());
}

TEST_F(GameTeamList, TeamsAndPlayersRankByScoreAndTheLaterOneWinsATie) {
    const struct {
        std::vector<int> scores; // one team of one grid and player each
        std::vector<int> ranks;
    } cases[] = {
        {{10, 30, 20}, {3, 1, 2}},    {{50, 50}, {2, 1}}, {{-5, -20, 0}, {2, 3, 1}},
        {{7, 7, 7, 7}, {4, 3, 2, 1}}, {{0}, {1}},
    };
    recboard board;
    list.setsystemwindows(nullptr, nullptr, nullptr, &board);
    for (const auto& c : cases) {
        build(std::vector<std::vector<int>>(c.scores.size(), {1}));
        for (size_t i = 0; i < c.scores.size(); ++i) player(int(i)).result.score = c.scores[i];
        list.recalcranks();
        for (size_t i = 0; i < c.scores.size(); ++i) {
            EXPECT_EQ(list.getteam(int(i))->rank, c.ranks[i]) << i;
            EXPECT_EQ(list.getteam(int(i))->total, c.scores[i]) << i;
            EXPECT_EQ(player(int(i)).result.rank, c.ranks[i]) << i;
            EXPECT_EQ(list.findplayerbyrank(c.ranks[i]), &player(int(i)));
        }
    }
    EXPECT_EQ(board.refreshes, 5);
    EXPECT_TRUE(logged("\ngame_teamlist::recalcranks: entered function."));
    EXPECT_TRUE(logged("\ngame_teamlist::recalcranks: exited function."));
}

TEST_F(GameTeamList, OnEqualScoresWhoLastedLongerPlacesBetter) {
    constexpr int playing = -1;
    const struct {
        std::vector<int> scores;
        std::vector<int> lasted; // seconds of play once over, or still playing
        std::vector<int> ranks;
    } cases[] = {
        {{50, 50}, {45, 30}, {1, 2}},
        {{50, 50}, {30, playing}, {2, 1}},
        {{50, 50}, {playing, 3600}, {1, 2}},
        {{50, 50}, {30, 30}, {2, 1}},           // as long: the later one
        {{50, 50}, {playing, playing}, {2, 1}}, // both still at it: the later one
        {{60, 50}, {10, playing}, {1, 2}},      // the score comes first
        {{50, 50, 50}, {20, 90, playing}, {3, 2, 1}},
    };
    // With another computer's player, whose end this one hears of late, the list order decides.
    build({{1}, {1}});
    player(0).result.score = player(1).result.score = 50;
    player(0).clockrunning = 1;
    player(1).remote = 1;
    list.recalcranks();
    EXPECT_EQ(player(1).result.rank, 1);
    for (const auto& c : cases) {
        build(std::vector<std::vector<int>>(c.scores.size(), {1}));
        for (size_t i = 0; i < c.scores.size(); ++i) {
            game_player& p = player(int(i));
            p.result.score = c.scores[i];
            p.clockrunning = c.lasted[i] == playing;
            const int s = std::max(c.lasted[i], 0);
            p.result.hours = s / 3600, p.result.minutes = s / 60 % 60, p.result.seconds = s % 60;
        }
        list.recalcranks();
        for (size_t i = 0; i < c.scores.size(); ++i) EXPECT_EQ(player(int(i)).result.rank, c.ranks[i]) << i;
    }
}

TEST_F(GameTeamList, TheEndOfAGamePlacesWhoLastedLonger) {
    plat::FakeClock clock{100000};
    plat::ScopedClock scoped{clock};
    build({{1}, {1}});
    for (int g = 0; g < 2; ++g) list.getgrid(g)->restart();
    player(0).result.score = player(1).result.score = 50;
    list.recalcranks();
    EXPECT_EQ(player(1).result.rank, 1) << "both still playing: the later one";
    clock.advance(10000);
    list.getgrid(1)->gameover(false);
    EXPECT_EQ(player(0).result.rank, 1) << "still playing after the other's end";
    clock.advance(20000);
    list.getgrid(0)->gameover(false);
    EXPECT_EQ(player(0).result.rank, 1);
    EXPECT_EQ(player(1).result.rank, 2);
    EXPECT_EQ(player(0).result.seconds, 30);
}

TEST_F(GameTeamList, TryAgainIsAGameOfItsOwnPlacedFromItsStart) {
    plat::FakeClock clock{100000};
    plat::ScopedClock scoped{clock};
    build({{1}});
    game_grid& grid = *list.getgrid(0);
    game_player& p = player(0);
    for (const int seconds : {30, 5}) {
        SCOPED_TRACE(seconds);
        grid.restart();
        EXPECT_EQ(p.result.rank, 1) << "placed before anything scores";
        EXPECT_EQ(p.result.totalairtime, 0);
        EXPECT_EQ(p.result.hours + p.result.minutes + p.result.seconds, 0);
        p.result.totalairtime = 20;
        clock.advance(seconds * 1000);
        grid.gameover(false);
        EXPECT_EQ(p.result.minutes * 60 + p.result.seconds, seconds);
    }
}

TEST_F(GameTeamList, ATeamTotalsItsPlayersUnlessItsScoringModeKeepsTheTotal) {
    build({{2, 1}, {1}});
    player(0).result.score = 10;
    player(1).result.score = 15;
    player(2).result.score = 5;
    player(3).result.score = 25;
    list.recalcranks();
    EXPECT_EQ(list.getteam(0)->total, 30);
    EXPECT_EQ(list.getteam(0)->rank, 1);
    EXPECT_EQ(list.getteam(1)->rank, 2);
    // Players rank over every team: 25, 15, 10, 5.
    const int ranks[] = {3, 2, 4, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(player(i).result.rank, ranks[i]) << i;

    list.getteam(0)->scoringmode = 0;
    player(0).result.score = 100;
    list.recalcranks();
    EXPECT_EQ(list.getteam(0)->total, 30);
    EXPECT_EQ(list.getteam(1)->rank, 2); // a tie on 30 would go to the later team; 25 < 30
    player(3).result.score = 30;
    list.recalcranks();
    EXPECT_EQ(list.getteam(1)->rank, 1);
}

// A total is summed wide: scores at the ends of their range neither wrap nor tie by chance; the
// team's own field keeps the nearest value it can hold.
TEST_F(GameTeamList, TotalsAtTheEndsOfTheScoreRangeNeitherWrapNorMisrank) {
    const struct {
        std::vector<int> first, second; // the scores of two teams' players
        int total;                      // the first team's, as it keeps it
        int rank;                       // the first team's
    } cases[] = {
        {{INT_MAX, 1}, {5}, INT_MAX, 1},
        {{INT_MIN, -1}, {-5}, INT_MIN, 2},
        {{INT_MAX, INT_MIN}, {0}, -1, 2},
        {{2000000000, 2000000000}, {INT_MAX}, INT_MAX, 1},
        {{-2000000000, -2000000000}, {INT_MIN}, INT_MIN, 2},
    };
    for (const auto& c : cases) {
        build({{int(c.first.size())}, {int(c.second.size())}});
        int i = 0;
        for (int s : c.first) player(i++).result.score = s;
        for (int s : c.second) player(i++).result.score = s;
        list.recalcranks();
        EXPECT_EQ(list.getteam(0)->total, c.total) << c.first[0];
        EXPECT_EQ(list.getteam(0)->rank, c.rank) << c.first[0];
        EXPECT_EQ(list.getteam(1)->rank, 3 - c.rank) << c.first[0];
    }
}

TEST_F(GameTeamList, GridsWaitForEachOtherAndBeginTogether) {
    build({{1}, {1}, {1}});
    for (int g = 0; g < 3; ++g) list.getgrid(g)->state = game_gridstate_netsetup;
    list.getgrid(2)->remote = 1;
    list.setgameended(true);
    list.startgrids();
    EXPECT_FALSE(list.hasgameended());
    EXPECT_EQ(list.getgrid(0)->state, game_gridstate_waiting);
    EXPECT_EQ(list.getgrid(1)->state, game_gridstate_waiting);
    EXPECT_EQ(list.getgrid(2)->state, game_gridstate_netsetup);
    // The other machine's grid reports that it waits: everyone begins at once.
    list.getgrid(2)->state = game_gridstate_waiting;
    list.checkallwaiting();
    for (int g = 0; g < 3; ++g) EXPECT_EQ(list.getgrid(g)->state, game_gridstate_intro) << g;

    // A grid whose game ended before the start (its computer left) holds nobody back.
    for (int g = 0; g < 2; ++g) list.getgrid(g)->state = game_gridstate_waiting;
    list.getgrid(2)->state = game_gridstate_finished;
    list.checkallwaiting();
    EXPECT_EQ(list.getgrid(0)->state, game_gridstate_intro);
    EXPECT_EQ(list.getgrid(1)->state, game_gridstate_intro);
    EXPECT_EQ(list.getgrid(2)->state, game_gridstate_finished);

    // A grid paused by the menu while it waited starts with the others once the menu closes:
    // the last report comes while it is paused, and nothing asks again afterwards.
    for (int g = 0; g < 3; ++g) list.getgrid(g)->state = game_gridstate_waiting;
    list.getgrid(2)->state = game_gridstate_netsetup;
    list.getgrid(0)->pause();
    list.getgrid(2)->state = game_gridstate_waiting;
    list.checkallwaiting();
    EXPECT_EQ(list.getgrid(0)->state, game_gridstate_paused);
    EXPECT_EQ(list.getgrid(1)->state, game_gridstate_intro);
    list.getgrid(0)->resume();
    EXPECT_EQ(list.getgrid(0)->state, game_gridstate_intro);

    // The arcade demonstration keeps every grid as it is.
    hooks.isarcade = true;
    for (int g = 0; g < 3; ++g) list.getgrid(g)->state = game_gridstate_attract;
    list.startgrids();
    for (int g = 0; g < 3; ++g) list.getgrid(g)->state = game_gridstate_waiting;
    list.checkallwaiting();
    for (int g = 0; g < 3; ++g) EXPECT_EQ(list.getgrid(g)->state, game_gridstate_waiting) << g;
}

// The network manager of this computer on an in-process hub, as the title screen leaves it: a
// session hosted or joined, with this computer's player in it; or none chosen ("No networking"),
// where the player cannot be created; or closed again.
struct session {
    enum kind { none, open, closed };
    std::shared_ptr<plat::net::Hub> hub = std::make_shared<plat::net::Hub>();
    net_manager net{[h = hub] { return std::make_unique<plat::net::HubTransport>(h); }};

    explicit session(kind k) {
        net.init(plat::create_guid());
        if (k != none) {
            net.setserviceprovider(net.getserviceproviders().at(0));
            net.host(8, "game");
        }
        net_player me{0, "ALPHA", "???.???.???.???", true};
        net.addplayer(me);
        if (k == closed) net.close();
    }
    ~session() { net.uninit(); }
};

// Only a network game whose session is open goes on under the menu; one of several players on
// this computer alone pauses and says so.
TEST_F(GameTeamList, OnlyAnOpenSessionKeepsANetworkGameGoingWhenItPauses) {
    skinbuilder skin;
    fullskin(skin, "s");
    ASSERT_TRUE(skin.save("s.skn"));
    const struct {
        const char* name;
        int type;
        session::kind net;
        bool active;
    } cases[] = {
        {"practice", game_gametype_practice, session::none, false},
        {"practice after a session", game_gametype_practice, session::open, false},
        {"no networking", game_gametype_network, session::none, false},
        {"a session", game_gametype_network, session::open, true},
        {"a session closed", game_gametype_network, session::closed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session net(c.net);
        game_getengine().net = &net.net;
        build({{1}, {1}});
        game_getengine().gametype = c.type;
        EXPECT_EQ(list.networkactive(), c.active);
        game_team* team = list.getteam(0);
        ASSERT_EQ(team->loadskin("s.skn"), 0);
        ASSERT_EQ(team->applyskintogrids(), 0);
        for (int g = 0; g < 2; ++g) list.getgrid(g)->state = game_gridstate_playing;
        list.getgrid(1)->state = game_gridstate_intro;
        snd_soundeffect* paused = team->getsounds().getslot(game_soundslot_paused);
        ASSERT_NE(paused, nullptr);
        snd->newframe();
        list.pause(true);
        EXPECT_EQ(paused->playedthisframe(), !c.active) << "\"Voice: Paused\" only where the game stops";
        for (int g = 0; g < 2; ++g) EXPECT_EQ(list.getgrid(g)->state, game_gridstate_paused) << g;
        // A second pause keeps the states saved by the first.
        list.pause(true);
        // The resume sound has no key in any skin: silence.
        list.pause(false);
        EXPECT_EQ(list.getgrid(0)->state, game_gridstate_playing);
        EXPECT_EQ(list.getgrid(1)->state, game_gridstate_intro);
        // Paused, a grid plays on only in the session.
        list.pause(true);
        game_grid& grid = *list.getgrid(0);
        const int clock = grid.clock;
        grid.step(16);
        EXPECT_EQ(grid.clock != clock, c.active);
        list.pause(false);
        list.clear();
        game_getengine().net = nullptr;
    }
    // No network manager at all.
    build({{1}});
    game_getengine().gametype = game_gametype_network;
    EXPECT_FALSE(list.networkactive());
}

TEST_F(GameTeamList, TheGameEndsOnceWhenTheFirstGridOfEveryTeamHasRunItsSequence) {
    // Teams of one to four grids each, one player a grid; the first grid of each team ends in
    // turn, and the others never do.
    for (int teams = 1; teams <= 4; ++teams) {
        build(std::vector<std::vector<int>>(size_t(teams), {1, 1}));
        hooks.events.clear();
        for (int g = 0; g < list.countgrids(); ++g) list.getgrid(g)->state = game_gridstate_playing;
        player(0).playerfile = "P00001.PLR";
        player(0).result.score = 120;
        for (int t = 0; t < teams; ++t) {
            EXPECT_TRUE(list.anyrunning(false)) << teams;
            list.checkgameend();
            EXPECT_TRUE(hooks.events.empty()) << teams << " " << t;
            game_grid& first = *list.getteam(t)->getgrid(0);
            first.state = game_gridstate_finished;
            EXPECT_EQ(list.anyrunning(true), t + 1 < teams);
            first.gameoverclock = game_grid::sequencelength - 1;
            EXPECT_TRUE(list.anyrunning(false)); // its sequence still runs
            finish(first);
        }
        EXPECT_FALSE(list.anyrunning(false));
        list.checkgameend();
        EXPECT_EQ(hooks.events, (std::vector<std::string>{"append", "summary"})) << teams;
        EXPECT_TRUE(list.hasgameended());
        // Another grid's sequence and the menu's quit come later: nothing more.
        for (int g = 0; g < list.countgrids(); ++g) finish(*list.getgrid(g));
        list.checkgameend();
        list.checkgameend();
        EXPECT_EQ(hooks.events.size(), 2u) << teams;
        EXPECT_EQ(hooks.appended, std::vector<std::string>(1, "P00001.PLR"));
        EXPECT_EQ(hooks.summaryname, "0.0.0");
        hooks.appended.clear();
        // Try Again clears the end: the next end is handed on again.
        list.setgameended(false);
        list.checkgameend();
        EXPECT_EQ(hooks.events.size(), 4u) << teams;
        hooks.appended.clear();
    }
}

TEST_F(GameTeamList, AnAdventureKeepsTheLocalGridsPowerupsAndThePlayersScore) {
    for (int type : {game_gametype_adventure, game_gametype_customworld, game_gametype_customlevel}) {
        build({{1}});
        hooks = rechooks();
        list.sethooks(&hooks);
        game_getengine().gametype = type;
        game_grid& grid = *list.getgrid(0);
        for (int i = 0; i < 64; ++i) grid.inventory[i] = i % 3;
        player(0).result.score = 777;
        finish(grid);
        list.checkgameend();
        if (type == game_gametype_customlevel) {
            // Without a player file nothing is appended; the summary still shows.
            EXPECT_EQ(hooks.events, std::vector<std::string>{"summary"});
            continue;
        }
        EXPECT_EQ(hooks.events, (std::vector<std::string>{"adventure", "summary"})) << type;
        EXPECT_EQ(hooks.storedfunds, 777);
        for (int i = 0; i < 64; ++i) EXPECT_EQ(hooks.storedinventory[i], i % 3) << i;
    }
}

// Each of this computer's players keeps the game in its file before the results screen is
// asked for; another computer's players are kept there.
TEST_F(GameTeamList, ANetworkGameKeepsThisComputersResultsAndEndsInTheResultsOnce) {
    build({{1}, {1}, {1}});
    game_getengine().gametype = game_gametype_network;
    player(0).playerfile = "P00001.PLR";
    player(0).result.score = 300;
    player(1).remote = 1;
    player(1).playerfile = "P00002.PLR";
    for (int g = 0; g < 3; ++g) finish(*list.getgrid(g));
    list.checkgameend();
    list.checkgameend();
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"append", "results"})) << "none for a player without a file";
    EXPECT_EQ(hooks.appended, std::vector<std::string>{"P00001.PLR"});
    EXPECT_EQ(hooks.appendedscores, std::vector<int>{300});
}

TEST_F(GameTeamList, AGameWithoutALocalPlayerAtItsEndGoesBackToTheTitle) {
    build({{1}, {0}});
    player(0).remote = 1;
    finish(*list.getgrid(0));
    finish(*list.getgrid(1));
    list.checkgameend();
    list.checkgameend();
    EXPECT_EQ(hooks.events, std::vector<std::string>{"title"});
    EXPECT_TRUE(logged("\ngame_teamlist::checkgameend: no local player, back to the title screen."));
}

TEST_F(GameTeamList, TheGridsPlayTheirTeamsSoundsAndCountIntoTheStatistics) {
    skinbuilder skin;
    fullskin(skin, "s");
    ASSERT_TRUE(skin.save("s.skn"));
    build({{1}, {1}});
    ASSERT_EQ(list.getteam(1)->loadskin("s.skn"), 0);
    ASSERT_EQ(list.getteam(1)->applyskintogrids(), 0);
    snd->newframe();
    list.getgrid(0)->playsound(game_soundslot_piecedrop); // a team without a skin: silence
    EXPECT_FALSE(list.getteam(1)->getsounds().getslot(game_soundslot_piecedrop)->playedthisframe());
    list.getgrid(1)->playsound(game_soundslot_piecedrop);
    EXPECT_TRUE(list.getteam(1)->getsounds().getslot(game_soundslot_piecedrop)->playedthisframe());

    recboard board;
    list.setsystemwindows(nullptr, nullptr, nullptr, &board);
    list.countball(*list.getgrid(0), 3);
    list.countpowerup(*list.getgrid(1), 110);
    EXPECT_EQ(board.stats, (std::vector<int>{3, 110}));
    list.setsystemwindows(nullptr, nullptr, nullptr, nullptr);
    list.countball(*list.getgrid(0), 3);
    EXPECT_EQ(board.stats.size(), 2u);

    EXPECT_NE(list.createpowerup(100), nullptr);
    EXPECT_EQ(list.createpowerup(125), nullptr);
    game_getengine().gametype = game_gametype_customworld;
    EXPECT_EQ(list.gametype(), game_gametype_customworld);
    EXPECT_FALSE(list.networkactive());
}

// The application's windows of a game, made plain.
class windowhooks : public rechooks {
public:
    game_gamewindows makewindows() override {
        game_gamewindows w;
        w.menu = std::make_unique<gui_window>();
        w.summary = std::make_unique<gui_window>();
        w.chat = std::make_unique<gui_window>();
        return w;
    }
};

TEST_F(GameTeamList, ClosingTheMenuResumesTheGameAndTakesTheMenuOffTheDesktop) {
    gui_manager gui(display.get(), nullptr, nullptr, nullptr, nullptr);
    game_getengine().gui = &gui;
    gui.setdesktop(std::make_unique<gui_window>());
    gui_window* desktop = gui.getdesktop();
    windowhooks wh;
    list.sethooks(&wh);
    build({{1}});
    list.setgameended(true);
    list.createwindows();
    EXPECT_FALSE(list.hasgameended());
    ASSERT_NE(list.getmenuwindow(), nullptr);
    desktop->addchild(list.getmenuwindow());
    desktop->addchild(list.getchatwindow());
    list.getgrid(0)->state = game_gridstate_playing;
    list.pause(true);
    desktop->setdirty(0);
    list.closemenu();
    EXPECT_EQ(list.getgrid(0)->state, game_gridstate_playing);
    EXPECT_EQ(list.getmenuwindow()->getparent(), nullptr);
    EXPECT_EQ(desktop->getdirty(), 3);
    // The windows leave the desktop before they go.
    list.destroywindows();
    EXPECT_EQ(list.getchatwindow(), nullptr);
    EXPECT_EQ(desktop->getchildcount(), 0);
    gui.setdesktop(nullptr);
    game_getengine().gui = nullptr;
    list.sethooks(&hooks);
}

TEST_F(GameTeamList, BallsPayTheirOwnersHereAndOtherMachinesMessagesFindTheirGrids) {
    build({{1}, {1}});
    game_getengine().gametype = game_gametype_network;
    player(1).remote = 1;
    game_grid& theirs = *list.getgrid(1);
    theirs.remote = 1;
    EXPECT_EQ(list.addscore(&player(0), 50), 50);
    EXPECT_EQ(player(0).result.score, 50);
    EXPECT_EQ(player(0).result.rank, 1); // ranked after the change
    // Another machine's player changes through its own score messages only.
    EXPECT_EQ(list.addscore(&player(1), 40), 40);
    EXPECT_EQ(player(1).result.score, 0);

    // A grid state message from the machine that owns the grid is applied; from another it is not.
    list.setownerid(theirs.guid, 7);
    list.setownerid(player(1).guid, 7);
    EXPECT_EQ(list.getownerid(theirs), 7);
    EXPECT_EQ(list.getownerid(player(1)), 7);
    EXPECT_EQ(list.getownerid(*list.getgrid(0)), 0);
    list.getgrid(0)->state = game_gridstate_waiting;
    theirs.state = game_gridstate_netsetup;
    game_netreceiver receiver(list);
    net_message_game_gridstatechanged m;
    m.grid = theirs.guid;
    m.state = game_gridstate_waiting;
    m.setfrom(9);
    EXPECT_EQ(receiver.apply(static_cast<const net_message&>(m)), game_netreceiver::dropped);
    EXPECT_EQ(theirs.state, game_gridstate_netsetup);
    m.setfrom(7);
    EXPECT_EQ(receiver.apply(static_cast<const net_message&>(m)), game_netreceiver::applied);
    // Every grid waits now: both begin.
    EXPECT_EQ(theirs.state, game_gridstate_intro);
    EXPECT_EQ(list.getgrid(0)->state, game_gridstate_intro);
    list.clear();
    EXPECT_EQ(list.getownerid(theirs), 0);
}

} // namespace
