// A grid on the headless display, pixel by pixel: its balls and falling piece where they lie, a
// turned grid, no trace of anything that moved once frames have flipped, and the pictures of
// the start, the end and the waiting.
#include "painter_fixture.h"
#include "engine/uti/uti_random.h"
#include "game/game_explosion.h"
#include "game/game_gfxobject.h"
#include "game/game_powerupshop.h"
#include <functional>
#include "platform/core/rtrandom.h"

namespace {

using namespace draw_test;

class GridPainter : public PainterTest {
protected:
    // Pixels of the screen that differ from the background with these rectangles filled.
    int wrongpixels(const std::vector<std::pair<uti_rect, uint32_t>>& filled) {
        int wrong = 0;
        for (int y = 0; y < screenh; ++y)
            for (int x = 0; x < screenw; ++x) {
                uint32_t want = bg(x, y);
                for (const auto& [r, colour] : filled)
                    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) want = raw(colour);
                wrong += back(x, y) != want;
            }
        return wrong;
    }
};

TEST_F(GridPainter, AGridDrawsItsBallsAndAFallingPieceWhereTheyLie) {
    setup(0, 6, 8);
    grid->getcell(0, 7)->kind = 1;
    grid->getcell(5, 7)->kind = 3;
    grid->getcell(2, 6)->kind = 98;
    grid->getcell(4, 7)->kind = 2;
    grid->getcell(4, 7)->yoffset = -500; // on its way down into its slot
    auto& p = addplayer();
    p.remote = 1; // drawn, not moved
    p.state = 1;
    p.current.getcell(1, 1)->kind = 2;
    p.current.x = 2000;
    p.current.y = 1500;
    frame();
    // The falling ball has moved on by one frame of gravity: 8 thousandths.
    const int falling = -500 + 8;
    uti_rect fallen = cellat(4, 7);
    fallen.top += falling * cell / 1000;
    fallen.bottom += falling * cell / 1000;
    const uti_rect piece(gridrect.left + 90, gridrect.top + 75, gridrect.left + 120, gridrect.top + 105);
    EXPECT_EQ(wrongpixels({{cellat(0, 7), ballcolours[0]},
                           {cellat(5, 7), ballcolours[2]},
                           {cellat(2, 6), blackcolour},
                           {fallen, ballcolours[1]},
                           {piece, ballcolours[1]}}),
              0);
}

// A window paints its frame, then its body, where the grid is painted anew: a piece still coming
// in from above is drawn inside the grid only, as every frame draws it, so that nothing of it is
// left on the frame above once it has moved on (no eraser of the grid's reaches there).
TEST_F(GridPainter, APieceComingInFromAboveIsDrawnOnlyInsideTheGridWhenTheGridIsRepainted) {
    setup(0, 6, 5, 40, 64);
    constexpr uint32_t framecolour = rgb(248, 232, 208);
    const uti_rect band(gridrect.left - 8, gridrect.top - 60, gridrect.right + 8, gridrect.top);
    auto paintframe = [&] {
        display->getbackbuffer()->solidrect(band.left, band.top, band.right - 1, band.bottom - 1, framecolour, nullptr);
    };
    auto& p = addplayer();
    p.remote = 1; // moved by the test, not by the grid
    p.state = 1;
    p.current.getcell(1, 0)->kind = 2;
    p.current.getcell(1, 1)->kind = 3;
    p.current.x = 2000;
    p.current.y = -2000;
    paintframe();
    for (int y = -1900; y <= 0; y += 100) {
        p.current.y = y;
        if (y % 300 == 0) {
            paintframe();
            painter->repaint();
        }
        frame();
        ASSERT_EQ(countnot(band, framecolour), 0) << "piece at " << y;
    }
    // All of it inside now, drawn where it lies.
    EXPECT_EQ(countnot(cellat(3, 0), ballcolours[1]), 0);
    EXPECT_EQ(countnot(cellat(3, 1), ballcolours[2]), 0);
}

TEST_F(GridPainter, ATurnedGridDrawsItsCellsTurnedAboutItsCentre) {
    setup(0, 3, 3);
    grid->getcell(0, 0)->kind = 4;
    grid->getcell(1, 0)->kind = 5;
    grid->angle = 90;
    frame();
    // A quarter turn: the top row becomes the right-hand column.
    EXPECT_EQ(wrongpixels({{cellat(2, 0), ballcolours[3]}, {cellat(2, 1), ballcolours[4]}}), 0);
}

