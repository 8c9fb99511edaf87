// The grid window: a game played in it from the intro to its end, its place kept to the grid,
// the frame step by state, powerups dropped on it, and the names shown only when several play.
#include <functional>
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_gridsession.h"
#include "game/game_gridstate.h"
#include "game/game_powerupdrag.h"
#include "gui/gui_draganddropdata.h"
#include "windows_fixture.h"

namespace {

using namespace windows_test;

class GridWindow : public WindowsTest {};

// A window to drag powerups from, for the player it names.
class dragsource : public gui_window, public game_powerupdragsource {
public:
    game_player* player = nullptr;
    game_player* getdragplayer() const override { return player; }
};

// The game as a session sees it: on a network or not.
class netsession : public game_gridsession {
public:
    bool network = false;
    bool networkactive() override { return network; }
};

TEST_F(GridWindow, AGameRunsInItsWindowFromTheIntroToItsEnd) {
    game_team& t = team();
    game_grid& g = addshowngrid(t, 1, 4, 5);
    g.rules.colours = 7;
    ASSERT_EQ(apply(t), 0);
    window(0).setrect(uti_rect(40, 20, 200, 220));
    window(0).layout();
    EXPECT_EQ(g.state, game_gridstate_intro);
    std::vector<int> states{g.state};
    for (int i = 0; i < 20000 && hooks.events.empty(); ++i) {
        frame();
        if (g.state != states.back()) states.push_back(g.state);
    }
    EXPECT_EQ(states, (std::vector<int>{game_gridstate_intro, game_gridstate_playing, game_gridstate_finished}));
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"summary"}));
    EXPECT_GE(g.piecesplaced, 2); // pieces fell, landed and filled the grid
    EXPECT_TRUE(window(0).iscaptured());
}

TEST_F(GridWindow, AWindowLargerThanItsGridShrinksToItAndStaysCentred) {
    game_team& t = team();
    game_grid& g = addshowngrid(t, 1, 6, 8);
    ASSERT_EQ(apply(t), 0);
    const int pw = g.pixelwidth(), ph = g.pixelheight();
    ASSERT_GT(pw, 0);
    const struct {
        uti_rect given, laidout;
    } cases[] = {
        {uti_rect(10, 10, 10 + pw + 40, 10 + ph), uti_rect(30, 10, 30 + pw, 10 + ph)},            // wider
        {uti_rect(10, 10, 10 + pw, 10 + ph + 21), uti_rect(10, 20, 10 + pw, 20 + ph)},            // taller
        {uti_rect(10, 10, 10 + pw - 8, 10 + ph - 8), uti_rect(10, 10, 10 + pw - 8, 10 + ph - 8)}, // smaller
    };
    for (const auto& c : cases) {
        window(0).setrect(c.given);
        window(0).layout();
        const uti_rect r = window(0).getrect();
        EXPECT_EQ(r.left, c.laidout.left);
        EXPECT_EQ(r.top, c.laidout.top);
        EXPECT_EQ(r.right, c.laidout.right);
        EXPECT_EQ(r.bottom, c.laidout.bottom);
    }
}

TEST_F(GridWindow, APausedGridStepsOnlyInANetworkGameAndFinishedStatesRestWithoutASequence) {
    game_team& t = team();
    game_grid& g = addshowngrid(t);
    ASSERT_EQ(apply(t), 0);
    window(0).setrect(uti_rect(40, 20, 200, 220));
    netsession session;
    g.setsession(&session);
    const struct {
        int state;
        bool network, steps;
    } cases[] = {
        {game_gridstate_paused, false, false},
        {game_gridstate_paused, true, true},
        {game_gridstate_playing, false, true},
        {game_gridstate_netsetup, false, false},
        {2, false, false},
        {3, true, false},
    };
    for (const auto& c : cases) {
        g.state = c.state;
        session.network = c.network;
        const int before = g.clock;
        window(0).postdraw();
        EXPECT_EQ(g.clock != before, c.steps) << c.state << " " << c.network;
    }
    g.setsession(nullptr);
}

