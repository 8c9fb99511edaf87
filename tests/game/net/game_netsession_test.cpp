// What this machine's grids and players tell the others in a network game, as the frames go out,
// and what they keep to themselves.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "game/game_ballkind.h"
#include "game/game_netmessageid.h"
#include "game/game_powerupfactory.h"
#include "game/net/net_fixture.h"
#include "game/net_message_game_gridspacechanged.h"
#include "game/net_message_game_gridstatechanged.h"
#include "game/net_message_game_piecechanged.h"
#include "game/net_message_game_powerupused.h"
#include "game/net_message_game_scorechanged.h"

namespace {

using namespace net_test;

// Checks what machine 1 sends while its grid and player change in a network game, and that copies
// of another machine's grid and player send nothing. Every test acts on a netsessiontable and then
// calls sent(), which turns the captured frames back into messages and empties the list. Each call
// therefore shows only what went out since the one before, and tests make many of their checks on
// the number and order of messages. The last test needs no table and covers a session that has no
// network.
constexpr int netsessionhere = 1, netsessionthere = 2;

// Machine 1's grid with its player and a copy of machine 2's, set up for a network game, with
// everything the session sends kept as it went out.
struct netsessiontable {
    // Declared before the references because they are bound to what it returns, in the order of
    // declaration.
    computer me{netsessionhere};
    game_grid& mine;
    game_grid& theirs;
    game_player& myplayer;
    game_player& theirplayer;

    netsessiontable()
        : mine(me.addgrid(netsessionhere, plat::create_guid(), {5, 6, 3, 50})),
          theirs(me.addgrid(netsessionthere, plat::create_guid(), {5, 6, 3, 50})),
          myplayer(me.addplayer(mine, netsessionhere, plat::create_guid(), "Mine", nullptr)),
          theirplayer(me.addplayer(theirs, netsessionthere, plat::create_guid(), "Theirs", nullptr)) {
        for (auto& g : me.tables) g->applyenvironment(false);
        // Switched on after the grids and players are set up, so the frames begin with what the
        // test itself does.
        me.capture = true;
    }
    // The messages sent so far, as a receiver reads them, and forgotten.
    std::vector<std::unique_ptr<net_message>> sent() {
        // The frames are rebuilt as coming from this machine and then cleared. A test can also
        // call this just to throw away what its preparation sent.
        std::vector<std::unique_ptr<net_message>> out;
        for (const auto& f : me.frames) out.push_back(rebuild(f, netsessionhere));
        me.frames.clear();
        return out;
    }
};

// Gives null when the message is of another class, so checking the pointer also checks the type.
// The message still belongs to the vector, and the pointer must not be used once that is gone.
template <class T>
const T* as(const std::unique_ptr<net_message>& m) {
    return dynamic_cast<const T*>(m.get());
}

TEST(GameNetSession, ALocalGridSendsItsCellsAndStates) {
    netsessiontable t;
    ASSERT_EQ(t.mine.setcell(3, 5, 6), 0);
    auto one = t.sent();
    ASSERT_EQ(one.size(), 1u);
    auto* cells = as<net_message_game_gridspacechanged>(one[0]);
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->grid, t.mine.guid);
    ASSERT_EQ(cells->spaces.size(), 1u);
    EXPECT_EQ(cells->spaces[0].column, 3);
    EXPECT_EQ(cells->spaces[0].row, 5);
    EXPECT_EQ(cells->spaces[0].kind, 6);

