/*
 * Follows a player's piece from its start above the grid to its landing, and checks what that does
 * to the grid, the score, the speed level and the end of the game. Most tests start a game, wait
 * with untilfalling for a piece that has balls, replace its cells by setpiece, and then run frames
 * until the state they are after. Positions are in thousandths of a cell, and targetx and targety
 * are where a slide is heading, so a test that moves a piece sets position and target together.
 * Time passes by frames of 16 ms unless a test changes the length, so expected distances can be
 * worked out from it.
 */
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <vector>
#include "game/game_ballkind.h"
#include "platform/core/rtrandom.h"
#include "player_fixture.h"

namespace {

using namespace player_test;
using grid_test::testpowerup;
using rows = std::vector<std::string>;
namespace key = plat::key;

// The piece's kinds as rows of digits, '.' for empty.
rows kinds(const game_piece& piece) {
    rows out;
    for (int r = 0; r < piece.getrows(); ++r) {
        std::string row;
        for (int c = 0; c < piece.getcolumns(); ++c) {
            const int k = piece.getcell(c, r)->kind;
            // One character a cell, which works for kinds up to 9 only; a powerup's kind of 100 or
            // more would not come out as a digit.
            row += k == 0 ? '.' : static_cast<char>('0' + k);
        }
        out.push_back(row);
    }
    return out;
}

// Frames until the player has a falling piece of its own (the first one of a game is empty).
void untilfalling(playergame& g, game_player& p) {
    // A failed ASSERT leaves only this function, not the test that called it, and needs the
    // function to return void.
    ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_falling && p.currentpiece.countballs() > 0; }));
}

TEST(GamePlayer, APieceMovesTurnsDropsAndLandsWhereTheKeysSay) {
    playergame g;
    game_player& p = g.addplayer();
    g.start();
    untilfalling(g, p);
    EXPECT_EQ(p.currentpiece.x, 3000); // one player: width / 2 - 1
    setpiece(p, {".1.", ".2.", "..."});
    // The lowest ball is in row 1 of the piece, and -(1 + 1) * 1000 = -2000 puts it just above the
    // top row of the grid.
    EXPECT_EQ(p.currentpiece.y, -2000);

    // One press starts a slide of one column, 5/1000 cell a millisecond.
    g.tap(key::right);
    EXPECT_EQ(p.currentpiece.targetx, 4000);
    // One frame of the slide: 16 ms at 5 thousandths each are 80. The remaining 920 take twelve
    // more frames, within the limit of 20.
    EXPECT_EQ(p.currentpiece.x, 3080);
    ASSERT_TRUE(g.rununtil([&] { return p.currentpiece.x == 4000; }, 20));
    EXPECT_EQ(p.currentpiece.targetx, 4000);

    // Holding OK turns once; the turn animation runs back to 0.
    g.key(key::right_control, true);
    g.frames(10);
    g.key(key::right_control, false);
    EXPECT_EQ(p.currentpiece.getcell(1, 1)->kind, 2);
    // The turn is clockwise: the ball from the top of the piece is now at its right, and the
    // centre stays.
    EXPECT_EQ(p.currentpiece.getcell(2, 1)->kind, 1);
    EXPECT_EQ(g.session.count(3), 1); // "Piece Rotate"
    g.frames(30);
    EXPECT_EQ(p.currentpiece.angle, 0);

    // The soft drop brings it down at once; it lands where it was steered.
    const int before = p.result.score;
    g.key(key::down, true);
    ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_landed; }, 100));
    g.key(key::down, false);
    ASSERT_TRUE(g.rununtil([&] { return g.grid().isstill(true); }, 200));
    // The piece came down at column 4, so its centre ball 2 is in column 5 and the turned ball 1
    // beside it in column 6.
    EXPECT_EQ(board(g.grid())[9], ".....21.");
    EXPECT_EQ(g.grid().getcell(5, 9)->owner, &p);
    EXPECT_EQ(p.result.piecesdropped, 1);
    EXPECT_EQ(p.result.ballsplaced, 2);
    EXPECT_EQ(g.grid().piecesplaced, 1);
    // 10 points for the piece, less one for each whole second it was in the air.
    EXPECT_EQ(p.result.score - before, 10 - p.result.totalairtime);
    EXPECT_LE(p.result.totalairtime, 1);
    EXPECT_EQ(g.view.explosions, 0);
}

