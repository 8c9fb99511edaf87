/*
 * Buys and uses powerups through a game player and checks what it costs, where the ball ends up
 * and what other machines are told. Tests build a game of two grids with one player each, change
 * money, prices, inventory or rules, and then have player a use a powerup on a target grid. Two
 * tests go through the shop's controls by key presses instead, which ends in the same purchase.
 * The checks read the players' results, the cells and messages of both grids, and the lists in
 * which the fixture's session records what was sent, counted or sounded. Those lists also take in
 * the set-up, so tests clear them or note their size just before the purchase.
 */
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <vector>
#include "game/game_ballkind.h"
#include "game/grid/grid_fixture.h"
#include "player_fixture.h"

namespace {

using namespace player_test;
using grid_test::logcapture;
using grid_test::testpowerup;
namespace key = plat::key;

// Two teams' grids with one player each, playing, the buyer with money.
struct shopgame : playergame {
    game_player* a;
    game_player* b;
    // The base makes two grids. The type is set before the players are added and the game starts,
    // so all of the set-up already runs as a practice or a network game.
    explicit shopgame(int type = game_gametype_practice) : playergame(2) {
        session.type = type;
        a = &addplayer(0, "A");
        b = &addplayer(1, "B");
        start();
        // Enough for exactly four powerups at the usual 500. It is set once the game has started,
        // so both players begin each test with the same round sum.
        a->setscore(2000, false);
        b->setscore(2000, false);
    }
    // The buyer's purchase of a kind, as its shop prepares it.
    void buy(int kind, int target, int placement, int column = 0, int timer = 0, int decoy = 0) {
        // The decoy mark belongs to the powerup itself, while placement, column and timer go along
        // as arguments. The target is named by its grid's guid, not by the index the tests use.
        auto p = game_powerupfactory(kind);
        p->decoy = decoy;
        a->usepowerup(*p, grid(target).guid, placement, column, timer);
    }
    // Looks through all the lines the grid holds, not just the latest, and takes only a line whose
    // whole text is the same.
    bool said(int gridindex, const std::string& text) {
        for (const auto& l : grid(gridindex).messagelines)
            if (l->text == text.c_str()) return true;
        return false;
    }
};

TEST(GamePlayerPurchase, APurchaseTakesItsPriceOnceAndPutsTheBallWhereItWasAimed) {
    const struct {
        const char* name;
        int kind, target, placement, column, decoy;
        std::vector<int> active; // on the buyer's grid
        // The plain price is 500. A decoy costs 500 / 10 = 50, an active Bonuser makes it 500 * 2
        // = 1000 and an active Docker 500 / 2 = 250.
        int cost;
        int ballkind; // where it went: the top cell, or the target's next or current piece
    } cases[] = {
        {"a bomb on top of a column of another grid", game_ballkind_bomb, 1, game_embedmode_top, 3, 0, {}, 500, 100},
        {"on the buyer's own grid", game_ballkind_laser, 0, game_embedmode_top, 7, 0, {}, 500, 110},
        {"a decoy costs a tenth", game_ballkind_bomb, 1, game_embedmode_top, 0, 1, {}, 50, 100},
        {"Bonuser doubles the price",
         game_ballkind_hyper,
         1,
         game_embedmode_top,
         2,
         0,
         {game_ballkind_scoreup},
         1000,
         113},
        {"Docker halves it", game_ballkind_hyper, 1, game_embedmode_top, 2, 0, {game_ballkind_scoredown}, 250, 113},
        {"a wildcard is a plain wildcard ball", game_ballkind_pwrwildcard, 1, game_embedmode_top, 1, 0, {}, 500, 99},
        {"a blocker in the target's next piece", game_ballkind_pwrblocker, 1, game_embedmode_next, 0, 0, {}, 500, 98},
        {"a sloth in the target's current piece", game_ballkind_sloth, 1, game_embedmode_current, 0, 0, {}, 500, 109},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shopgame g(game_gametype_network);
        g.frame(); // the players' first (empty) pieces are under way
        // Put straight into the buyer's list of active powerups, which is enough to change the
        // price. The next test brings them in through a linked ball instead.
        for (int kind : c.active) g.grid(0).powerups.push_back(std::make_unique<testpowerup>(kind));
        // The inventory counts from kind 100, so a bomb has slot 0 and a laser slot 10. The
        // purchase is paid with money here, and yet the count has to go from 3 to 2 below.
        g.grid(0).inventory[c.kind - 100] = 3;
        const size_t scores = g.session.sentscores.size();
        g.buy(c.kind, c.target, c.placement, c.column, 4, c.decoy);
        EXPECT_EQ(g.a->result.score, 2000 - c.cost);
        EXPECT_EQ(g.a->result.pointsspent, c.cost);
        EXPECT_EQ(g.session.sentscores.size(), scores + 1); // paid once, and told once
        ASSERT_EQ(g.session.sentpurchases.size(), 1u);
        EXPECT_EQ(g.session.sentpurchases[0].target, g.grid(c.target).guid);
        EXPECT_EQ(g.session.sentpurchases[0].kind, c.kind);
        EXPECT_EQ(g.session.sentpurchases[0].column, c.column);
        const game_ball* ball = nullptr;
        game_player& t = c.target == 0 ? *g.a : *g.b;
        if (c.placement == game_embedmode_top) {
            ball = g.grid(c.target).getcell(c.column, 0);
        } else {
            game_piece& piece = c.placement == game_embedmode_next ? t.nextpiece : t.currentpiece;
            // The ball may sit in any of the nine cells of a 3 by 3 piece, so it is searched for
            // by kind: i = 5 looks at column 2, row 1. The search stops at the first match.
            for (int i = 0; i < 9 && !ball; ++i)
                if (piece.getcell(i % 3, i / 3)->kind == c.ballkind) ball = piece.getcell(i % 3, i / 3);
        }
        // Stops this test here when no ball was found, since the next lines read through the
        // pointer.
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->kind, c.ballkind);
        EXPECT_EQ(ball->owner, g.a);
        EXPECT_EQ(ball->decoy, c.decoy);
        // The timer of 4 given to the purchase reaches the ball in each case, also the plain balls
        // 98 and 99.
        EXPECT_EQ(ball->poweruptimer, 4);
        EXPECT_EQ(g.grid(0).inventory[c.kind - 100], 2);
        EXPECT_EQ(g.shop(0).inventorychanges, 1);
        // A plain ball is counted as it goes in; a powerup ball once it activates.
        EXPECT_EQ(g.session.countedpowerups.size(), c.ballkind < 100 && c.placement == game_embedmode_top ? 1u : 0u);
    }
}

