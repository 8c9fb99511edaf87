/*
 * Plays games up to their end and checks what remains in the players' results: play time, cause of
 * the end, counters and score. Short tests move the fixture's clock by hand or end the game
 * directly, while others run frames until the rules end it. Rules are set before start(), since
 * the result takes its starting values from them there. The last test leaves four grids to
 * computer players for up to ten minutes and checks totals and limits instead of exact numbers.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "game/game_ballkind.h"
#include "platform/core/rtrandom.h"
#include "player_fixture.h"

namespace {

using namespace player_test;
namespace key = plat::key;

TEST(GamePlayerResult, TheClockAddsThePlayTimeOnceAGame) {
    const struct {
        int hours, minutes, seconds;
        int played;
        // The time carries over at seconds and at minutes: 0:59:30 and 45 seconds give 1:00:15,
        // and 0:00:59 and 3601 seconds are 3660 seconds, 1:01:00.
        int h, m, s;
    } cases[] = {
        {0, 0, 0, 125, 0, 2, 5},
        {0, 59, 30, 45, 1, 0, 15},
        {2, 3, 4, 0, 2, 3, 4},
        {0, 0, 59, 3601, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        playergame g;
        game_player& p = g.addplayer();
        g.start();
        p.result.hours = c.hours;
        p.result.minutes = c.minutes;
        p.result.seconds = c.seconds;
        p.fillresult();
        g.fakeclock.advance(c.played * 1000);
        // The grid's end puts its players to state 3; the menu's quit stops the clock as well.
        g.grid().gameover(false);
        // Each of these calls ends the player's game in its own way, but the time may be added
        // only once: 125 seconds counted twice would read 0:04:10 instead of 0:02:05.
        p.stopclock();
        p.setstate(game_playerstate_finished);
        EXPECT_EQ(p.result.hours, c.h);
        EXPECT_EQ(p.result.minutes, c.m);
        EXPECT_EQ(p.result.seconds, c.s);
        EXPECT_EQ(p.currentpiece.getcolumns(), 0);
        EXPECT_EQ(p.nextpiece.getcolumns(), 0);
    }
}

// The result of each player of the grid keeps how its game ended, whoever else asks for an end
// after it, until the game is played again.
TEST(GamePlayerResult, TheResultKeepsHowItsGameEndedUntilItIsPlayedAgain) {
    playergame g;
    // One second, so the game ends by its time well within the 200 frames allowed below.
    g.grid().rules.timelimit = 1;
    game_player& p = g.addplayer(0, "A");
    game_player& q = g.addplayer(0, "B");
    g.start();
    EXPECT_EQ(p.result.endcause, game_endcause_none);
    ASSERT_TRUE(g.rununtil([&] { return g.grid().state == game_gridstate_finished; }, 200));
    // Asks for another end of a game that is already over. The cause stays the time limit for both
    // players of the grid.
    g.grid().gameover(false, game_endcause_quit);
    for (const game_player* each : {&p, &q}) EXPECT_EQ(each->result.endcause, game_endcause_time);
    g.grid().restart();
    // The state is set directly, so the test need not wait for the restarted game to begin.
    g.grid().state = game_gridstate_playing;
    EXPECT_EQ(p.result.endcause, game_endcause_none) << "Try again";
    // The flag is acted on in a later frame, hence the short wait, and the new game records its
    // own cause.
    g.grid().exitflag = 1;
    ASSERT_TRUE(g.rununtil([&] { return g.grid().state == game_gridstate_finished; }, 5));
    EXPECT_EQ(p.result.endcause, game_endcause_exit);
}

TEST(GamePlayerResult, TheResultHoldsTheCountersAndPlayTimeOfTheGame) {
    playergame g(2);
    for (int i = 0; i < 2; ++i) {
        game_rules& r = g.grid(i).rules;
        r.startspeedlevel = 2;
        r.startscore = 900;
        r.colours = 4;
        r.name = "Quick";
        // The second piece reaches level 3 and the third level 4, which fall as fast as level 2.
        r.levelthresholds[3] = 2;
        r.levelthresholds[4] = 3;
        for (int32_t& speed : r.fallspeeds) speed = r.fallspeeds[2];
    }
    game_player& p = g.addplayer(0, "A");
    g.addplayer(1, "B");
    // Read before the start, to work out the play time below without help from the result.
    const uint32_t start = plat::ticks();
    g.start();
    EXPECT_EQ(p.result.startinglevel, 2);
    EXPECT_EQ(p.result.highestlevel, 2);
    EXPECT_EQ(p.result.startingscore, 900);
    EXPECT_EQ(p.result.totalplayers, 2);
    EXPECT_EQ(p.result.gametype, game_gametype_practice);
    EXPECT_EQ(p.result.width, 8);
    EXPECT_EQ(p.result.height, 10);
    EXPECT_EQ(p.result.colours, 4);
    EXPECT_STREQ(p.result.scenarioname.c_str(), "Quick");

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_falling && p.currentpiece.countballs(); }));
        // One, two and one balls make the 4 placed balls expected below. The pieces go to columns
        // 0, 2 and 4, too few and too mixed in colour to form a group that would pay extra points.
        setpiece(p, {"...", i == 1 ? "12." : ".1.", "..."});
        p.currentpiece.x = p.currentpiece.targetx = i * 2000;
        ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_landed; }));
    }
    auto bomb = game_powerupfactory(game_ballkind_bomb);
    p.usepowerup(*bomb, g.grid(1).guid, game_embedmode_top, 4, 0);
    g.frames(200);
    g.grid().gameover(false);
    // Both ends are cut to whole seconds before the subtraction, which can differ from cutting the
    // difference: from 1900 to 3100 ms this gives 3 - 1 = 2, not 1.
    const int played = static_cast<int>(plat::ticks() / 1000 - start / 1000);
    EXPECT_EQ(p.result.piecesdropped, 3);
    EXPECT_EQ(p.result.ballsplaced, 4);
    EXPECT_EQ(p.result.benevolentused, 1);
    EXPECT_EQ(p.result.pointsspent, 500);
    EXPECT_EQ(p.result.startinglevel, 2);
    EXPECT_EQ(p.result.highestlevel, 4) << "it follows the speed level as it rises";
    EXPECT_GT(p.result.totalairtime, 0);
    EXPECT_EQ(p.result.minutes * 60 + p.result.seconds, played);
    EXPECT_GT(played, 10);
    // Each piece pays 10 less its whole seconds in the air, so the three give 900 - 500 + 30 = 430
    // less the total. This holds while no piece takes longer than 9 seconds, as a landed piece
    // pays at least 1.
    EXPECT_EQ(p.result.score, 900 - 500 + 3 * 10 - p.result.totalairtime);
}

TEST(GamePlayerResult, FourComputerPlayersPlayTenMinutesToTheEnd) {
    // A fixed seed makes the random choices, and with them the whole game, the same in each run.
    plat::rt_srand(6);
    playergame g(4);
    std::vector<game_player*> ps;
    for (int i = 0; i < 4; ++i) {
        game_rules& r = g.grid(i).rules;
        r.width = 10;
        r.height = 20;
        r.colours = 4;
        r.fillpercent = 20;
        r.timelimit = 600;
        r.startscore = 3000;
        ps.push_back(&g.addplayer(i, "CPU " + std::to_string(i)));
        for (int kind = 100; kind <= 126; ++kind) g.shop(i).offer.push_back(kind);
    }
    g.start();
    // Set on all four grids after the start. No key is pressed in this test, so the steering and
    // buying come from the game itself.
    for (int i = 0; i < 4; ++i) g.grid(i).state = game_gridstate_attract;
    // Waits for the end mark of each grid's game-over sequence, which comes later than the
    // finished state noted in the loop.
    const auto over = [&] {
        for (int i = 0; i < 4; ++i)
            if (g.grid(i).gameoverclock != game_grid::gameoverendmark) return false;
        return true;
    };
    long long frames = 0;
    int prepared = 0;
    // Each game's clock, seen in the frame it ended, and whether its time had run out then.
    int endclock[4] = {};
    bool ended[4] = {}, timedout[4] = {};
    // A cap of eleven minutes of game time, 660000 / 16 = 41250 frames of 16 ms, so a game that
    // does not end fails the test rather than hanging it.
    while (!over() && frames < 11 * 60 * 1000 / g.framems) {
        g.frame();
        ++frames;
        for (int i = 0; i < 4; ++i) prepared += g.shop(i).drops;
        // Set back after each reading, so that a drop is added to the total once.
        for (int i = 0; i < 4; ++i) g.shop(i).drops = 0;
        for (int i = 0; i < 4; ++i)
            if (!ended[i] && g.grid(i).state == game_gridstate_finished) {
                // Taken only in the first frame that shows the end, while clock and time left are
                // still those of the finish.
                ended[i] = true;
                endclock[i] = g.grid(i).clock;
                timedout[i] = g.grid(i).timeleft < 0;
            }
    }
    ASSERT_TRUE(over());
    EXPECT_EQ(g.session.gameendchecks, 4);
    // No game outlasts its ten minutes (one may end sooner in play), nor ends by its time before
    // them; the last one's end sequence follows.
    for (int i = 0; i < 4; ++i) {
        if (timedout[i]) {
            EXPECT_GE(endclock[i], 600 * 1000) << i;
        }
    }
    EXPECT_LE(frames * g.framems, (600 + 7) * 1000);
    int pieces = 0, used = 0;
    for (game_player* p : ps) {
        EXPECT_EQ(p->state, game_playerstate_finished);
        pieces += p->result.piecesdropped;
        used += p->result.benevolentused + p->result.malevolentused + p->result.otherused;
        EXPECT_GT(p->result.minutes * 60 + p->result.seconds, 0);
    }
    EXPECT_GT(pieces, 100);
    EXPECT_GT(prepared, 20); // purchases the computer set up in the shops
    EXPECT_GT(used, 20);
    // Powerups still active when a game ended must be gone once its end sequence is through.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(g.grid(i).powerups.empty());
}

} // namespace