TEST(GamePlayer, AJoystickDrivesThePieceLikeTheKeys) {
    playergame g(1, 1);
    kjm_controlset pad;
    joystickcontrols(pad, 0);
    game_player& p = g.addplayer(0, "Pad", &pad);
    g.start();
    untilfalling(g, p);
    setpiece(p, {".1.", ".2.", "..."});
    // The stick is pushed fully left for one frame and then let go, so it makes a single step,
    // from 3000 to 2000.
    playergame::input().set_joystick_axes(0, -32768, 0);
    g.frame();
    playergame::input().set_joystick_axes(0, 0, 0);
    EXPECT_EQ(p.currentpiece.targetx, 2000);
    ASSERT_TRUE(g.rununtil([&] { return p.currentpiece.x == 2000; }, 20));
    playergame::input().set_joystick_button(0, 0, true); // OK/Rotate
    g.frame();
    playergame::input().set_joystick_button(0, 0, false);
    EXPECT_EQ(p.currentpiece.getcell(2, 1)->kind, 1);
    playergame::input().set_joystick_axes(0, 0, 32767);
    ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_landed; }, 100));
    playergame::input().set_joystick_axes(0, 0, 0);
    ASSERT_TRUE(g.rununtil([&] { return g.grid().isstill(true); }, 200));
    // Steered to column 2 and turned once, the piece leaves its centre ball 2 in column 3 and ball
    // 1 in column 4.
    EXPECT_EQ(board(g.grid())[9], "...21...");
}

TEST(GamePlayer, HoldingTheDropThroughALandingDoesNotDropTheNextPiece) {
    playergame g;
    game_player& p = g.addplayer();
    g.start();
    untilfalling(g, p);
    setpiece(p, {"...", ".1.", "..."});
    g.key(key::down, true);
    ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_landed; }, 100));
    untilfalling(g, p);
    g.frames(5);
    // The key has been down since the last piece. The hold was used up by that landing and must
    // not speed up this piece.
    EXPECT_EQ(p.currentpiece.dropping, 0);
    g.key(key::down, false);
    // The release has to be seen in a frame of its own; without this one the key would seem to
    // have been held all along.
    g.frame();
    g.key(key::down, true);
    const int y = p.currentpiece.y;
    g.frame();
    EXPECT_EQ(p.currentpiece.dropping, 1);
    EXPECT_EQ(p.currentpiece.y - y, 16 + 10 * 16); // the fall and the fast drop of 10/1000 cell a ms
}

TEST(GamePlayer, ATurnIntoAWallLeavesThePieceAndStillSounds) {
    playergame g;
    game_player& p = g.addplayer();
    g.start();
    untilfalling(g, p);
    // A vertical bar whose turn would put its end onto a ball of the grid.
    setpiece(p, {"1..", "2..", "3.."});
    p.currentpiece.x = p.currentpiece.targetx = 2000;
    p.currentpiece.y = p.currentpiece.targety = 3000;
    // The turn would lay the bar along row 3 as 3 2 1 in columns 2 to 4. This ball holds column 4,
    // so the turn is taken back, although its sound is played.
    g.grid().getcell(4, 3)->kind = 5;
    g.tap(key::right_control);
    EXPECT_EQ(kinds(p.currentpiece), (rows{"1..", "2..", "3.."}));
    EXPECT_EQ(p.currentpiece.angle, 0);
    EXPECT_EQ(g.session.count(3), 1);

    // Locker refuses the turn, and the held control has to be released before the next one.
    g.grid().powerups.push_back(std::make_unique<testpowerup>(game_ballkind_locker));
    // Columns 5 to 7 are free, so here Locker alone stands in the way of the turn.
    p.currentpiece.x = p.currentpiece.targetx = 5000;
    g.tap(key::right_control);
    EXPECT_EQ(kinds(p.currentpiece), (rows{"1..", "2..", "3.."}));
    g.grid().powerups.clear();
    // No frame has run since the tap, so the player has not seen the control up and does not turn,
    // even with Locker gone.
    g.key(key::right_control, true);
    g.frames(3);
    EXPECT_EQ(kinds(p.currentpiece), (rows{"1..", "2..", "3.."})); // not released since
    g.key(key::right_control, false);
    g.frame();
    g.key(key::right_control, true);
    g.frames(3);
    EXPECT_EQ(kinds(p.currentpiece), (rows{"321", "...", "..."}));
    // One for the turn blocked by the ball and one for the turn that worked. The turn refused by
    // Locker made no sound.
    EXPECT_EQ(g.session.count(3), 2);
    EXPECT_EQ(p.rotatearmed, 0);
}