// Draws everything from scratch over the background, as a frame would, without changing what
// the next frame does (redraw counts and animation times are put back): the cells, the falling
// pieces, the living effects and the message lines. The pixels that then differ from what the
// frame drew, or -1 for a frame whose picture is not what was drawn.
int tracesafterframe(vga_manager& display, const uti_rect& clip, game_grid& grid, game_gridpainter& painter,
                     const std::vector<uint32_t>& drawn, int* firstx, int* firsty) {
    display.getbackclipper().push(clip, vga_clipper::CLIP_INTERSECT, 1);
    display.setactivesurface(display.getbackbuffer());
    const spr_erasersource& bg = painter.getbackground();
    const uti_rect whole(0, 0, bg.surface->getwidth(), bg.surface->getheight());
    display.blt(bg.surface, whole, uti_rect(bg.x, bg.y, bg.x + whole.right, bg.y + whole.bottom), 1);
    auto drawarray = [](game_ballarray& a) {
        std::vector<int> counts;
        for (int r = 0; r < a.getrows(); ++r)
            for (int c = 0; c < a.getcolumns(); ++c) {
                game_ball* b = a.getcell(c, r);
                counts.push_back(b->redrawcount);
                b->redrawcount = 1;
            }
        a.drawall(16);
        size_t i = 0;
        for (int r = 0; r < a.getrows(); ++r)
            for (int c = 0; c < a.getcolumns(); ++c) a.getcell(c, r)->redrawcount = counts[i++];
    };
    grid.layout();
    drawarray(grid);
    for (auto& p : grid.players) {
        if (p->state != 1) continue;
        p->getcurrentpiece().layoutongrid(grid);
        drawarray(p->getcurrentpiece());
    }
    game_gfxmanager& gfx = painter.getgfx();
    for (int i = 0; i < gfx.countactive(); ++i) {
        auto* o = const_cast<game_gfxobject*>(gfx.getactive(i));
        if (!o->isalive()) continue;
        auto* e = dynamic_cast<game_explosion*>(o);
        const int frame = e ? e->frame : 0;
        o->draw(16);
        if (e) e->frame = frame;
    }
    for (auto& line : grid.messagelines)
        if (line->isalive()) line->draw();
    display.getbackclipper().pop(1);
    int wrong = 0;
    size_t i = 0;
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x)
            if (drawn[i++] != display.getbackbuffer()->getsurface()->pixel(x, y) && wrong++ == 0) {
                *firstx = x;
                *firsty = y;
            }
    return wrong;
}

// Random play of two colours, so that groups explode all the time: balls fall, explode and
// throw fragments, scores rise, decoys show, message lines come and go, pieces fall and land.
// After every frame the screen is what a clean redraw of that moment gives.
TEST_F(GridPainter, AfterPiecesMoveAndFramesFlipTheErasersLeaveNoTrace) {
    for (int flags : {0, int(VGA_FULLSCREEN)}) {
        SCOPED_TRACE(flags ? "full screen" : "window");
        TearDown();
        SetUp();
        plat::rt_srand(11);
        cell = 16;
        setup(flags, 7, 12);
        session.detail = true; // fragments
        grid->rules.colours = 2;
        grid->rules.fillpercent = 25;
        grid->rules.timelimit = 100;
        grid->applyenvironment(false);
        grid->state = game_gridstate_playing;
        auto& p = addplayer();
        p.randomplay = true;
        p.fastdrop = true;
        int effects = 0, badframes = 0;
        for (int f = 0; f < 500; ++f) {
            if (f % 25 == 3) grid->addmessageline("Speed level increased!");
            if (f % 40 == 5) painter->getgfx().addfake(uti_random(7), uti_random(10), 0, 0);
            painter->frame(16);
            effects = std::max(effects, painter->getgfx().countactive());
            int x = -1, y = -1;
            const int wrong = tracesafterframe(*display, gridrect, *grid, *painter, snapshot(gridrect), &x, &y);
            if (wrong != 0 && badframes++ < 3)
                ADD_FAILURE() << "frame " << f << ": " << wrong << " pixels, first at " << x << "," << y;
            display->flip();
        }
        ASSERT_EQ(grid->state, game_gridstate_playing);
        EXPECT_EQ(badframes, 0);
        EXPECT_GT(p.score, 500); // groups did explode
        EXPECT_GT(effects, 10);
        EXPECT_GT(p.pieces, 5);
    }
}

