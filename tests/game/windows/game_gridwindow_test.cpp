// The grid window: a game played in it from the intro to its end, its place kept to the grid,
// the frame step by state, powerups dropped on it, and the names shown only when several play.
#include <functional>
#include "engine/d3d/d3d_manager.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_gridsession.h"
#include "game/game_gridstate.h"
#include "game/game_powerupdrag.h"
#include "gui/gui_draganddropdata.h"
#include "platform/video/device3d.h"
#include "windows_fixture.h"

namespace {

using namespace windows_test;

class GridWindow : public WindowsTest {
protected:
    void TearDown() override {
        // The team's pictures belong to the sprite manager in use: they go first.
        gridwindows.clear();
        list.clear();
        shopwindows.clear();
        sprites3d.reset();
        d3d.reset();
        WindowsTest::TearDown();
    }
    // From now on skins load their ball pictures as sprites of the display's 3D device.
    void use3d() {
        d3d = std::make_unique<d3d_manager>();
        ASSERT_EQ(d3d->init(display.get(), plat::device3d_hal_guid), 0);
        ASSERT_TRUE(d3d->isinitialised());
        sprites3d = std::make_unique<spr_manager>(display.get(), d3d.get(), "system.fnt", 0);
        game_getengine().spr = sprites3d.get();
        game_getengine().d3d = d3d.get();
    }

    // A game played on under the in-game menu, the grid window repainted now and then: the first
    // frame after which some of the menu's picture is gone, or -1.
    int framecoveringmenu() {
        list.sethooks(&withmenu);
        gui->getdesktop()->setrect(uti_rect(0, 0, screenw - 1, screenh - 1)); // its children draw inside it
        game_team& t = team();
        addshowngrid(t);
        EXPECT_EQ(apply(t), 0);
        int covered = -1;
        list.createwindows();
        window(0).setrect(uti_rect(40, 20, 200, 220));
        frame(5);
        gui_window* menu = list.getmenuwindow();
        const uti_rect over(60, 60, 181, 201);
        if (menu) {
            menu->setrect(uti_rect(over.left, over.top, over.right - 1, over.bottom - 1));
            gui->getdesktop()->addchild(menu);
            menu->setdirty(gui_repaintframes);
            gui_module::get()->setmodal(menu);
            frame(gui_repaintframes + 1);
            const int area = (over.right - over.left) * (over.bottom - over.top);
            for (int i = 0; i < 120 && covered < 0; ++i) {
                if (i % 10 == 0) window(0).markdirty();
                frame();
                if (count(over, menuwindow::colour) != area) covered = i;
            }
            gui_module::get()->setmodal(nullptr);
            gui->getdesktop()->removechild(menu);
        } else {
            ADD_FAILURE() << "no in-game menu";
        }
        list.destroywindows();
        list.sethooks(&hooks);
        return covered;
    }

    // An in-game menu of one colour, painted whenever the window system paints it, its right and
    // bottom edges included as every window paints them.
    class menuwindow : public gui_window {
    public:
        static constexpr uint32_t colour = rgb(255, 0, 255);
        int wm_paint(int x, int y) override {
            const uti_rect& r = getrect();
            if (vga_manager* vga = getdisplay())
                vga->getbackbuffer()->solidrect(r.left + x, r.top + y, r.right + x, r.bottom + y, colour, nullptr);
            return 0;
        }
    };
    // The application's hooks with that menu.
    class menuhooks : public rechooks {
    public:
        game_gamewindows makewindows() override {
            game_gamewindows w;
            w.menu = std::make_unique<menuwindow>();
            return w;
        }
    };

    menuhooks withmenu;
    std::unique_ptr<d3d_manager> d3d;
    std::unique_ptr<spr_manager> sprites3d;
};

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
        g.savedstate = game_gridstate_playing; // what a paused grid goes on with in a network game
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
    // A kind that has no effect is not bought, and the dragging player is told.
    p.remote = 0;
    data.payload[game_powerupdragsource::kindword] = game_ballkind_slower;
    window(0).ondrop(&data);
    EXPECT_EQ(p.result.score, 10000);
    for (int col = 0; col < g.getcolumns(); ++col) EXPECT_EQ(g.getcell(col, 0)->kind, 0);
    EXPECT_STREQ(g.messagelines.back()->text.c_str(), "Slower has no effect here.");
}

// A network game goes on under the in-game menu: neither the falling balls, drawn in 2D or by
// the 3D device (which by itself keeps only to its viewport), nor the grid window's repainting
// may cover the menu.
TEST_F(GridWindow, NothingOfTheGridDrawsOverTheInGameMenu) {
    for (const bool threed : {false, true}) {
        SCOPED_TRACE(threed ? "3D" : "2D");
        gridwindows.clear();
        list.clear();
        shopwindows.clear();
        if (threed) {
            ASSERT_NO_FATAL_FAILURE(use3d());
        }
        EXPECT_EQ(framecoveringmenu(), -1);
    }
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

// A name longer than its next-piece window ends in "..." inside it; one that fits is whole.
TEST_F(GridWindow, ANextPieceWindowShortensALongNameWithAnEllipsis) {
    game_grid& grid = addshowngrid(team(), 2);
    ASSERT_EQ(apply(*list.getteam(0)), 0);
    game_nextpiecewindow& n = nextwindow(grid, 0);
    spr_font* font = n.getnamelabel().getfont();
    ASSERT_NE(font, nullptr);
    const std::string longname = "Maximilian Thornbury-Whitcombe";
    ASSERT_GT(font->gettextwidth(longname.c_str()), n.getwidth()) << "a name wider than the window";
    auto* player = static_cast<game_player*>(grid.players[0].get());
    player->name = longname.c_str();
    n.setplayer(player);
    const std::string shown = n.getnamelabel().gettext().c_str();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(longname.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
    EXPECT_LE(font->gettextwidth(shown.c_str()), n.getwidth());
    EXPECT_LE(n.getnamelabel().getrect().right, n.getwidth());
    player->name = "Ada";
    n.setplayer(player);
    EXPECT_STREQ(n.getnamelabel().gettext().c_str(), "Ada");
}

} // namespace