TEST(GamePlayer, APieceLandingWhileItSlidesWaitsForTheSlideToEnd) {
    playergame g;
    game_player& p = g.addplayer();
    g.start();
    untilfalling(g, p);
    setpiece(p, {"...", ".1.", "..."});
    // Just above the floor: the next frame's fall would land it.
    p.currentpiece.y = p.currentpiece.targety = 8090;
    g.tap(key::left);
    EXPECT_EQ(p.state, game_playerstate_falling);
    // The fall is held back while the piece is between two columns; otherwise it would land half
    // way. The slide of 1000 at 80 a frame takes thirteen frames.
    EXPECT_EQ(p.currentpiece.y, 8090);
    ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_landed; }, 20));
    EXPECT_EQ(p.currentpiece.x, 2000);
    ASSERT_TRUE(g.rununtil([&] { return g.grid().isstill(true); }, 100));
    EXPECT_EQ(board(g.grid())[9], "...1....");
}

TEST(GamePlayer, TimedPowerupsOnTheGridSetTheFallStep) {
    const struct {
        const char* name;
        std::vector<int> kinds;
        bool movingball;
        int step;
    } cases[] = {
        {"nothing", {}, false, 100},
        {"Sloth halves", {game_ballkind_sloth}, false, 50},
        {"Hyper doubles", {game_ballkind_hyper}, false, 200},
        {"Sloth and Hyper", {game_ballkind_sloth, game_ballkind_hyper}, false, 100},
        // A creep of 70 thousandths a second: 7 in the 100 ms frame.
        {"Pause", {game_ballkind_pause}, false, 7},
        {"Super Pause", {game_ballkind_superpause}, false, 7},
        {"a ball still falling", {}, true, 7},
        {"Sluggish leaves the speed", {game_ballkind_sluggish}, false, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        playergame g;
        // Long frames give numbers that can be told apart: the creep of 7 would be about 1 in a 16
        // ms frame. The plain fall of one thousandth a millisecond comes to 100, which halves and
        // doubles evenly.
        g.framems = 100;
        game_player& p = g.addplayer();
        g.start();
        untilfalling(g, p);
        setpiece(p, {"...", ".1.", "..."});
        for (int kind : c.kinds) g.grid().powerups.push_back(std::make_unique<testpowerup>(kind));
        if (c.movingball) {
            g.grid().getcell(7, 0)->kind = 3;
            // A ball half a cell above its place counts as still falling. It is in column 7, away
            // from the piece's ball in column 4, so it slows the piece without touching it.
            g.grid().getcell(7, 0)->yoffset = -500;
        }
        const int y = p.currentpiece.y;
        g.frame();
        EXPECT_EQ(p.currentpiece.y - y, c.step);
    }
}

TEST(GamePlayer, SluggishControlsSeldomMoveAndNeverDrop) {
    plat::rt_srand(3);
    playergame g;
    game_player& p = g.addplayer();
    g.start();
    untilfalling(g, p);
    setpiece(p, {"...", ".1.", "..."});
    g.grid().powerups.push_back(std::make_unique<testpowerup>(game_ballkind_sluggish));
    g.key(key::down, true);
    g.key(key::left, true);
    int started = 0;
    for (int i = 0; i < 40 && p.state == game_playerstate_falling; ++i) {
        // Only a change of target while the piece stands still counts as a new move, so the frames
        // of a slide under way are not counted again.
        const bool sliding = p.currentpiece.targetx != p.currentpiece.x;
        const int target = p.currentpiece.targetx;
        g.frame();
        EXPECT_EQ(p.currentpiece.dropping, 0);
        started += !sliding && p.currentpiece.targetx != target;
    }
    EXPECT_GE(started, 1);
    // Both controls are held for up to 40 frames. The range leaves room for the random choice, but
    // drop must not take hold in any frame.
    EXPECT_LE(started, 10);
}

TEST(GamePlayer, TheTimeInTheAirSetsThePoints) {
    const struct {
        int airtime;
        std::vector<int> kinds;
        // The points are 10 less the seconds, but at least 1: 4 seconds give 6, and 12 seconds
        // give 1 instead of -2. Bonuser then doubles and Docker halves them, and the two together
        // cancel out.
        int points;
    } cases[] = {
        {0, {}, 10},
        {4, {}, 6},
        {12, {}, 1},
        {0, {game_ballkind_scoreup}, 20},
        {0, {game_ballkind_scoredown}, 5},
        {0, {game_ballkind_scoreup, game_ballkind_scoredown}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.airtime);
        playergame g;
        game_player& p = g.addplayer();
        g.start();
        untilfalling(g, p);
        setpiece(p, {"...", ".1.", "..."});
        for (int kind : c.kinds) g.grid().powerups.push_back(std::make_unique<testpowerup>(kind));
        // The time base is in whole seconds of the grid's clock. Moved back by the air time, it
        // makes the piece look as old as the case needs without running those seconds.
        p.currentpiece.settimebase(g.grid().clock / 1000 - c.airtime);
        // Low enough to land in the very next frame, before the air time can grow by another
        // second.
        p.currentpiece.y = p.currentpiece.targety = 8090;
        const int score = p.result.score;
        g.frame();
        ASSERT_EQ(p.state, game_playerstate_landed);
        EXPECT_EQ(p.result.score - score, c.points);
        EXPECT_EQ(p.result.totalairtime, c.airtime);
    }
}

TEST(GamePlayer, PiecesStartInTheirPlayersSlots) {
    const struct {
        int width, players;
        // A piece is 3 wide, so on a grid of 10 it starts at column 10 - 3 - 1 = 6 at the
        // furthest, which the third and fourth players share. On a grid of 3 the start is held at
        // column 0.
        std::vector<int> columns;
    } cases[] = {
        {10, 1, {4}},
        {10, 3, {2, 4, 6}},
        {10, 4, {2, 4, 6, 6}}, // no further right than the piece fits with a column to spare
        {3, 2, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.players);
        playergame g;
        g.grid().rules.width = c.width;
        std::vector<game_player*> ps;
        for (int i = 0; i < c.players; ++i) ps.push_back(&g.addplayer(0, "P" + std::to_string(i)));
        g.start();
        ASSERT_TRUE(g.rununtil([&] { return ps[0]->state == game_playerstate_falling; }, 10));
        for (int i = 0; i < c.players; ++i) EXPECT_EQ(ps[i]->currentpiece.x, c.columns[i] * 1000) << i;
        EXPECT_EQ(ps[0]->currentpiece.y, -(ps[0]->currentpiece.lowestrow() + 1) * 1000);
    }
}

TEST(GamePlayer, FourOfAColourPlacedByAPlayerExplodeAndPayIt) {
    playergame g;
    game_player& p = g.addplayer();
    g.start();
    // Each piece has its two balls in its left columns, so they fill columns 0 and 1, then 2 and
    // 3: four of a colour in a row.
    const int columns[2] = {0, 2};
    for (int column : columns) {
        untilfalling(g, p);
        setpiece(p, {"...", "33.", "..."});
        p.currentpiece.x = p.currentpiece.targetx = column * 1000;
        g.key(key::down, true);
        ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_landed; }, 200));
        g.key(key::down, false);
    }
    // Taken after the second landing, so the points for placing the pieces are left out and only
    // the explosions are measured.
    const int before = p.result.score;
    ASSERT_TRUE(g.rununtil([&] { return g.view.explosions == 4; }, 200));
    ASSERT_TRUE(g.rununtil([&] { return g.grid().isstill(true); }, 200));
    EXPECT_EQ(board(g.grid())[9], "........");
    // 50, 100, 150 and 200 along the group's walk from its left end.
    EXPECT_EQ(p.result.score - before, 500);
}