TEST_F(GridWindow, ADroppedPowerupIsBoughtForTheColumnUnderTheDropAndARemoteOneIsRefused) {
    game_team& t = team();
    game_grid& g = addshowngrid(t, 1, 6, 8);
    ASSERT_EQ(apply(t), 0);
    window(0).setrect(uti_rect(40, 20, 200, 220));
    window(0).layout();
    frame();
    g.state = game_gridstate_playing;
    game_player& p = player(g);
    dragsource source;
    source.player = &p;
    const uti_rect& r = g.getrect();
    const int cell = g.cellwidth;
    ASSERT_GT(cell, 0);
    // The drag picture is 16 wide: the column is the one under drop x + 8.
    const struct {
        int x, column;
    } cases[] = {{r.left + 2 * cell - 8, 1}, {r.left + 5 * cell + 1, 5}, {r.left - 50, 0}, {r.right + 50, 0}};
    for (const auto& c : cases) {
        for (int col = 0; col < g.getcolumns(); ++col) g.getcell(col, 0)->kind = 0;
        p.result.score = 10000;
        gui_draganddropdata data;
        data.source = &source;
        data.payload[game_powerupdragsource::kindword] = game_ballkind_bomb;
        data.picture.setsprite(t.getballimages()->getimage(game_ballkind_bomb));
        ASSERT_EQ(data.picture.getwidth(), 16);
        data.dropx = c.x;
        data.dropy = r.top + 10;
        window(0).ondrop(&data);
        EXPECT_EQ(g.getcell(c.column, 0)->kind, game_ballkind_bomb) << c.x;
        EXPECT_LT(p.result.score, 10000) << c.x;
    }
    // Another machine's player cannot buy with its shop here.
    for (int col = 0; col < g.getcolumns(); ++col) g.getcell(col, 0)->kind = 0;
    p.remote = 1;
    p.result.score = 10000;
    gui_draganddropdata data;
    data.source = &source;
    data.payload[game_powerupdragsource::kindword] = game_ballkind_bomb;
    data.dropx = r.left + 1;
    window(0).ondrop(&data);
    EXPECT_EQ(p.result.score, 10000);
    for (int col = 0; col < g.getcolumns(); ++col) EXPECT_EQ(g.getcell(col, 0)->kind, 0);
    ASSERT_FALSE(g.messagelines.empty());
    EXPECT_STREQ(g.messagelines.back()->text.c_str(), game_gridwindow::refusal);
}

TEST_F(GridWindow, NamesShowOnlyWhenMoreThanOnePlayerPlays) {
    // One grid of one player, one grid of two, two teams of one grid each.
    const std::vector<std::vector<int>> shapes{{1}, {2}, {1, 1}};
    for (const auto& shape : shapes) {
        gridwindows.clear();
        list.clear();
        shopwindows.clear();
        std::vector<game_grid*> grids;
        for (size_t i = 0; i < shape.size(); ++i)
            grids.push_back(&addshowngrid(team("Team " + std::to_string(i)), shape[i]));
        for (size_t i = 0; i < shape.size(); ++i) {
            ASSERT_EQ(apply(*list.getteam(int(i))), 0);
            window(int(i)).setrect(uti_rect(20 + 150 * int(i), 20, 160 + 150 * int(i), 200));
        }
        frame();
        const bool several = list.countplayers() > 1;
        for (size_t i = 0; i < grids.size(); ++i) {
            game_gridwindow& w = window(int(i));
            EXPECT_EQ(w.gettitle().getparent() == &w, several) << shape.size();
            // A grid of several players is named after its team, else after its player.
            EXPECT_STREQ(w.gettitle().gettext().c_str(), shape[i] > 1 ? ("Team " + std::to_string(i)).c_str() : "P0");
            for (int p = 0; p < shape[i]; ++p) {
                game_nextpiecewindow& n = nextwindow(*grids[i], p);
                EXPECT_EQ(n.getnamelabel().getparent() == &n, several);
                EXPECT_STREQ(n.getnamelabel().gettext().c_str(), ("P" + std::to_string(p)).c_str());
            }
        }
    }
}

} // namespace