TEST_F(GridPainter, AnExplodingBallShowsItsAnimationThenGoesWithoutATrace) {
    setup(0, 4, 4);
    auto& p = addplayer();
    p.remote = 1; // takes no pieces
    for (int c = 0; c < 4; ++c) {
        game_ball* b = grid->getcell(c, 3);
        b->kind = 2;
        b->owner = p.asowner();
    }
    grid->settleflag = 1;
    // The animation has 3 frames of 40 ms; shown at 16, 32, ... ms and held until 120 ms.
    const uint32_t a0 = raw(rgb(248, 248, 8)), a1 = raw(rgb(248, 208, 48)), a2 = raw(rgb(248, 168, 88));
    const uint32_t ball = raw(ballcolours[1]);
    const std::vector<uint32_t> want = {a0, a0, a1, a1, a1, a2, a2, ball, ball};
    std::vector<uint32_t> seen;
    const uti_rect first = cellat(0, 3);
    for (size_t f = 0; f < want.size(); ++f) {
        frame();
        seen.push_back(back(first.left + 15, first.top + 15));
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(grid->getcell(0, 3)->explodeframe, 0);
    // Then its countdown runs: three frames for the ball the group was found from.
    frame();
    frame();
    EXPECT_EQ(grid->getcell(0, 3)->kind, 2);
    frame();
    EXPECT_EQ(grid->getcell(0, 3)->kind, 0);
    EXPECT_EQ(p.score, 50);
    // Once the last ball, its explosion and its rising score are gone, so is every trace.
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_TRUE(grid->isempty());
    EXPECT_EQ(painter->getgfx().countactive(), 0);
    EXPECT_EQ(wrongpixels({}), 0);
}

// The first and last rows of the rectangle that hold the colour, or -1.
std::pair<int, int> rowsof(DrawTest& t, const uti_rect& r, uint32_t raw, std::function<uint32_t(int, int)> at) {
    int first = -1, last = -1;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (at(x, y) == raw) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    (void)t;
    return {first, last};
}

TEST_F(GridPainter, TheGameOverPictureSlidesDownIntoTheMiddleAsItFadesIn) {
    for (bool won : {false, true}) {
        SCOPED_TRACE(won ? "won" : "lost");
        TearDown();
        SetUp();
        setup(0, 6, 7);
        for (int c = 0; c < 6; ++c) grid->getcell(c, 6)->kind = 1 + c % 3;
        grid->exitflag = won;
        grid->gameover(won);
        spr_sprite* picture = won ? painter->getskin().levelcomplete : painter->getskin().gameover;
        const uint32_t colour = raw(won ? rgb(8, 200, 8) : rgb(200, 8, 8));
        auto at = [this](int x, int y) { return back(x, y); };
        // 100 x 40 centred on the 180 x 210 grid: top 101, moved down by (3000 - t) / 3000 of 210.
        const struct {
            int frames; // of 16 ms
            int top, opacity;
        } checks[] = {{100, 101 + 98, 100}, {150, 101 + 42, 100}, {188, 101, 100}};
        int done = 0;
        for (const auto& c : checks) {
            while (done < c.frames) {
                frame();
                ++done;
            }
            EXPECT_EQ(rowsof(*this, gridrect, colour, at).first, c.top) << c.frames;
            EXPECT_EQ(picture->gettransparency(), c.opacity);
        }
        // Within two seconds the balls were blown away, each with an explosion.
        EXPECT_TRUE(grid->isempty());
        // At 6000 ms the game's end is checked, once.
        while (done < 375) {
            frame();
            ++done;
        }
        EXPECT_EQ(session.gameendchecks, 1);
        EXPECT_EQ(grid->gameoverclock, game_grid::gameoverendmark);
    }
}

TEST_F(GridPainter, TheGameOverPictureFadesInOverItsFirstSecond) {
    setup(0, 6, 7);
    grid->gameover(false);
    for (int f = 1; f <= 40; ++f) {
        frame();
        EXPECT_EQ(painter->getskin().gameover->gettransparency(), 16 * f / 10) << f;
    }
}

TEST_F(GridPainter, TheIntroShowsReadyThenBeginWithTheLevelNameBelow) {
    setup(0, 6, 7);
    grid->applyenvironment(false);
    ASSERT_EQ(grid->state, game_gridstate_intro);
    grid->levelname = "Dune";
    auto at = [this](int x, int y) { return back(x, y); };
    const uint32_t ready = raw(rgb(8, 8, 200)), begin = raw(rgb(200, 200, 8));
    // The pictures (frames of 79 x 29, sprites of 80 x 30) centred on the 180 x 210 grid: rows
    // 106 to 134; the name 3 below the sprite's height.
    const struct {
        int t;
        uint32_t colour;
        int opacity;
        bool name;
    } checks[] = {{2496, ready, 49, true}, {3504, ready, 50, true}, {4496, begin, 49, true}, {5504, begin, 50, false}};
    int t = 0; // the intro is drawn at its clock, which then moves on
    for (const auto& c : checks) {
        while (t <= c.t) {
            frame();
            t += 16;
        }
        SCOPED_TRACE(c.t);
        EXPECT_EQ(rowsof(*this, gridrect, c.colour, at), std::make_pair(106, 134));
        const spr_sprite* shown = c.colour == ready ? painter->getskin().ready : painter->getskin().begin;
        EXPECT_EQ(shown->gettransparency(), c.opacity);
        // "\"Dune\"" in block glyphs: 24 pixels, centred.
        const uti_rect name(gridrect.left + 78, 139, gridrect.left + 102, 146);
        EXPECT_EQ(count(name, textcolour), c.name ? 6 * 21 : 0);
    }
    while (grid->state == game_gridstate_intro) frame();
    EXPECT_EQ(grid->getcell(3, 3)->alpha, 100);
}

TEST_F(GridPainter, TheIntroOfRulesWithoutANameShowsNoQuotes) {
    setup(0, 6, 7);
    grid->applyenvironment(false);
    grid->levelname = "";
    for (int t = 0; t <= 2496; t += 16) frame();
    // Below the sprite, where a name stands: nothing written.
    EXPECT_EQ(count(uti_rect(gridrect.left, 135, gridrect.right, 160), textcolour), 0);
}

TEST_F(GridPainter, TheWaitingListNamesThePlayersOfGridsStillBeingSetUp) {
    setup(0, 6, 7);
    game_grid other;
    other.state = game_gridstate_netsetup;
    other.addplayer(std::make_unique<grid_test::testplayer>(&other, "Ann"));
    session.allgrids.push_back(&other);
    grid->state = game_gridstate_waiting;
    frame();
    // "Waiting for:" 20 pixels below the top, centred; one name a line below it.
    EXPECT_EQ(
        count(uti_rect(gridrect.left + 66, gridrect.top + 20, gridrect.left + 114, gridrect.top + 27), textcolour),
        11 * 21);
    EXPECT_EQ(count(uti_rect(gridrect.left + 84, gridrect.top + 27, gridrect.left + 96, gridrect.top + 34), textcolour),
              3 * 21);
    EXPECT_EQ(count(uti_rect(gridrect.left, gridrect.top + 34, gridrect.right, gridrect.bottom), textcolour), 0);
}

// The countdown of an exploding ball waits for its explosion picture, drawn or not.
TEST_F(GridPainter, AnExplodingBallIsHeldForItsPicturesLengthEvenWhenNeverDrawn) {
    setup(0, 4, 4);
    auto framesuntilgone = [](game_grid& g, const std::function<void()>& step) {
        auto p = std::make_unique<grid_test::testplayer>(&g);
        p->remote = 1;
        for (int c = 0; c < 4; ++c) {
            g.getcell(c, 3)->kind = 2;
            g.getcell(c, 3)->owner = p->asowner();
        }
        g.addplayer(std::move(p));
        g.settleflag = 1;
        int frames = 0;
        while (g.getcell(0, 3)->kind != 0 && frames < 1000) {
            step();
            ++frames;
        }
        return frames;
    };
    // Drawn: 3 frames of 40 ms, held until the frame after 120 ms, then 3 frames of countdown.
    EXPECT_EQ(framesuntilgone(*grid, [this] { frame(); }), 12);
    // A grid whose painter has no display draws nothing, and its balls go at the same pace.
    game_grid hidden;
    game_gridpainter blind(hidden, nullptr, spr.get());
    blind.setskin(painter->getskin());
    hidden.create(4, 4, false);
    hidden.state = game_gridstate_playing;
    EXPECT_EQ(framesuntilgone(hidden, [&] { blind.frame(16); }), 12);
    // Without a picture to show, the countdown runs at once.
    game_grid plain;
    plain.create(4, 4, false);
    plain.state = game_gridstate_playing;
    EXPECT_EQ(framesuntilgone(plain, [&] { plain.step(16); }), 4);
}

// Setting a game up gives every cell its eraser pair, fills the effect pools anew and has the
// powerup window build its icon list again.
TEST_F(GridPainter, SettingUpAGameMakesErasersEffectsAndRefreshesThePowerupWindow) {
    struct shop : game_powerupshop {
        int refreshes = 0;
        void inventorychanged() override { ++refreshes; }
    } window;
    setup(0, 5, 6);
    grid->setshop(&window);
    painter->getgfx().addexplosion(0, 0, 0, 0);
    grid->rules.width = 6;
    grid->applyenvironment(false);
    EXPECT_EQ(window.refreshes, 1);
    EXPECT_EQ(painter->getgfx().countactive(), 0);
    EXPECT_EQ(painter->getgfx().countpooledexplosions(), game_gfxmanager::explosionpool);
    EXPECT_EQ(painter->getgfx().countpooledshrapnel(), game_gfxmanager::shrapnelpool);
    ASSERT_EQ(grid->getcolumns(), 6);
    for (int r = 0; r < grid->getrows(); ++r)
        for (int c = 0; c < grid->getcolumns(); ++c) {
            ASSERT_TRUE(grid->getcell(c, r)->erasers) << c << "," << r;
            EXPECT_EQ(grid->getcell(c, r)->erasers->get(0)->getwidth(), cell);
        }
    grid->setshop(nullptr);
}

} // namespace