TEST(GamePlayer, APieceLimitEndsTheGameAtTheNextPieceAfterTheLast) {
    playergame g;
    g.grid().rules.piecelimit = 2;
    game_player& p = g.addplayer();
    g.start();
    for (int i = 0; i < 2; ++i) {
        untilfalling(g, p);
        setpiece(p, {"...", "1..", "..."});
        p.currentpiece.x = p.currentpiece.targetx = i * 3000;
        p.currentpiece.y = p.currentpiece.targety = 8090;
        ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_landed; }, 10));
        // Landing the last allowed piece does not end the game yet, so that piece can still
        // settle. The end comes when the next one is due.
        EXPECT_EQ(g.grid().state, game_gridstate_playing);
    }
    ASSERT_TRUE(g.rununtil([&] { return g.grid().state == game_gridstate_finished; }, 20));
    EXPECT_EQ(p.state, game_playerstate_finished);
    EXPECT_EQ(p.currentpiece.getcolumns(), 0); // no piece came after the end
    EXPECT_EQ(g.grid().piecesplaced, 2);
    EXPECT_EQ(p.result.endcause, game_endcause_pieces);
}

TEST(GamePlayer, APiecePlacedAboveTheGridEndsTheGameAndItsPlayerStaysFinished) {
    playergame g;
    game_player& p = g.addplayer();
    g.start();
    // Fills column 3 up to the top with the kinds 1 2 3 in turn, so no neighbours match and
    // nothing explodes to make room.
    for (int r = 0; r < 10; ++r) g.grid().getcell(3, r)->kind = 1 + r % 3;
    untilfalling(g, p);
    setpiece(p, {"...", ".4.", "..."});
    // Moves the piece's only ball over the full column 3, where it can come to rest only above the
    // grid.
    p.currentpiece.x = p.currentpiece.targetx = 2000;
    const int score = p.result.score;
    ASSERT_TRUE(g.rununtil([&] { return g.grid().state == game_gridstate_finished; }, 50));
    EXPECT_EQ(p.state, game_playerstate_finished);
    // A piece that does not fit in the grid earns no points and is not counted as dropped.
    EXPECT_EQ(p.result.score, score);
    EXPECT_EQ(p.result.piecesdropped, 0);
    EXPECT_EQ(p.result.endcause, game_endcause_stuckout);
    // Further frames must not bring the player back to a new piece once the game is over.
    g.frames(5);
    EXPECT_EQ(p.state, game_playerstate_finished);
}