    // A placed piece: one record for every ball, each where it landed, in one message.
    game_piece piece;
    piece.create(3, 3, false);
    piece.getcell(1, 0)->kind = 1;
    piece.getcell(1, 1)->kind = 2;
    piece.getcell(1, 1)->owner = &t.myplayer;
    // An x of 1000 moves the piece one column to the right, so the balls in its column 1 land in
    // column 2 of the grid.
    piece.x = 1000;
    piece.y = 0;
    piece.place(&t.mine);
    auto placed = t.sent();
    ASSERT_EQ(placed.size(), 1u);
    cells = as<net_message_game_gridspacechanged>(placed[0]);
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->spaces.size(), 2u);
    EXPECT_EQ(cells->spaces[0].column, 2);
    EXPECT_EQ(cells->spaces[0].yoffset, -1);
    // Only the second ball was given an owner. It travels as the player's GUID, while the ball
    // without one has a zero GUID.
    EXPECT_EQ(cells->spaces[1].owner, t.myplayer.guid);
    EXPECT_TRUE(cells->spaces[0].owner.is_zero());
    // A piece without balls is announced all the same.
    game_piece empty;
    empty.create(3, 3, false);
    empty.place(&t.mine);
    auto none = t.sent();
    ASSERT_EQ(none.size(), 1u);
    ASSERT_TRUE(as<net_message_game_gridspacechanged>(none[0]));
    EXPECT_EQ(as<net_message_game_gridspacechanged>(none[0])->grid, t.mine.guid);
    EXPECT_TRUE(as<net_message_game_gridspacechanged>(none[0])->spaces.empty());

    // Only the end and the wait are told; the wait comes with the whole board first.
    t.mine.setstate(game_gridstate_intro);
    t.mine.setstate(game_gridstate_playing);
    EXPECT_TRUE(t.sent().empty());
    t.mine.setstate(game_gridstate_waiting);
    auto waiting = t.sent();
    ASSERT_EQ(waiting.size(), 2u);
    auto* board = as<net_message_game_gridspacechanged>(waiting[0]);
    ASSERT_TRUE(board);
    // The grid has 5 columns and 6 rows, which makes 30 records, empty cells included. They run
    // row by row, so record 29 = 5 * 5 + 4 is column 4 of row 5.
    ASSERT_EQ(board->spaces.size(), 30u);
    EXPECT_EQ(board->spaces[29].column, 4);
    EXPECT_EQ(board->spaces[29].row, 5);
    EXPECT_EQ(board->spaces[29].kind, t.mine.getcell(4, 5)->kind);
    // Without this the comparison above would also hold for two empty cells and prove little.
    EXPECT_NE(board->spaces[29].kind, 0); // the first rows are filled
    auto* state = as<net_message_game_gridstatechanged>(waiting[1]);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->grid, t.mine.guid);
    EXPECT_EQ(state->state, game_gridstate_waiting);
    t.mine.gameover(false);
    auto over = t.sent();
    ASSERT_EQ(over.size(), 1u);
    ASSERT_TRUE(as<net_message_game_gridstatechanged>(over[0]));
    EXPECT_EQ(as<net_message_game_gridstatechanged>(over[0])->state, game_gridstate_finished);
}

TEST(GameNetSession, ALocalPlayerSendsItsScorePurchasesAndNextPiece) {
    netsessiontable t;
    // Gives the player enough to pay for the bomb below. The message carries the new total and not
    // the amount added.
    t.myplayer.addscore(100000, true);
    auto score = t.sent();
    ASSERT_EQ(score.size(), 1u);
    ASSERT_TRUE(as<net_message_game_scorechanged>(score[0]));
    EXPECT_EQ(as<net_message_game_scorechanged>(score[0])->player, t.myplayer.guid);
    EXPECT_EQ(as<net_message_game_scorechanged>(score[0])->score, t.myplayer.result.score);

    // Paid first, then told, for the other machine's grid.
    auto bomb = game_powerupfactory(game_ballkind_bomb);
    const int price = t.mine.getprice(game_ballkind_bomb, false);
    ASSERT_LE(price, t.myplayer.result.score);
    t.myplayer.usepowerup(*bomb, t.theirs.guid, game_embedmode_top, 4, 30);
    auto bought = t.sent();
    // Paying changes the score, which is a message of its own ahead of the purchase. A bomb that
    // costs nothing leaves the purchase alone, and in both cases it is the last message.
    ASSERT_EQ(bought.size(), price != 0 ? 2u : 1u);
    auto* used = as<net_message_game_powerupused>(bought.back());
    ASSERT_TRUE(used);
    EXPECT_EQ(used->player, t.myplayer.guid);
    EXPECT_EQ(used->kind, game_ballkind_bomb);
    EXPECT_EQ(used->target, t.theirs.guid);
    EXPECT_EQ(used->placement, game_embedmode_top);
    EXPECT_EQ(used->column, 4);
    EXPECT_EQ(used->timer, 30);
    EXPECT_EQ(t.theirs.getcell(4, 0)->kind, game_ballkind_bomb); // shown on the copy here

    // Every new piece: the next one, which 0.
    t.mine.state = game_gridstate_playing;
    t.mine.clear();
    t.mine.create(5, 6, false);
    t.myplayer.update(false, 16);
    auto piece = t.sent();
    ASSERT_EQ(piece.size(), 1u);
    auto* next = as<net_message_game_piecechanged>(piece[0]);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->player, t.myplayer.guid);
    EXPECT_EQ(next->which, 0);
    EXPECT_EQ(next->width, t.myplayer.nextpiece.getcolumns());
    // Only the cells with a ball become entries; the width and height carry the rest of the shape.
    EXPECT_EQ(static_cast<int>(next->entries.size()), t.myplayer.nextpiece.countballs());
}