// Bonuser and Docker as a ball of the grid brings them in: the game's own powerups, activated
// as a linked ball activates them, and gone when their time is up.
TEST(GamePlayerPurchase, ABonuserDoublesAndADockerHalvesWhatIsSpentAndPaidWhileTheyLast) {
    const struct {
        const char* name;
        int kind;
        int spent; // of a bomb's 500
        // An odd number, to show which way a half is rounded: 101 / 2 gives 50, and 101 * 2 gives
        // 202.
        int paid;  // of 101 points won
    } cases[] = {
        {"Bonuser", game_ballkind_scoreup, 1000, 202},
        {"Docker", game_ballkind_scoredown, 250, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shopgame g(game_gametype_network);
        g.frame();
        game_grid& own = g.grid(0);
        game_cellpowerup* made = own.createpowerup(c.kind);
        ASSERT_NE(made, nullptr);
        // Creating the powerup does not make it active; linking it does, as the next check shows.
        // The bottom left cell plays the linked ball, row 0 being the top and height - 1 the
        // bottom.
        own.poweruplinked(*own.getcell(0, own.rules.height - 1), made);
        ASSERT_TRUE(own.haspowerup(c.kind));
        own.inventory[game_ballkind_bomb - 100] = 3;
        g.buy(game_ballkind_bomb, 1, game_embedmode_top, 3);
        EXPECT_EQ(g.a->result.pointsspent, c.spent);
        EXPECT_EQ(g.a->result.score, 2000 - c.spent);
        EXPECT_EQ(g.a->addscore(101, false), c.paid);
        // With Bonuser 2000 - 1000 + 202 = 1202, with Docker 2000 - 250 + 50 = 1800. Price and
        // winnings change by the same factor.
        EXPECT_EQ(g.a->result.score, 2000 - c.spent + c.paid);
        // Its time up, prices and points are what they are.
        ASSERT_TRUE(g.rununtil([&] { return !own.haspowerup(c.kind); }, 70 * 30));
        // Read again, because the frames spent waiting may have brought the player points of their
        // own. The points spent need no new start: they grow by purchases, here by the plain 500.
        const int score = g.a->result.score;
        g.buy(game_ballkind_bomb, 1, game_embedmode_top, 4);
        EXPECT_EQ(g.a->result.pointsspent, c.spent + 500);
        EXPECT_EQ(g.a->addscore(101, false), 101);
        EXPECT_EQ(g.a->result.score, score - 500 + 101);
    }
}

// Four purchases share three counters as 1, 1 and 2. At 500 each they use up the 2000 exactly, so
// the last one also shows that a score equal to the price is enough.
TEST(GamePlayerPurchase, EachPurchaseCountsByWhomItServes) {
    shopgame g;
    g.buy(game_ballkind_bomb, 0, game_embedmode_top, 0);
    g.buy(game_ballkind_gunk, 1, game_embedmode_top, 0);
    g.buy(game_ballkind_shiftleft, 1, game_embedmode_top, 1);
    g.buy(game_ballkind_mutator, 1, game_embedmode_top);
    EXPECT_EQ(g.a->result.benevolentused, 1);
    EXPECT_EQ(g.a->result.malevolentused, 1);
    EXPECT_EQ(g.a->result.otherused, 2);
    EXPECT_EQ(g.a->result.score, 0);
    EXPECT_EQ(g.a->result.pointsspent, 2000);
}

TEST(GamePlayerPurchase, WithoutTheMoneyNothingIsBought) {
    shopgame g(game_gametype_network);
    // One short of the bomb's 500. The refusal has to come before the ball is placed, the use is
    // counted or a message is sent, so each of these is checked to be untouched.
    g.a->setscore(499, false);
    g.buy(game_ballkind_bomb, 1, game_embedmode_top, 3);
    EXPECT_EQ(g.a->result.score, 499);
    EXPECT_EQ(g.session.count(5), 1);
    EXPECT_TRUE(g.said(0, "Not enough money to buy powerup!"));
    EXPECT_TRUE(g.grid(1).getcell(3, 0)->isempty());
    EXPECT_TRUE(g.session.sentpurchases.empty());
    EXPECT_EQ(g.a->result.benevolentused, 0);
    EXPECT_EQ(g.a->result.pointsspent, 0);
}

// The price is taken off wide: one at the bottom of its range neither wraps nor overflows.
TEST(GamePlayerPurchase, APriceAtTheEndOfItsRangeIsTakenOffWithoutWrapping) {
    shopgame g;
    // Prices are indexed from the first powerup kind. Taking off a negative price adds to the
    // score: 2000 + 2147483648 = 2147485648, which is more than an int holds, so the result has to
    // be worked out in a wider type and then held at the largest score.
    g.grid(0).prices[game_ballkind_bomb - game_ballkind_firstpowerup].currentprice = INT_MIN;
    g.buy(game_ballkind_bomb, 1, game_embedmode_top, 3);
    EXPECT_EQ(g.a->result.score, game_player::maxscore);
    EXPECT_EQ(g.grid(1).getcell(3, 0)->kind, game_ballkind_bomb);
}

TEST(GamePlayerPurchase, APiecePowerupActsOnTheTargetGridsFirstPlayerAtOnce) {
    shopgame g;
    g.frames(2);
    // The first piece of a game is empty, so without a ball put in by hand the count of 0 after
    // the purchase would prove nothing.
    g.b->currentpiece.getcell(1, 1)->kind = 4;
    g.buy(game_ballkind_rejector, 1, game_embedmode_top, 5);
    EXPECT_EQ(g.b->currentpiece.countballs(), 0);
    EXPECT_TRUE(g.said(0, "Rejector: Piece Rejected."));
    EXPECT_TRUE(g.grid(1).getcell(5, 0)->isempty()); // it never becomes a ball
    EXPECT_EQ(g.a->result.score, 1500);
    // No frame has run since the purchase, so the powerup has done its work inside the call. It
    // stays active on neither grid and would not be found there later.
    EXPECT_TRUE(g.grid(0).powerups.empty());
    EXPECT_TRUE(g.grid(1).powerups.empty());
}

TEST(GamePlayerPurchase, UsedOnAnotherTeamsGridABombGoesOffThere) {
    shopgame g;
    // The bottom row reads 1 2 3 4 1 2 3 4. No two neighbours match, so nothing in it explodes by
    // itself and a countdown there has to come from the bomb.
    for (int c = 0; c < 8; ++c) g.grid(1).getcell(c, 9)->kind = 1 + c % 4;
    g.buy(game_ballkind_bomb, 1, game_embedmode_top, 3);
    // The bomb first has to fall down column 3 and go off, hence the wait. Its neighbours in
    // columns 2 and 4 are caught, while column 6, three away, is out of reach.
    ASSERT_TRUE(g.rununtil([&] { return g.grid(1).getcell(2, 9)->explodecountdown != 0; }, 200));
    EXPECT_NE(g.grid(1).getcell(4, 9)->explodecountdown, 0);
    EXPECT_EQ(g.grid(1).getcell(6, 9)->explodecountdown, 0);
    EXPECT_EQ(g.session.countedpowerups, (std::vector<int>{game_ballkind_bomb}));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(g.grid(0).getcell(c, 9)->explodecountdown, 0);
}

TEST(GamePlayerPurchase, AColumnOffTheTargetGridIsRefusedBeforeAnythingIsPaid) {
    // The grid is 8 wide, so columns 0 to 7 are good. -1 and 8 are the first ones off either side,
    // and 1000 is far outside.
    for (int column : {-1, 8, 1000}) {
        shopgame g(game_gametype_network);
        // Has to exist before the purchase, or the line logged by the refusal would be missed.
        logcapture log;
        g.buy(game_ballkind_bomb, 1, game_embedmode_top, column);
        EXPECT_EQ(g.a->result.score, 2000);
        EXPECT_TRUE(g.session.sentpurchases.empty());
        EXPECT_TRUE(log.has("game_player::usepowerup: column")) << column;
    }
}

// A grid whose game is over takes nothing, whatever the powerup, its placement, the money or
// the inventory, during its game-over sequence or after it: the buyer is told, nothing is paid,
// used or told to the other machines. Another machine's buyer was told by its own.
TEST(GamePlayerPurchase, APurchaseForAGridThatIsOutIsRefusedWithAWordAndNothingPaid) {
    const struct {
        const char* name;
        int kind, target, placement;
        // inventory turns on the rule that powerups come from the inventory, remote makes the
        // buyer another machine's player, and sequenceover waits until the target grid has been
        // cleared.
        bool inventory, remote, sequenceover;
    } cases[] = {
        {"a bomb on top of another grid's column", game_ballkind_bomb, 1, game_embedmode_top, false, false, false},
        {"once that grid is cleared", game_ballkind_bomb, 1, game_embedmode_top, false, false, true},
        {"a blocker in its next piece", game_ballkind_pwrblocker, 1, game_embedmode_next, false, false, false},
        {"a sloth in its current piece", game_ballkind_sloth, 1, game_embedmode_current, false, false, true},
        {"a piece powerup", game_ballkind_rejector, 1, game_embedmode_top, false, false, false},
        {"from the inventory", game_ballkind_laser, 1, game_embedmode_top, true, false, false},
        {"on the buyer's own grid", game_ballkind_laser, 0, game_embedmode_top, false, false, false},
        {"by another machine's player", game_ballkind_bomb, 1, game_embedmode_next, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shopgame g(game_gametype_network);
        g.frame();
        g.grid(0).rules.inventoryflag = c.inventory;
        g.grid(0).inventory[c.kind - 100] = 2;
        g.a->remote = c.remote;
        game_grid& target = g.grid(c.target);
        // The target's game is ended after the inventory is filled, so money and stock would both
        // allow the purchase. The ended game is the one reason left to refuse it.
        target.gameover(false);
        if (c.sequenceover) {
            // The game-over sequence is through once the grid has no columns left. A purchase must
            // then be refused without a look at a cell, as there are none.
            ASSERT_TRUE(g.rununtil([&] { return target.getcolumns() == 0; }, 2000));
        }
        // Ending the game may have sent or written something itself. Clearing the lists and noting
        // the number of lines here leaves only what the purchase does.
        g.session.sentscores.clear();
        g.session.sentpurchases.clear();
        const size_t lines = g.grid(0).messagelines.size();
        g.buy(c.kind, c.target, c.placement, 2);
        EXPECT_EQ(g.a->result.score, 2000);
        EXPECT_EQ(g.a->result.pointsspent, 0);
        EXPECT_EQ(g.grid(0).inventory[c.kind - 100], 2);
        EXPECT_EQ(g.a->result.benevolentused + g.a->result.malevolentused + g.a->result.otherused, 0);
        EXPECT_TRUE(g.session.sentpurchases.empty());
        EXPECT_TRUE(g.session.sentscores.empty());
        // For a cleared grid getcolumns() is 0 and this loop checks nothing; the other cases have
        // their top row looked at.
        for (int col = 0; col < target.getcolumns(); ++col) EXPECT_TRUE(target.getcell(col, 0)->isempty()) << col;
        // Placements in the next or current piece would show up in the pieces of the target grid's
        // player rather than in its cells.
        game_player& owner = *static_cast<game_player*>(target.players.front().get());
        EXPECT_EQ(owner.nextpiece.countballs() + owner.currentpiece.countballs(), 0);
        if (c.remote) {
            EXPECT_EQ(g.grid(0).messagelines.size(), lines);
        } else {
            ASSERT_EQ(g.grid(0).messagelines.size(), lines + 1);
            EXPECT_STREQ(g.grid(0).messagelines.back()->text.c_str(), "That grid is out of the game!");
        }
    }
}

TEST(GamePlayerPurchase, TheInventoryNeverGoesBelowZero) {
    const int placements[] = {game_embedmode_top, game_embedmode_next, game_embedmode_current};
    for (int placement : placements) {
        shopgame g;
        // Powerups now come from the inventory, which starts with no bombs, and no price is paid
        // for them.
        g.grid(0).rules.inventoryflag = 1;
        // None left: refused whatever the placement, and free of charge either way.
        g.buy(game_ballkind_bomb, 1, placement, 2);
        EXPECT_EQ(g.a->result.benevolentused, 0) << placement;
        EXPECT_TRUE(g.grid(1).getcell(2, 0)->isempty());
        g.grid(0).inventory[0] = 1;
        g.buy(game_ballkind_bomb, 1, placement, 2);
        // The second use finds the count at 0 and is refused, so one bomb is counted as used and
        // the count does not drop to -1.
        g.buy(game_ballkind_bomb, 1, placement, 2);
        EXPECT_EQ(g.grid(0).inventory[0], 0);
        EXPECT_EQ(g.a->result.benevolentused, 1);
        EXPECT_EQ(g.a->result.score, 2000);
        EXPECT_EQ(g.a->result.pointsspent, 0) << "used from the inventory, not bought";
    }
    // Piece powerups come from the inventory too.
    shopgame g;
    g.grid(0).rules.inventoryflag = 1;
    g.buy(game_ballkind_vaporizer, 1, game_embedmode_top);
    EXPECT_EQ(g.a->result.malevolentused, 0);
    // Bought with money, the count stops at 0.
    shopgame m;
    // Without the inventory rule an empty slot does not stop a purchase: the bomb is paid, 2000 -
    // 500 = 1500, and the count stays at 0 instead of going below it.
    m.buy(game_ballkind_bomb, 1, game_embedmode_top, 2);
    EXPECT_EQ(m.grid(0).inventory[0], 0);
    EXPECT_EQ(m.a->result.score, 1500);
}

TEST(GamePlayerPurchase, ARemoteCopyRepeatsAPurchaseWithoutPayingOrTellingAgain) {
    shopgame g(game_gametype_network);
    g.a->remote = 1;
    // Less than the price of 500, so a local player would be turned down here. The copy has to
    // place the ball all the same, or the machines' grids would differ.
    g.a->setscore(100, false); // what its owner's score message said after paying
    g.session.sentscores.clear();
    g.buy(game_ballkind_bomb, 1, game_embedmode_top, 3);
    EXPECT_EQ(g.a->result.score, 100);
    EXPECT_EQ(g.grid(1).getcell(3, 0)->kind, game_ballkind_bomb);
    EXPECT_TRUE(g.session.sentpurchases.empty());
    EXPECT_TRUE(g.session.sentscores.empty());
    EXPECT_EQ(g.session.count(5), 0);
    // Also from an inventory its own machine has already checked.
    g.grid(0).rules.inventoryflag = 1;
    // Slot 10 is empty and the inventory rule is on. The use is carried out nevertheless, and the
    // count stays at 0.
    g.buy(game_ballkind_laser, 1, game_embedmode_top, 4);
    EXPECT_EQ(g.grid(1).getcell(4, 0)->kind, game_ballkind_laser);
    EXPECT_EQ(g.grid(0).inventory[10], 0);
}

TEST(GamePlayerPurchase, TheShopControlsPickAKindAndBuyItWithTheWindowsOptions) {
    shopgame g;
    testshop& shop = g.shop(0);
    shop.offer = {100, 101, 102, 103, 104, 105, 110};
    g.frames(3);
    // Holding the select control hands the shop to the player; its piece no longer moves.
    g.key(key::right_shift, true);
    g.frame();
    EXPECT_EQ(g.grid(0).shopplayer, g.a);
    // Noted before the arrows are used, to show further down that they moved the selection and
    // left the piece's target column alone.
    const int x = g.a->currentpiece.targetx;
    g.press(key::right);
    g.press(key::right);
    g.key(key::down, true);
    g.frames(5); // held: one step only
    g.key(key::down, false);
    g.frame();
    // Index 6 is the last of the seven kinds on offer. The step left then gives index 5, which
    // holds 105, the kind expected as chosen below.
    EXPECT_EQ(shop.selection, 6);
    EXPECT_EQ(g.a->currentpiece.targetx, x);
    g.press(key::left);
    EXPECT_EQ(shop.selection, 5);

    // Too little for any plain price of 500, so OK has to stay on the icons page and give the same
    // refusal as a direct purchase.
    g.a->setscore(100, false);
    g.press(key::right_control);
    EXPECT_EQ(shop.page, testshop::page_icons);
    EXPECT_EQ(g.session.count(5), 1);
    EXPECT_TRUE(g.said(0, "Not enough money to buy powerup!"));
    g.a->setscore(2000, false);
    g.frame();
    g.press(key::right_control);
    ASSERT_EQ(shop.page, testshop::page_options);
    EXPECT_EQ(shop.chosen, game_ballkind_shiftdown);

    // Options: rows and values on their edges, then OK buys for the target grid.
    g.press(key::up);
    g.press(key::down);
    g.press(key::left);
    g.press(key::right);
    EXPECT_EQ(shop.calls, (std::vector<std::string>{"rowup", "rowdown", "decrease", "increase"}));
    // Set by hand, because the test's shop only notes the four calls above and their order. OK has
    // to read target, column and timer from the shop at this moment.
    shop.target = 1;
    shop.column = 6;
    shop.timer = 15;
    g.press(key::right_control);
    EXPECT_EQ(shop.page, testshop::page_icons);
    EXPECT_EQ(shop.prepared, nullptr);
    const game_ball* bought = nullptr;
    // The ball goes in at the top but may have begun to fall while the key press was handled, so
    // the whole column is searched.
    for (int r = 0; r < 10 && !bought; ++r)
        if (g.grid(1).getcell(6, r)->kind == game_ballkind_shiftdown) bought = g.grid(1).getcell(6, r);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->poweruptimer, 15);
    EXPECT_EQ(bought->owner, g.a);
    EXPECT_EQ(g.a->result.score, 1500);

    // Cancel leaves the options page with its voice.
    g.frame();
    g.press(key::right_control);
    ASSERT_EQ(shop.page, testshop::page_options);
    g.press(key::pad0);
    EXPECT_EQ(shop.page, testshop::page_icons);
    EXPECT_EQ(shop.prepared, nullptr);
    EXPECT_EQ(g.session.count(13), 1);
    // Still 2000 - 500: choosing a kind and opening its options costs nothing until OK is pressed
    // there.
    EXPECT_EQ(g.a->result.score, 1500);

    // Letting go of select gives the shop back.
    g.key(key::right_shift, false);
    g.frame();
    EXPECT_EQ(g.grid(0).shopplayer, nullptr);
}

// The shop is given no kinds here. Neither OK nor a step through the empty offer may pick one, so
// chosen stays -1 and the options page does not open.
TEST(GamePlayerPurchase, OKOnAnEmptyOfferChoosesNothing) {
    shopgame g;
    g.key(key::right_shift, true);
    g.frames(2);
    g.press(key::right_control);
    g.press(key::right);
    g.press(key::right_control);
    EXPECT_EQ(g.shop(0).chosen, -1);
    EXPECT_EQ(g.shop(0).page, testshop::page_icons);
    // A shop player that leaves the grid leaves the shop free.
    g.grid(0).removeplayer(g.a);
    EXPECT_EQ(g.grid(0).shopplayer, nullptr);
}

} // namespace