TEST(GamePlayer, TheSpeedLevelRisesAtItsThreshold) {
    playergame g;
    g.grid().rules.levelthresholds[1] = 2;
    game_player& p = g.addplayer();
    g.start();
    for (int i = 0; i < 2; ++i) {
        untilfalling(g, p);
        setpiece(p, {"...", "1..", "..."});
        p.currentpiece.x = p.currentpiece.targetx = i * 3000;
        p.currentpiece.y = p.currentpiece.targety = 8090;
        ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_landed; }, 10));
        // The first piece leaves the level at 0 and the second, reaching the threshold of 2,
        // raises it to 1, which is i in both rounds.
        EXPECT_EQ(p.speedlevel, i);
    }
    EXPECT_EQ(g.session.count(16), 1); // "Voice: Speed Increased"
    bool shown = false;
    for (const auto& l : g.grid().messagelines) shown |= l->text == "Speed level increased!";
    EXPECT_TRUE(shown);
}

TEST(GamePlayer, ARejectedPieceLandsAtOnceWithoutCountOrScore) {
    playergame g;
    game_player& p = g.addplayer();
    g.start();
    untilfalling(g, p);
    // An empty piece is what Rejector leaves behind. It has nothing to place, so it has to give
    // way to the next one without a reward.
    setpiece(p, {"...", "...", "..."});
    const int score = p.result.score;
    g.frame();
    EXPECT_EQ(p.state, game_playerstate_landed);
    EXPECT_EQ(p.result.score, score);
    EXPECT_EQ(p.result.piecesdropped, 0);
    EXPECT_EQ(g.grid().piecesplaced, 0);
}

