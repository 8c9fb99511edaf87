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
#include "tools/lib/style_writer.h"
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

    // The window framed as a skin's main window is: a border of 5 pixels of one colour each
    // side of a body of another.
    static constexpr uint32_t framecolour = rgb(248, 232, 208);
    static void frame5(game_gridwindow& w) {
        mtools::StyleWriter style(mtools::StyleVersion::v1_1);
        auto piece = [&](int i, int width, int height, uint32_t colour, int mode) {
            mtools::SpriteWriter s;
            s.add(mtools::SpriteFrame(width, height, colour));
            EXPECT_TRUE(style.set_piece(i, "piece" + std::to_string(i) + ".s16", s, mode));
        };
        piece(GUI_PIECE_BODY, 4, 4, rgb(24, 32, 64), GUI_IMAGE_STRETCH);
        for (int corner : {GUI_PIECE_TOPLEFT, GUI_PIECE_BOTTOMLEFT, GUI_PIECE_TOPRIGHT, GUI_PIECE_BOTTOMRIGHT})
            piece(corner, 5, 5, framecolour, GUI_IMAGE_PLAIN);
        piece(GUI_PIECE_TOP, 4, 5, framecolour, GUI_IMAGE_TILE);
        piece(GUI_PIECE_BOTTOM, 4, 5, framecolour, GUI_IMAGE_TILE);
        piece(GUI_PIECE_LEFT, 5, 4, framecolour, GUI_IMAGE_TILE);
        piece(GUI_PIECE_RIGHT, 5, 4, framecolour, GUI_IMAGE_TILE);
        ASSERT_TRUE(style.pack().save("framed.win"));
        fio_file pack("framed.win");
        ASSERT_EQ(w.loadstyle(&pack), 0);
    }

    // The grid's window there, its powerup and next-piece windows left of it.
    void placebeside(game_grid& g, const uti_rect& r) {
        window(0).setrect(r);
        shopwindow(0).setrect(uti_rect(0, 0, 90, 100));
        nextwindow(g).setrect(uti_rect(0, 110, 90, 200));
    }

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

// Whatever repaints the game while a piece is still coming in from above the grid (the desktop
// after a pause, a chat line or the focus given back), nothing of that piece stays over the
// window's frame and the desktop above it once it has come down: they look as they did before
// any piece fell.
TEST_F(GridWindow, APieceComingInFromAboveLeavesNothingAboveTheGridWhenTheGameIsRepainted) {
    const struct {
        const char* what;
        std::function<void()> interrupt;
    } cases[] = {
        {"paused and resumed",
         [this] {
             list.pause(true);
             frame(3);
             list.pause(false);
         }},
        {"desktop repainted", [this] { gui->getdesktop()->setdirty(gui_repaintframes); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gridwindows.clear();
        list.clear();
        shopwindows.clear();
        gui->getdesktop()->setrect(uti_rect(0, 0, screenw - 1, screenh - 1)); // its children draw inside it
        game_team& t = team();
        game_grid& g = addshowngrid(t);
        ASSERT_EQ(apply(t), 0);
        ASSERT_NO_FATAL_FAILURE(frame5(window(0)));
        placebeside(g, uti_rect(190, 80, 310, 230));
        frame(5);
        ASSERT_EQ(g.state, game_gridstate_intro);
        const uti_rect& r = g.getrect();
        const uti_rect above(r.left - 12, r.top - 60, r.right + 12, r.top);
        ASSERT_GE(above.top, 0);
        const std::vector<uint32_t> before = snapshot(above);
        game_piece& piece = player(g).getcurrentpiece();
        int frames = 0;
        auto comingin = [&] { return player(g).state == 1 && piece.countballs() > 0 && piece.y < -400; };
        while (frames++ < 400 && !comingin()) frame();
        ASSERT_TRUE(comingin());
        c.interrupt();
        while (frames++ < 800 && !(player(g).state == 1 && piece.y > 1000)) frame();
        ASSERT_GT(piece.y, 1000) << "the piece came down";
        EXPECT_EQ(snapshot(above), before);
    }
}

// Another program took the display and gave it back: the display and the pictures are restored
// and everything is painted anew, as the application does. The window's copy of what lies
// behind the grid went with the display too; it is taken again, so that a falling piece is
// still put back from what is behind it and leaves no trail.
TEST_F(GridWindow, AfterTheDisplayIsLostAFallingPieceStillLeavesNoTrail) {
    gui->getdesktop()->setrect(uti_rect(0, 0, screenw - 1, screenh - 1)); // its children draw inside it
    game_team& t = team();
    game_grid& g = addshowngrid(t);
    ASSERT_EQ(apply(t), 0);
    ASSERT_NO_FATAL_FAILURE(frame5(window(0))); // a body of its own, painted anew
    placebeside(g, uti_rect(190, 20, 310, 230));
    frame(5);
    ASSERT_EQ(g.state, game_gridstate_intro);
    const uti_rect r = g.getrect();
    const std::vector<uint32_t> empty = snapshot(r); // nothing on the board yet
    game_piece& piece = player(g).getcurrentpiece();
    int frames = 0;
    while (frames++ < 400 && !(player(g).state == 1 && piece.countballs() > 0 && piece.y >= 0)) frame();
    ASSERT_GE(piece.y, 0) << "a piece falling";
    plat::video().lose_surfaces();
    ASSERT_TRUE(window(0).backgroundlost());
    ASSERT_EQ(display->restore(), 1);
    spr->restoreall(0);
    gui->getdesktop()->setdirty(gui_repaintframes);
    const int from = piece.y;
    while (frames++ < 800 && player(g).state == 1 && piece.y < from + 3000) frame();
    ASSERT_GE(piece.y, from + 3000) << "the piece came down three rows";
    EXPECT_FALSE(window(0).backgroundlost());
    // Where the piece has been, the board is as empty as it was.
    const int cell = r.bottom > r.top ? (r.bottom - r.top) / g.getrows() : 1;
    const uti_rect passed(r.left, r.top, r.right, r.top + (piece.y / 1000) * cell);
    ASSERT_GT(passed.bottom, passed.top);
    EXPECT_EQ(snapshot(passed),
              std::vector<uint32_t>(empty.begin(), empty.begin() + (passed.bottom - passed.top) * (r.right - r.left)));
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