// Told again after the host went: a grid's end or wait as it was first told, and every local
// player's score; copies of other machines' grids and players stay quiet.
TEST(GameNetSession, AResendRepeatsTheLocalEndsWaitsAndScores) {
    struct Case {
        const char* what;
        int state;
        std::vector<const char*> expected; // class names in order
    } cases[] = {
        {"playing", game_gridstate_playing, {"net_message_game_scorechanged"}},
        {"waiting",
         game_gridstate_waiting,
         {"net_message_game_gridspacechanged", "net_message_game_gridstatechanged", "net_message_game_scorechanged"}},
        {"finished", game_gridstate_finished, {"net_message_game_gridstatechanged", "net_message_game_scorechanged"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        netsessiontable t;
        t.myplayer.addscore(250, true);
        // The copy gets a score and an end too. The expected lists have no room for them, so
        // repeating either would fail the count.
        t.theirplayer.addscore(10, true);
        t.theirs.gameover(false);
        if (k.state == game_gridstate_finished)
            t.mine.gameover(false);
        else
            t.mine.setstate(k.state);
        // Drops what the preparation sent, leaving only the repeated messages for the check.
        t.sent();
        t.me.resend();
        auto again = t.sent();
        ASSERT_EQ(again.size(), k.expected.size());
        for (size_t i = 0; i < again.size(); ++i) EXPECT_STREQ(again[i]->getclassname().c_str(), k.expected[i]);
        // The state comes just before the score: index 1 of 3 when waiting, 0 of 2 when finished.
        // While playing there is only the score, the cast gives null and the block is skipped.
        if (auto* state = as<net_message_game_gridstatechanged>(again[again.size() > 1 ? again.size() - 2 : 0])) {
            EXPECT_EQ(state->grid, t.mine.guid);
            EXPECT_EQ(state->state, k.state);
        }
        auto* score = as<net_message_game_scorechanged>(again.back());
        ASSERT_TRUE(score);
        EXPECT_EQ(score->player, t.myplayer.guid);
        EXPECT_EQ(score->score, t.myplayer.result.score);
    }
}

TEST(GameNetSession, CopiesAndGamesOffTheNetworkSendNothing) {
    netsessiontable t;
    t.theirs.setcell(0, 0, 3);
    t.theirs.setstate(game_gridstate_waiting);
    t.theirs.gameover(false);
    t.theirplayer.addscore(10, true);
    // Asks the session directly, so the silence does not depend on the player or grid holding back
    // first.
    t.me.sendpiece(t.theirplayer, t.theirplayer.nextpiece, 0);
    t.me.sendscore(t.theirplayer);
    EXPECT_TRUE(t.sent().empty());

    // From here on it is the local grid and player that act, in a game that is not a network game.
    // The same steps send messages in the tests above.
    t.me.type = game_gametype_practice;
    t.mine.setcell(0, 0, 3);
    t.mine.setstate(game_gridstate_waiting);
    t.myplayer.addscore(10, true);
    t.me.sendcells(t.mine, {});
    t.me.resend();
    EXPECT_TRUE(t.sent().empty());
}

TEST(GameNetSession, AnotherMachinesPlayerIsPaidOnItsOwnMachineOnly) {
    netsessiontable t;
    const int theirs = t.theirplayer.result.score;
    // The full amount is returned so that it can be shown, although the copy's score stays as it
    // was. Its own machine counts it and sends the total.
    EXPECT_EQ(t.me.addscore(&t.theirplayer, 250), 250); // the amount shown
    EXPECT_EQ(t.theirplayer.result.score, theirs);
    const int mine = t.myplayer.result.score;
    EXPECT_EQ(t.me.addscore(&t.myplayer, 250), 250);
    EXPECT_EQ(t.myplayer.result.score, mine + 250);
    // One message for two payments: only the local player's score was told.
    EXPECT_EQ(t.sent().size(), 1u);
    // A ball without an owner pays nobody, and the amount to show is 0.
    EXPECT_EQ(t.me.addscore(nullptr, 250), 0);
}

TEST(GameNetSession, WithoutANetworkManagerTheSendFails) {
    game_netsession bare;
    // Makes transmit callable from the test by bringing it into the public part of a derived
    // class. Like bare, this session was never given a network manager.
    struct probe : game_netsession {
        using game_netsession::transmit;
    } session;
    net_message_game_scorechanged m;
    EXPECT_EQ(bare.getnetwork(), nullptr);
    EXPECT_EQ(session.transmit(m), -3);
}

} // namespace