TEST(GamePlayer, ALocalPlayerOfANetworkGameTellsItsScoreAndNextPiece) {
    playergame g;
    g.session.type = game_gametype_network;
    game_player& p = g.addplayer();
    g.start();
    g.grid().state = game_gridstate_playing;
    untilfalling(g, p);
    EXPECT_FALSE(g.session.sentpieces.empty());
    // The start of the game may have sent scores already, so only the growth from here on is
    // checked.
    const size_t scores = g.session.sentscores.size();
    EXPECT_EQ(p.addscore(7, true), 7);
    ASSERT_EQ(g.session.sentscores.size(), scores + 1);
    EXPECT_EQ(g.session.sentscores.back(), p.result.score);
    // A remote copy changes by messages only and tells nothing.
    p.remote = 1;
    p.addscore(7, false);
    p.setscore(3, true);
    EXPECT_EQ(p.result.score, 3);
    EXPECT_EQ(g.session.sentscores.size(), scores + 1);
}

// However it comes, a score stops at the largest a player can have, either way, and adding
// tells what was really added.
TEST(GamePlayer, AScoreStopsAtTheLargestEitherWay) {
    constexpr int most = game_player::maxscore;
    const struct {
        // added is the difference between the old and new score after the limit: from most - 5,
        // adding 10 gives 5. Crossing the whole range gives -2 * most, so maxscore must be small
        // enough for twice its value to fit in an int.
        int start, points, score, added;
    } cases[] = {
        {0, INT_MAX, most, most},
        {most, 1, most, 0},
        {0, INT_MIN, -most, -most},
        {-most, -1, -most, 0},
        {most, INT_MIN, -most, -2 * most},
        {most - 5, 10, most, 5},
        {5, -3, 2, -3},
    };
    // One player without a grid serves all the cases, as setscore puts it back to the start value
    // each time and no powerup can change the points.
    game_player p;
    for (const auto& c : cases) {
        p.setscore(c.start, false);
        EXPECT_EQ(p.addscore(c.points, false), c.added) << c.start << " + " << c.points;
        EXPECT_EQ(p.result.score, c.score) << c.start << " + " << c.points;
    }
    p.setscore(INT_MAX, false);
    EXPECT_EQ(p.result.score, most);
    p.setscore(INT_MIN, false);
    EXPECT_EQ(p.result.score, -most);
}

TEST(GamePlayer, WithoutAGridThereIsNothingToPlay) {
    game_player p;
    // A player that has not joined a grid must be able to take these calls: update answers -1, and
    // points are added unchanged, with the second argument set to true as well.
    EXPECT_EQ(p.update(false, 16), -1);
    EXPECT_EQ(p.addscore(5, true), 5);
    EXPECT_STREQ(game_controlactionname(game_controlaction_rotate), "OK/Rotate");
    EXPECT_STREQ(game_controlactionname(game_controlaction_select), "Pwrup Sel");
    EXPECT_STREQ(game_controlactionname(7), "");
}

} // namespace
