// A network game at the longest frames and the fastest rules: every ball of every piece reaches
// the grid, and the copies on the other computer hold it where the original does.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include "game/game_rulelimits.h"
#include "game/game_rules.h"
#include "game/net/net_fixture.h"
#include "game/net_message_game_gridspacechanged.h"
#include "platform/core/rtrandom.h"

namespace {

using namespace net_test;

constexpr int framecap = 100; // the grid window's longest frame, ms

TEST(NetworkFall, PiecesAtTheTopSpeedsLandWholeAndAlikeOnBothComputers) {
    game_rules top;
    const game_rulelimit* fall = game_rulelimitof(top, &top.fallspeeds[0]);
    const game_rulelimit* drop = game_rulelimitof(top, &top.fastdropspeed);
    ASSERT_TRUE(fall && drop);

    plat::rt_srand(11);
    netgame g(2);
    g.framems = framecap;
    const layout l{6, 10, 4, 0, 90, 0};
    g.addgrid(0, 1, l);
    g.addgrid(1, 1, l);
    for (auto& c : g.computers) {
        for (auto& grid : c->tables) {
            std::fill(std::begin(grid->rules.fallspeeds), std::end(grid->rules.fallspeeds), fall->maximum);
            grid->rules.fastdropspeed = drop->maximum;
        }
        c->capture = true;
    }
    g.start();
    // Every frame the fixture holds each copy against its original.
    ASSERT_EQ(g.playtotheend(2000), "");

    // Each ball a player placed went out as one record owned by that player.
    for (const auto& pad : g.pads) {
        int sent = 0;
        for (const auto& f : g.at(pad.owner).frames) {
            std::unique_ptr<net_message> m = rebuild(f);
            if (auto* cells = dynamic_cast<const net_message_game_gridspacechanged*>(m.get()))
                for (const auto& s : cells->spaces) sent += s.owner == pad.player->guid;
        }
        EXPECT_GT(pad.player->result.piecesdropped, 5);
        EXPECT_EQ(sent, pad.player->result.ballsplaced) << pad.player->name.c_str();
    }
}

} // namespace
