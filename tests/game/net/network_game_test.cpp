// Computers of one network game over the in-process hub, each with its grids and players and
// copies of the others', played frame by frame with every player at a joystick the computer
// moves: the copies follow their originals through every frame, a purchase acts on the target's
// own machine and shows on the others, and neither a peer sending damaged or forged messages
// nor one that dies stops the game.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "engine/net/log_capture.h"
#include "game/game_ballkind.h"
#include "game/game_netmessageid.h"
#include "game/game_powerupfactory.h"
#include "game/net/net_fixture.h"
#include "game/net_message_game_gridspacechanged.h"
#include "game/net_message_game_gridstatechanged.h"
#include "game/net_message_game_piecechanged.h"
#include "game/net_message_game_scorechanged.h"
#include "platform/core/rtrandom.h"
#include "platform/net/hub_transport.h"

namespace {

using namespace net_test;
namespace pn = plat::net;

constexpr long long tenminutes = 10 * 60 * 1000 / 16;

// Two computers, two grids each; computer 0's first grid has two players.
struct fourgrids {
    netgame game{2};
    fourgrids() {
        plat::rt_srand(7);
        game.addgrid(0, 2, {8, 12, 4, 20, 90});
        game.addgrid(0, 1);
        game.addgrid(1, 1);
        game.addgrid(1, 1, {6, 10, 3, 30, 60});
        game.start();
    }
};

TEST(NetworkGame, CopiesFollowEveryFrameOfAFourGridGame) {
    fourgrids f;
    netgame& g = f.game;
    // The last grid to wait starts every intro at once, on both computers.
    ASSERT_EQ(g.frame(), "");
    for (auto& c : g.computers)
        for (auto& grid : c->tables) EXPECT_EQ(grid->state, game_gridstate_intro);

    ASSERT_EQ(g.playtotheend(tenminutes), "");
    for (auto& c : g.computers) {
        EXPECT_EQ(c->gameendchecks, 4);
        EXPECT_EQ(c->dropped, 0);
        for (auto id : {game_netmessageid_gridspacechanged, game_netmessageid_scorechanged,
                        game_netmessageid_gridstatechanged, game_netmessageid_piecechanged})
            EXPECT_GT(c->sentbyid[id], 0) << id;
    }
    // Balls exploded, and the copies exploded them as well.
    int explosions = 0, copied = 0;
    for (auto& c : g.computers) {
        for (auto& grid : c->tables) {
            if (grid->remote)
                copied += c->viewof(*grid).explosions;
            else
                explosions += c->viewof(*grid).explosions;
        }
    }
    EXPECT_GT(explosions, 0);
    EXPECT_EQ(copied, explosions);
    int pieces = 0;
    for (const auto& p : g.pads) pieces += p.player->result.piecesdropped;
    EXPECT_GT(pieces, 40);
}

TEST(NetworkGame, APowerupBoughtForAnotherComputersGridActsThereAndShowsHere) {
    netgame g(2);
    game_grid& mine = g.addgrid(0, 1, {6, 10, 4, 30, 0});
    game_grid& target = g.addgrid(1, 1, {6, 10, 4, 30, 0});
    g.start();
    g.stillpads = true;
    ASSERT_EQ(g.rununtil([&] { return g.playing(); }, 1000), "");
    // Every player stops, so that only the bomb changes the board; the copies keep the pieces
    // they were last told of.
    for (const auto& p : g.pads) p.player->setstate(game_playerstate_finished);
    g.checking = false;
    // A few frames of play, so that every copy has looked over the board it was sent: a bomb
    // arriving on a grid whose settle pass is due goes off where it appears.
    ASSERT_EQ(g.play(5), "");
    ASSERT_TRUE(mine.isstill(true) && target.isstill(true));

    computer& buyers = g.at(0);
    computer& targets = g.at(1);
    game_player& buyer = *g.pads[0].player;
    buyer.addscore(5000, true);
    const int price = mine.getprice(game_ballkind_bomb, false);
    const int money = buyer.result.score - price;
    auto bomb = game_powerupfactory(game_ballkind_bomb);
    buyer.usepowerup(*bomb, target.guid, game_embedmode_top, 2, 0);
    game_grid& shown = *buyers.findgridbyguid(target.guid);
    EXPECT_EQ(shown.getcell(2, 0)->kind, game_ballkind_bomb);

    const auto settled = [&] {
        return targets.countedkind(target, game_ballkind_bomb) > 0 &&
               buyers.countedkind(shown, game_ballkind_bomb) > 0 && target.isstill(true) && shown.isstill(true) &&
               target.powerups.empty() && shown.powerups.empty();
    };
    ASSERT_EQ(g.rununtil(settled, 2000), "");
    ASSERT_EQ(g.frame(), "");
    // It fell, went off and cleared the balls around it on the target's own machine...
    EXPECT_EQ(targets.countedkind(target, game_ballkind_bomb), 1);
    EXPECT_GE(targets.viewof(target).explosions, 2);
    // ...and the buyer's computer saw the same on its copy.
    EXPECT_EQ(buyers.countedkind(shown, game_ballkind_bomb), 1);
    EXPECT_GE(buyers.viewof(shown).explosions, 2);
    // The blast's countdowns come from each machine's own generator; where the balls are does not.
    EXPECT_EQ(player_test::board(shown), player_test::board(target));
    EXPECT_NE(player_test::board(target)[7], player_test::board(target)[8]);
    // Paid once, on the buyer's machine, and known everywhere.
    EXPECT_EQ(buyer.result.score, money);
    EXPECT_EQ(targets.findplayerbyguid(buyer.guid)->result.score, money);
    EXPECT_EQ(targets.findplayerbyguid(buyer.guid)->result.benevolentused, 1);
    EXPECT_EQ(buyer.result.benevolentused, 1);
    EXPECT_EQ(targets.dropped, 0);
}

// A third machine in the session that plays no grid sends what it likes.
struct intruder {
    pn::HubTransport t;
    pn::PlayerId id = 0;
    explicit intruder(netgame& g) : t(g.hub) {
        std::vector<uint8_t> connection;
        t.enum_connections(g.application, [&](const pn::Provider& p) {
            connection = p.connection;
            return false;
        });
        t.initialize_connection(connection);
        pn::SessionDesc found;
        t.enum_sessions(g.application, 1000, false, [&](const pn::SessionDesc* s, bool timedout) {
            if (!timedout) found = *s;
            return false;
        });
        t.open(found, pn::OpenMode::join);
        t.create_player(&id, "Intruder", "", nullptr);
    }
    void send(const std::vector<uint8_t>& frame) {
        t.send(id, pn::all_players, pn::send_guaranteed, frame.data(), static_cast<uint32_t>(frame.size()));
    }
};

std::vector<uint8_t> le(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

TEST(NetworkGame, APeerSendingDamagedOrForgedMessagesDoesNotStopTheGame) {
    fourgrids f;
    netgame& g = f.game;
    intruder bad(g);
    ASSERT_NE(bad.id, 0);
    log_capture log;
    ASSERT_EQ(g.rununtil([&] { return g.playing(); }, 1000), "");
    game_grid& victim = g.at(0).grid(0);
    auto* victimplayer = static_cast<game_player*>(victim.players.front().get());

    // Damaged: cut short, counts past the bytes, a piece too large, an id nobody knows.
    std::vector<std::vector<uint8_t>> damaged = {
        le(4196),
        {0x64, 0x10, 0x00, 0x00, 1, 2, 3},
        le(4197),
    };
    std::vector<uint8_t> huge = le(4196);
    huge.resize(20, 0);
    for (uint8_t b : le(0x7fffffff)) huge.push_back(b);
    huge.resize(4 + 20 + 76, 0);
    std::vector<uint8_t> widepiece = le(4200);
    widepiece.resize(4 + 16, 0);
    for (uint32_t v : {5000u, 1u}) {
        auto b = le(v);
        widepiece.insert(widepiece.end(), b.begin(), b.end());
    }
    widepiece.push_back(0);
    for (uint8_t b : le(0)) widepiece.push_back(b);
    damaged[0].resize(4 + 10, 0); // a cells message cut inside its GUID
    damaged[2] = std::vector<uint8_t>(le(4197));
    damaged[2].resize(4 + 19, 0); // a score one byte short
    damaged.push_back(huge);
    damaged.push_back(widepiece);
    damaged.push_back(le(4321));

    // Forged: well made, but about another machine's grid and player, or naming nobody.
    net_message_game_scorechanged score;
    score.player = victimplayer->guid;
    score.score = 1000000;
    net_message_game_gridstatechanged over;
    over.grid = victim.guid;
    over.state = game_gridstate_finished;
    net_message_game_gridspacechanged cells;
    cells.grid = victim.guid;
    cells.spaces.resize(1);
    cells.spaces[0].kind = 1;
    net_message_game_piecechanged piece;
    piece.player = plat::create_guid();
    const std::vector<std::vector<uint8_t>> forged = {wireframe(score), wireframe(over), wireframe(cells),
                                                      wireframe(piece)};

    for (int round = 0; round < 20; ++round) {
        for (const auto& fr : damaged) bad.send(fr);
        for (const auto& fr : forged) bad.send(fr);
        ASSERT_EQ(g.play(5), "");
    }
    // The game goes on to its end, every copy following, and nothing the intruder sent counted.
    ASSERT_EQ(g.playtotheend(tenminutes), "");
    for (auto& c : g.computers) {
        c->drainall();
        EXPECT_EQ(c->dropped, 20 * static_cast<int>(forged.size())) << c->id;
        EXPECT_EQ(c->gameendchecks, 4);
    }
    EXPECT_NE(victimplayer->result.score, 1000000);
    EXPECT_GE(log.count("construct message ID 4196"), 2 * 20 * 2);
    EXPECT_GE(log.count("construct message ID 4321"), 2 * 20);
    EXPECT_GE(log.count("the grid is not the sender's"), 2 * 20);
    EXPECT_GE(log.count("no player has the GUID"), 2 * 20);
}

TEST(NetworkGame, AComputerThatDiesMidGameLeavesTheOthersPlaying) {
    plat::rt_srand(11);
    netgame g(3);
    for (size_t i = 0; i < 3; ++i) g.addgrid(i, 1, {6, 10, 4, 20, 60});
    g.start();
    ASSERT_EQ(g.rununtil([&] { return g.playing(); }, 1000), "");
    ASSERT_EQ(g.play(300), "");
    g.kill(2);
    ASSERT_EQ(g.playtotheend(tenminutes), "");
    for (size_t i = 0; i < 2; ++i) {
        computer& c = g.at(i);
        c.drainall();
        EXPECT_GT(c.others, 0); // the session said that the player went
        EXPECT_EQ(c.dropped, 0);
        for (auto& grid : c.tables) {
            if (!grid->remote) {
                EXPECT_EQ(grid->gameoverclock, game_grid::gameoverendmark);
            }
        }
    }
}

} // namespace
