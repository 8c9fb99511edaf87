/*
 * Runs the effects of powerups, first one at a time and then together on a running grid. A single
 * effect is set up by painting a grid, attaching an object to a ball and calling activate; where
 * time matters, the test moves the grid's clock itself and calls tick. Other tests let the grid
 * run frames, in which it ticks and removes the objects. Piece powerups take another path:
 * applytopiece gets the target player, while messages go to the grid set on the object. The last
 * test mixes both paths and checks the links between balls and objects after each frame.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "engine/uti/uti_random.h"
#include "game/game_piece.h"
#include "platform/core/rtrandom.h"
#include "powerup_fixture.h"

namespace {

using namespace grid_test;
using namespace powerup_test;
using rows = std::vector<std::string>;

// A missing line reads as "(none)", so a comparison fails with a readable text instead of
// dereferencing null.
std::string text(const game_messageline* line) { return line ? line->text.c_str() : "(none)"; }

TEST(PowerupEffects, BoardPowerupsExplodeTheirCells) {
    const struct {
        const char* name;
        int kind;
        rows board;
        rows exploding; // the powerup's own ball is checked apart: it explodes in 10
    } cases[] = {
        {"a bomb explodes its 3 x 3 block, empty cells included",
         game_ballkind_bomb,
         {".....", ".12..", ".3X4.", "12345"},
         {".....", ".xxx.", ".x.x.", ".xxx."}},
        {"a bomb in a corner stays inside the grid",
         game_ballkind_bomb,
         {"X1...", "23...", "45..."},
         {".x...", "xx...", "....."}},
        {"a bomb spares the powerup balls around it", game_ballkind_bomb, {"p1p", "#X*", "ppp"}, {".x.", "x.x", "..."}},
        {"a laser explodes its whole row, powerups and empty cells too",
         game_ballkind_laser,
         {"1....", "p2X.#", "12345"},
         {".....", "xx.xx", "....."}},
        {"a jackhammer explodes its whole column",
         game_ballkind_jackhammer,
         {".1.", ".p.", ".X.", ".*."},
         {".x.", ".x.", "...", ".x."}},
        {"gunk only finishes", game_ballkind_gunk, {"123", "4X5", "671"}, {"...", "...", "..."}},
        {"a shifter up only finishes", game_ballkind_shiftup, {"123", "4X5", "671"}, {"...", "...", "..."}},
    };
    // The countdowns of exploding cells vary within 5 to 14 frames, so the seed keeps a run
    // repeatable; the picture just checks the range.
    plat::rt_srand(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testgame g;
        paint(g.grid, c.board, c.kind);
        game_ball* ball = findx(g.grid, c.kind);
        auto p = attach(g.grid, c.kind, ball);
        p->activate();
        EXPECT_EQ(p->done, 1);
        EXPECT_EQ(ball->explodecountdown, 10);
        // The ball's own 10 lies within 5 to 14 and would be drawn as 'x', so it is cleared once
        // checked and the picture shows the other cells alone.
        ball->explodecountdown = 0;
        EXPECT_EQ(countdowns(g.grid), c.exploding);
        // An explosion only starts countdowns at this point. The kinds stay until later frames, so
        // the board must read back as it was painted.
        EXPECT_EQ(kinds(g.grid, c.kind), c.board); // nothing moves
    }
}

TEST(PowerupEffects, ABlockerRowFillsTheTopRowWithFreshBlackBalls) {
    testgame g;
    paint(g.grid, {"1.p.", "....", ".X..", "2345"}, game_ballkind_blockerrow);
    // A laser went through the top row before: its empty cells still count down.
    g.grid.getcell(1, 0)->explodecountdown = 7;
    auto p = attach(g.grid, game_ballkind_blockerrow, g.grid.getcell(1, 2));
    p->activate();
    EXPECT_EQ(p->done, 1);
    // The row is overwritten, not just filled up: the colour ball and the powerup ball in it turn
    // into blockers as well.
    EXPECT_EQ(kinds(g.grid, game_ballkind_blockerrow), (rows{"####", "....", ".X..", "2345"}));
    // The 7 left by the earlier explosion has to be cleared, or the new blocker in that cell would
    // vanish seven frames later.
    EXPECT_EQ(g.grid.getcell(1, 0)->explodecountdown, 0);
    EXPECT_EQ(g.grid.getcell(1, 2)->explodecountdown, 10);
    // The blockers fall onto the stack, and none goes off by itself.
    g.grid.state = game_gridstate_playing;
    // Sixty frames leave time for the shifter's ten-frame countdown pattern of the 'X' ball to end
    // and for the blockers to drop two rows onto the stack in the bottom row.
    g.frames(60);
    EXPECT_EQ(kinds(g.grid, game_ballkind_blockerrow), (rows{"....", "....", "####", "2345"}));
}

TEST(PowerupEffects, ShiftDownMovesTheBottomBallToTheTopOfItsStack) {
    // In "...X123" the top ball is in row 3, so the bottom 3 goes to row 1 and leaves one empty
    // row between. In ".X1234" the top ball is in row 1 and two rows higher would be row -1, so
    // the ball lands in row 0. With a ball already in row 0 nothing moves.
    const struct {
        const char* name;
        std::string column; // top to bottom
        std::string after;
    } cases[] = {
        {"two rows above the top ball", "...X123", ".3.X12."},
        {"onto row 0 when the stack reaches row 1", ".X1234", "4X123."},
        {"a column full to the top has no room, nothing is lost", "1X2345", "1X2345"},
        {"the shifter itself at the bottom stays", ".....X", ".....X"},
        {"a grid of one row", "X", "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testgame g;
        rows board;
        // The tested column is the second one. The first is filled with 1s, so a move that reached
        // into the wrong column would show.
        for (char ch : c.column) board.push_back(std::string("1") + ch);
        paint(g.grid, board, game_ballkind_shiftdown);
        game_ball* ball = findx(g.grid, game_ballkind_shiftdown);
        auto p = attach(g.grid, game_ballkind_shiftdown, ball);
        p->activate();
        EXPECT_EQ(p->done, 1);
        // The shifter's own ball stays in its cell, so the pointer taken before activate still
        // names it.
        EXPECT_EQ(ball->explodecountdown, 10);
        std::string after;
        for (const std::string& row : kinds(g.grid, game_ballkind_shiftdown)) after += row[1];
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(g.grid.getcell(0, g.grid.getrows() - 1)->kind, 1); // the next column is untouched
    }
}

TEST(PowerupEffects, ShiftDownTakesAPowerupBallAlongWithItsObject) {
    testgame g;
    paint(g.grid, {".", ".", "X", "1", "p"}, game_ballkind_shiftdown);
    game_ball* bottom = g.grid.getcell(0, 4);
    // Any address that is not null will do as an owner here; the test only compares it after the
    // move.
    bottom->owner = reinterpret_cast<game_player*>(&g);
    testpowerup other(game_ballkind_gunk);
    other.cell = bottom;
    bottom->powerup = &other;
    bottom->powerupcreated = 1;
    auto p = attach(g.grid, game_ballkind_shiftdown, g.grid.getcell(0, 2));
    p->activate();
    // The shifter is the top ball, in row 2, so the bottom ball arrives in row 0.
    game_ball* moved = g.grid.getcell(0, 0);
    EXPECT_EQ(moved->kind, game_ballkind_gunk);
    EXPECT_EQ(moved->powerup, &other);
    // Moving a ball means moving both directions of the link. If the object kept the old cell, its
    // later effects and its finish would hit the emptied bottom cell.
    EXPECT_EQ(other.cell, moved);
    EXPECT_EQ(moved->owner, reinterpret_cast<game_player*>(&g));
    // Nothing of the ball stays behind in the bottom cell.
    EXPECT_TRUE(bottom->isempty());
    EXPECT_EQ(bottom->powerup, nullptr);
    EXPECT_EQ(bottom->owner, nullptr);
    EXPECT_EQ(bottom->powerupcreated, 0);
}

TEST(PowerupEffects, RotatedRowsTakeTheirPowerupLinksAlong) {
    // Going left, the 1 wraps round to the right end and the shifter moves from column 2 to 1.
    // Going right, the 4 wraps round to the left end and the shifter moves to column 3.
    const struct {
        int kind;
        const char* after;
        int shifterat, otherat;
    } cases[] = {
        {game_ballkind_shiftleft, "2Xp41", 1, 2},
        {game_ballkind_shiftright, "412Xp", 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        testgame g;
        paint(g.grid, {"12Xp4", "55555"}, c.kind);
        testpowerup other(game_ballkind_gunk);
        other.cell = g.grid.getcell(3, 0);
        other.cell->powerup = &other;
        auto p = attach(g.grid, c.kind, g.grid.getcell(2, 0));
        p->activate();
        EXPECT_EQ(kinds(g.grid, c.kind), (rows{c.after, "55555"}));
        EXPECT_EQ(p->cell, g.grid.getcell(c.shifterat, 0));
        EXPECT_EQ(g.grid.getcell(c.shifterat, 0)->powerup, p.get());
        // The common finish lands on the shifter's own ball at its new place.
        EXPECT_EQ(g.grid.getcell(c.shifterat, 0)->explodecountdown, 10);
        EXPECT_EQ(other.cell, g.grid.getcell(c.otherat, 0));
        EXPECT_EQ(g.grid.getcell(c.otherat, 0)->powerup, &other);
        for (int col = 0; col < 5; ++col) {
            // The contents travel but the cells do not, so each cell must still carry its own
            // column number after the rotation.
            EXPECT_EQ(g.grid.getcell(col, 0)->column, col);
            // Each cell of the row is marked for redrawing, as its picture has changed.
            EXPECT_EQ(g.grid.getcell(col, 0)->redrawcount, 3);
        }
    }
}

// A bomb ball on the bottom row of a running grid, activated in the frame whose clock passes
// the given second; returns the grid second of the frame in which its neighbours start to
// explode.
int bombgoesoff(int timer, int armsecond) {
    testgame g;
    usefactory(g.session);
    g.framems = 100;
    paint(g.grid, {"...", "1X2"}, game_ballkind_bomb);
    g.grid.getcell(1, 1)->poweruptimer = timer;
    g.grid.state = game_gridstate_playing;
    // With frames of 100 ms the first one ends 50 ms past the wanted second. For second 10 the
    // clock goes from 9950 to 10050.
    g.grid.clock = armsecond * 1000 - 50;
    g.grid.settleflag = 1;
    g.frame();
    if (timer > 0) {
        // The -1 makes the check fail when there is not exactly one powerup, without reading an
        // element that does not exist. A bomb without a timer is left out, since it goes off at
        // once.
        EXPECT_EQ(g.grid.powerups.size() == 1 ? g.grid.powerups[0]->armed : -1, armsecond);
    }
    // A thousand frames are 100 seconds of grid time, well past any delay used here, so -1 means
    // that the bomb did not go off.
    for (int i = 0; i < 1000; ++i) {
        if (g.grid.getcell(0, 1)->explodecountdown != 0) return g.grid.clock / 1000;
        g.frame();
    }
    return -1;
}

TEST(PowerupEffects, ABoardPowerupActsInTheFirstFrameAfterItsDelay) {
    // The delay has to be exceeded in whole seconds, not just reached. Armed at 10 with a timer of
    // 5, the bomb still waits during second 15 and acts at 16; armed at 7 with 3 it acts at 11.
    // Without a timer it acts in the second it was armed.
    EXPECT_EQ(bombgoesoff(0, 4), 4);
    EXPECT_EQ(bombgoesoff(5, 10), 16);
    EXPECT_EQ(bombgoesoff(3, 7), 11);
}

TEST(PowerupEffects, ABoardPowerupWhoseBallIsGoneIsOnlyDone) {
    testgame g;
    paint(g.grid, {"...", "1X2"}, game_ballkind_bomb);
    game_ball* ball = g.grid.getcell(1, 1);
    auto p = attach(g.grid, game_ballkind_bomb, ball);
    // The object is attached by hand, so its delay is set here directly instead of coming from the
    // ball's timer.
    p->delaytimer = 2;
    p->activate();
    EXPECT_EQ(p->done, 0);
    ball->releaseball(); // a laser took it while it waited
    g.grid.clock = 10000;
    p->tick();
    // The waiting object must still end, or it would stay in the grid's list; but with no ball
    // there is no place for the explosion, so the neighbour is untouched.
    EXPECT_EQ(p->done, 1);
    EXPECT_EQ(g.grid.getcell(0, 1)->explodecountdown, 0);
}

TEST(PowerupEffects, TimedPowerupsLastTheirDurationAndCountDownOnTheirLine) {
    const struct {
        int kind;
        int duration;
        const char* first;
    } cases[] = {
        {game_ballkind_scoreup, 20, "Bonuser: 20 second(s) left"},
        {game_ballkind_scoredown, 20, "Docker: 20 second(s) left"},
        {game_ballkind_sloth, 20, "Sloth: 20 second(s) left"},
        {game_ballkind_pause, 15, "Pause: 15 second(s) left"},
        {game_ballkind_superpause, 35, "Super Pause: 35 second(s) left"},
        {game_ballkind_hyper, 20, "Hyper: 20 second(s) left"},
        {game_ballkind_sluggish, 20, "Sluggish: 20 second(s) left"},
        {game_ballkind_locker, 20, "Locker: 20 second(s) left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        testgame g;
        paint(g.grid, {"X"}, c.kind);
        g.grid.clock = 3000;
        auto p = attach(g.grid, c.kind, g.grid.getcell(0, 0));
        p->activate();
        EXPECT_EQ(p->effectstart, 3);
        // Activation only notes the starting second; the line is made by the first tick.
        EXPECT_TRUE(g.grid.messagelines.empty());
        p->tick();
        ASSERT_EQ(g.grid.messagelines.size(), 1u);
        game_messageline* line = g.grid.messagelines[0].get();
        EXPECT_EQ(text(line), c.first);
        // The life is the seconds left plus 1000 and is set anew as the time runs down, which is
        // why it reads 1001 in the last second.
        EXPECT_EQ(line->life, c.duration + 1000);
        // The last millisecond of the effect. A 15 second pause begun at second 3 gives 17999: 14
        // whole seconds have passed and 1 is left. One millisecond more makes it 18000 and the
        // effect ends.
        g.grid.clock = (3 + c.duration - 1) * 1000 + 999;
        p->tick();
        EXPECT_EQ(p->done, 0);
        EXPECT_EQ(g.grid.messagelines.size(), 1u); // one line, kept up
        EXPECT_EQ(text(line).substr(text(line).find(':')), ": 1 second(s) left");
        EXPECT_EQ(line->life, 1001);
        g.grid.clock += 1;
        p->tick();
        EXPECT_EQ(p->done, 1);
        EXPECT_EQ(g.grid.getcell(0, 0)->explodecountdown, 10);
    }
}

// A timed powerup lasts its seconds of play at every frame length a display gives: it leaves the
// grid in the first frame that reaches them.
TEST(PowerupEffects, TimedPowerupsLastTheirSecondsAtEveryFrameLength) {
    for (int ms : {1, 2, 4, 7, 8, 13, 16, 17, 33, 50, 100}) {
        for (const auto& [kind, seconds] : {std::pair{game_ballkind_pause, 15}, std::pair{game_ballkind_sloth, 20}}) {
            SCOPED_TRACE(std::to_string(kind) + ", " + std::to_string(ms) + " ms frames");
            testgame g;
            g.framems = ms;
            paint(g.grid, {"X"}, kind);
            g.grid.state = game_gridstate_playing;
            auto p = attach(g.grid, kind, g.grid.getcell(0, 0));
            p->activate();
            // From here the grid owns the object, ticks it in its frames and drops it when it is
            // done. The activation comes first because p is empty after the move.
            g.grid.powerups.push_back(std::move(p));
            int frames = 0;
            // The longest case needs 20000 frames, 20 seconds at 1 ms, so the limit only ends a
            // loop whose powerup never leaves.
            while (g.grid.haspowerup(kind) && frames < 200000) {
                g.frame();
                ++frames;
            }
            // Division rounded up: 15 seconds at 7 ms give 15006 / 7 = 2143 frames, and 2143
            // frames are 15001 ms, the first frame end at or past 15000.
            EXPECT_EQ(frames, (seconds * 1000 + ms - 1) / ms);
        }
    }
}

TEST(PowerupEffects, AStatusLineTheGridHasDroppedIsNeitherMadeAgainNorTakenOver) {
    testgame g;
    paint(g.grid, {"X"}, game_ballkind_pause);
    auto p = attach(g.grid, game_ballkind_pause, g.grid.getcell(0, 0));
    p->activate();
    p->tick();
    ASSERT_EQ(g.grid.messagelines.size(), 1u);
    // A new game on the grid clears its lines; another line may take the old one's place.
    g.grid.messagelines.clear();
    // The new line may get the very address of the freed one, so a remembered pointer could not
    // tell them apart.
    game_messageline* other = g.grid.addmessageline("Speed level increased!");
    // A second further on the remaining time has changed, so the tick has a new text it could
    // wrongly write into the other line.
    g.grid.clock = 4000;
    p->tick();
    ASSERT_EQ(g.grid.messagelines.size(), 1u);
    EXPECT_EQ(text(other), "Speed level increased!");
    EXPECT_EQ(other->life, game_messageline::defaultlife);
}

TEST(PowerupEffects, ADecoyCountsAsActiveUntilItsTimerThenShowsItself) {
    testgame g;
    usefactory(g.session);
    g.framems = 100;
    paint(g.grid, {"...", "1X2"}, game_ballkind_scoreup);
    g.grid.getcell(1, 1)->decoy = 1;
    g.grid.getcell(1, 1)->poweruptimer = 10;
    g.grid.state = game_gridstate_playing;
    g.grid.settleflag = 1;
    g.frame();
    ASSERT_EQ(g.grid.powerups.size(), 1u);
    // A decoy is counted like a real powerup when it becomes active.
    EXPECT_EQ(g.session.countedpowerups, (std::vector<int>{game_ballkind_scoreup}));
    ASSERT_TRUE(g.rununtil([&] { return !g.grid.haspowerup(game_ballkind_scoreup); }, 200));
    // The same rule as for the bomb: armed in second 0 with a timer of 10, it ends in second 11.
    // The 200 frames allowed are 20 seconds.
    EXPECT_EQ(g.grid.clock / 1000, 11);
    EXPECT_TRUE(g.grid.messagelines.empty()); // a decoy never shows a time
    EXPECT_EQ(g.session.count(9), 1);
    ASSERT_EQ(g.view.fakes.size(), 1u);
    EXPECT_EQ(g.view.fakes[0].column, 1);
    EXPECT_EQ(g.grid.getcell(1, 1)->explodecountdown, 10);
    // The object is gone while its ball still has ten frames to live, so the link must be cleared
    // at once and not when the ball explodes.
    EXPECT_EQ(g.grid.getcell(1, 1)->powerup, nullptr);

    // A decoy bomb waits the same way and then goes off without touching its neighbours.
    paint(g.grid, {"...", "1X2"}, game_ballkind_bomb);
    g.grid.getcell(1, 1)->decoy = 1;
    g.grid.settleflag = 1;
    // The view still holds the fake of the first decoy, so the bomb's makes two.
    ASSERT_TRUE(g.rununtil([&] { return g.view.fakes.size() == 2; }, 10));
    EXPECT_EQ(g.grid.getcell(0, 1)->explodecountdown, 0);
    EXPECT_EQ(g.grid.getcell(2, 1)->explodecountdown, 0);
}

// A player on a grid of three colours, with its pieces filled, and a buyer's grid of seven.
struct piecegame {
    game_grid buyer;
    game_grid target;
    testplayer* player;

    piecegame() {
        buyer.rules.colours = 7;
        target.rules.colours = 3;
        target.rules.singleballpercent = 0;
        target.create(6, 8, false);
        player = static_cast<testplayer*>(target.addplayer(std::make_unique<testplayer>(&target, "Target")));
        fill(player->current, {"1..", "23.", ".p."});
        fill(player->next, {".3.", ".31", "..."});
    }
    static void fill(game_piece& piece, const rows& picture) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                game_ball* b = piece.getcell(c, r);
                b->kind = kindof(picture[r][c], 0);
                // The piece's own address marks balls that were there from the start, so that a
                // ball made later for the player can be told by its owner.
                b->owner = b->isempty() ? nullptr : reinterpret_cast<game_player*>(&piece);
            }
        }
    }
    std::string lines() const {
        std::string s;
        for (const auto& l : buyer.messagelines) s += text(l.get()) + "|";
        return s;
    }
    void use(int kind, game_gridplayer* on) {
        auto p = game_powerupfactory(kind);
        // The object belongs to the buyer's grid, where its message is expected, while the effect
        // falls on the player passed in. No cell is needed, since piece powerups are not tied to a
        // ball here.
        p->grid = &buyer;
        p->applytopiece(on);
    }
};

TEST(PowerupEffects, PiecePowerupsChangeTheTargetsPiecesOnce) {
    plat::rt_srand(9);
    {
        piecegame g;
        g.use(game_ballkind_rejector, g.player);
        EXPECT_EQ(kinds(g.player->current, 0), (rows{"...", "...", "..."}));
        EXPECT_EQ(kinds(g.player->next, 0), (rows{".3.", ".31", "..."}));
        EXPECT_EQ(g.lines(), "Rejector: Piece Rejected.|");
        // A piece already empty changes nothing, and the message is still shown.
        g.use(game_ballkind_rejector, g.player);
        EXPECT_EQ(g.lines(), "Rejector: Piece Rejected.|Rejector: Piece Rejected.|");
        EXPECT_TRUE(g.target.messagelines.empty());
    }
    {
        piecegame g;
        g.use(game_ballkind_vaporizer, g.player);
        // All nine cells turn invisible, the empty ones too, while the kinds stay, so the piece
        // still plays as before.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(g.player->current.getcell(i % 3, i / 3)->alpha, 0);
        EXPECT_EQ(kinds(g.player->current, 0), (rows{"1..", "23.", ".p."}));
        EXPECT_EQ(g.player->next.getcell(1, 0)->alpha, 100);
        EXPECT_EQ(g.lines(), "");
    }
    {
        piecegame g;
        g.use(game_ballkind_duplicator, g.player);
        EXPECT_EQ(kinds(g.player->next, 0), (rows{"1..", "23.", ".p."}));
        // Kinds only: the next piece's cells keep their owners.
        EXPECT_EQ(g.player->next.getcell(0, 0)->owner, nullptr);
        // This cell held a 3 and is empty after the copy, yet it keeps its owner; the cell above
        // it in the check was empty and has a ball without one.
        EXPECT_EQ(g.player->next.getcell(1, 0)->owner, reinterpret_cast<game_player*>(&g.player->next));
        EXPECT_EQ(g.lines(), "Duplicator: Piece Duplicated.|");
    }
    // One draw could land within 1 to 3 by chance even with the buyer's seven colours; twenty
    // rounds make that very unlikely.
    for (int round = 0; round < 20; ++round) {
        piecegame g;
        g.use(game_ballkind_homogenizer, g.player);
        const rows next = kinds(g.player->next, 0);
        const char colour = next[0][1];
        EXPECT_TRUE(colour >= '1' && colour <= '3') << colour; // one of the target grid's colours
        // The shape of the next piece is kept: only cells that held a ball take the colour, and
        // they all take the same one.
        EXPECT_EQ(next, (rows{std::string(".") + colour + ".", std::string(".") + colour + colour, "..."}));
        EXPECT_EQ(kinds(g.player->current, 0), (rows{"1..", "23.", ".p."}));
        EXPECT_EQ(g.lines(), "Homogenizer: Piece Homogenized.|");
    }
    for (int round = 0; round < 20; ++round) {
        piecegame g;
        g.use(game_ballkind_mutator, g.player);
        for (int i = 0; i < 9; ++i) {
            const game_ball* b = g.player->next.getcell(i % 3, i / 3);
            EXPECT_TRUE(b->kind >= 0 && b->kind <= 3) << b->kind;
            if (!b->isempty()) {
                // The owner is the player and no longer the mark set by fill, which shows that
                // these balls were newly made.
                EXPECT_EQ(b->owner, g.player->asowner());
            }
        }
        EXPECT_EQ(kinds(g.player->current, 0), (rows{"1..", "23.", ".p."}));
        EXPECT_EQ(g.lines(), "");
    }
    for (int round = 0; round < 20; ++round) {
        piecegame g;
        g.use(game_ballkind_creator, g.player);
        const int balls = g.player->next.countballs();
        EXPECT_TRUE(balls == 1 || balls == 2) << balls;
        // The centre cell is filled in either case, with one of the target's three colours.
        EXPECT_TRUE(g.player->next.getcell(1, 1)->kind >= 1 && g.player->next.getcell(1, 1)->kind <= 3);
        EXPECT_EQ(g.player->next.getcell(1, 1)->owner, g.player->asowner());
        EXPECT_EQ(g.lines(), "Creator: Piece Recreated.|");
    }
}

TEST(PowerupEffects, APiecePowerupWithoutATargetDoesNothing) {
    // The loop relies on the piece kinds being numbered without a gap from the rejector to the
    // duplicator.
    for (int kind = game_ballkind_rejector; kind <= game_ballkind_duplicator; ++kind) {
        piecegame g;
        g.use(kind, nullptr);
        EXPECT_EQ(kinds(g.player->current, 0), (rows{"1..", "23.", ".p."})) << kind;
        EXPECT_EQ(kinds(g.player->next, 0), (rows{".3.", ".31", "..."})) << kind;
        EXPECT_EQ(g.player->current.getcell(0, 0)->alpha, 100);
        EXPECT_EQ(g.lines(), "") << kind;
    }
    // The other classes have no piece effect at all.
    piecegame g;
    g.use(game_ballkind_bomb, g.player);
    g.use(game_ballkind_pause, g.player);
    EXPECT_EQ(kinds(g.player->current, 0), (rows{"1..", "23.", ".p."}));
    EXPECT_EQ(g.lines(), "");
}

// Every ball's powerup link names an active object that names the ball back.
bool linksagree(const game_grid& grid) {
    for (int r = 0; r < grid.getrows(); ++r) {
        for (int c = 0; c < grid.getcolumns(); ++c) {
            const game_ball* b = grid.getcell(c, r);
            if (!b->powerup) continue;
            // The link is looked up by address in the list before it is followed, so a link to a
            // deleted object is reported without being read. An object without a ball is allowed,
            // as only the balls are walked.
            const bool listed = std::any_of(grid.powerups.begin(), grid.powerups.end(),
                                            [&](const auto& p) { return p.get() == b->powerup; });
            if (!listed || b->powerup->cell != b) return false;
        }
    }
    return true;
}

// The empty cell on top of a column's stack, when it lies well below the pieces coming in.
game_ball* ontop(game_grid& grid, int column) {
    int r = 0;
    while (r < grid.getrows() && grid.getcell(column, r)->isempty()) ++r;
    // An empty column gives its bottom cell. A stack whose top ball is above row 5 gives null, and
    // that turn places nothing.
    return r >= 5 ? grid.getcell(column, r - 1) : nullptr;
}

TEST(PowerupEffects, EveryPowerupUsedOnARunningGridIsGoneWhenTheGridEnds) {
    plat::rt_srand(17);
    testgame g;
    usefactory(g.session);
    g.grid.rules.width = 8;
    g.grid.rules.height = 14;
    g.grid.rules.colours = 4;
    g.grid.rules.fillpercent = 30;
    testplayer& player = g.addplayer();
    player.randomplay = true;
    g.grid.applyenvironment(false);

    int kind = game_ballkind_firstpowerup;
    int used = 0, decoys = 0;
    for (int frame = 0; frame < 10000; ++frame) {
        // One use every 11 frames makes at most 910 in 10000 frames, which leaves room above the
        // 500 asked for below.
        if (g.grid.state == game_gridstate_playing && frame % 11 == 0) {
            auto p = game_powerupfactory(kind);
            if (p->getembedmode() == game_powerup::embed_onpiece) {
                p->grid = &g.grid;
                p->applytopiece(&player);
            } else if (game_ball* top = ontop(g.grid, uti_random(g.grid.getcolumns()))) {
                // For a board kind the object made here only answers questions about its kind; the
                // ball is marked instead, and the grid makes its own object from it.
                top->kind = game_embeddedkind(kind);
                top->owner = player.asowner();
                top->decoy = used % 5 == 4;
                // Kinds that allow a timer get 0 to 3 seconds, so some act at once and others wait
                // while the board changes around them.
                top->poweruptimer = p->timerallowed() ? uti_random(4) : 0;
                decoys += top->decoy;
                g.grid.settleflag = 1;
            }
            // Counts turns, including those that found no suitable cell, so that the kinds keep
            // rotating.
            ++used;
            kind = kind == game_ballkind_lastpowerup ? game_ballkind_firstpowerup : kind + 1;
        }
        g.frame();
        ASSERT_TRUE(linksagree(g.grid)) << "frame " << frame;
    }
    ASSERT_EQ(g.grid.state, game_gridstate_playing); // one game all along
    EXPECT_GT(used, 500);
    EXPECT_GT(decoys, 80);
    EXPECT_GT(g.session.countedpowerups.size(), 300u);
    // Some powerups must still be active here, or the empty list after the end of the game would
    // prove nothing.
    EXPECT_FALSE(g.grid.powerups.empty());
    g.grid.gameover(false);
    ASSERT_TRUE(g.rununtil([&] { return g.grid.gameoverclock == game_grid::gameoverendmark; }));
    EXPECT_TRUE(g.grid.powerups.empty());
    EXPECT_EQ(g.grid.getcolumns(), 0);
}

} // namespace
