// A network game at the longest frames and the fastest rules: every ball of every piece reaches
// the grid, and the copies on the other computer hold it where the original does.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <map>
#include "game/game_rulelimits.h"
#include "game/game_rules.h"
#include "game/net/net_fixture.h"
#include "game/net_message_game_gridspacechanged.h"
#include "platform/core/rtrandom.h"

namespace {

using namespace net_test;

constexpr int framecap = 100; // the grid window's longest frame, ms

// The balls of the player that went out in the computer's frames from first to before end, one
// record each.
int sentballs(const computer& c, size_t first, size_t end, const game_player& player) {
    int sent = 0;
    for (size_t i = first; i < end; ++i) {
        std::unique_ptr<net_message> m = rebuild(c.frames[i]);
        if (auto* cells = dynamic_cast<const net_message_game_gridspacechanged*>(m.get()))
            for (const auto& s : cells->spaces) sent += s.owner == player.guid;
    }
    return sent;
}

TEST(NetworkFall, PiecesAtTheTopSpeedsLandWholeAndAlikeOnBothComputers) {
    game_rules top;
    const game_rulelimit* fall = game_rulelimitof(top, &top.fallspeeds[0]);
    const game_rulelimit* drop = game_rulelimitof(top, &top.fastdropspeed);
    ASSERT_TRUE(fall && drop);

    // Seeds whose games end on a piece over a full column as well as seeds whose games do not.
    for (unsigned seed = 11; seed <= 18; ++seed) {
        SCOPED_TRACE(seed);
        plat::rt_srand(seed);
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
        // What each player had placed and its computer had sent before the frame its game ended:
        // the last piece may stick out over a full column, and its balls there reach no cell.
        struct mark {
            int placed = 0;
            size_t frames = 0;
        };
        std::map<const game_player*, mark> before;
        while (!g.over()) {
            ASSERT_LT(g.frames, 2000) << "the games did not end";
            for (const auto& pad : g.pads)
                if (pad.player->grid->state != game_gridstate_finished)
                    before[pad.player] = {pad.player->result.ballsplaced, g.at(pad.owner).frames.size()};
            // Every frame the fixture holds each copy against its original.
            ASSERT_EQ(g.frame(), "");
        }

        for (const auto& pad : g.pads) {
            const game_player& p = *pad.player;
            SCOPED_TRACE(p.name.c_str());
            const computer& c = g.at(pad.owner);
            const mark& m = before[&p];
            EXPECT_GE(p.result.piecesdropped, 5);
            // Each ball placed before went out as one record owned by its player; of the last
            // piece, no more than it held.
            EXPECT_EQ(sentballs(c, 0, m.frames, p), m.placed);
            EXPECT_LE(sentballs(c, m.frames, c.frames.size(), p), p.result.ballsplaced - m.placed);
        }
    }
}

} // namespace
