// The effects over a grid, pixel by pixel: rising scores, explosions, fragments, decoys and
// sparkles, their pools and their erasers.
#include "painter_fixture.h"
#include "game/game_ballshrapnel.h"
#include "game/game_explosion.h"
#include "game/game_floatingfake.h"
#include "game/game_floatingscore.h"
#include "game/game_floatingsparkle.h"
#include "platform/core/rtrandom.h"

namespace {

using namespace draw_test;

class GfxManager : public PainterTest {
protected:
    // The rows of the rectangle that hold the colour somewhere.
    std::vector<int> rowswith(const uti_rect& r, uint32_t colour) {
        std::vector<int> rows;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (back(x, y) == raw(colour)) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    int differences(const uti_rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += back(x, y) != bg(x, y);
        return n;
    }
    game_gfxmanager& gfx() { return painter->getgfx(); }
    // A frame at the 70 a second the effects count their frames in: 14 or 15 ms on a clock of
    // whole ms, as the scripted runs' clock makes them.
    void referenceframe() {
        ++referenceframes_;
        frame(referenceframes_ * 1000 / 70 - (referenceframes_ - 1) * 1000 / 70);
    }

private:
    int referenceframes_ = 0;
};

TEST_F(GfxManager, AFloatingScoreRisesATenthOfACellAFrameThenIsErasedAndGoes) {
    setup(0, 6, 7);
    ASSERT_NE(gfx().addscore(2, 6, 0, 0, 50), nullptr);
    const uti_rect column(gridrect.left + 60, gridrect.top, gridrect.left + 90, gridrect.bottom);
    const int top = gridrect.top + 180; // row 6
    // Each frame the score ticks first: 3 pixels (100/1000 of 30) up, one frame of life less.
    for (int f = 1; f <= 19; ++f) {
        referenceframe();
        const std::vector<int> rows = rowswith(column, textcolour);
        ASSERT_EQ(rows.size(), 7u) << "frame " << f; // one line of the block font
        EXPECT_EQ(rows.front(), top - 3 * f) << "frame " << f;
        // "50" in two block glyphs from the cell's left edge.
        EXPECT_EQ(count(uti_rect(column.left, rows.front(), column.left + 8, rows.front() + 7), textcolour), 42);
    }
    // Its life is over: erased, not drawn, for two frames (both pages of a flip chain); then gone.
    for (int f = 20; f <= 21; ++f) {
        referenceframe();
        EXPECT_EQ(differences(gridrect), 0) << "frame " << f;
        EXPECT_EQ(gfx().countactive(), 1) << "frame " << f;
    }
    referenceframe();
    EXPECT_EQ(gfx().countactive(), 0);
    EXPECT_EQ(differences(gridrect), 0);
}

// A floating score rises a tenth of a cell and lives one of its 20 frames each 70th of a second,
// the frame it was made for, whatever the display's frames last: while it lives it has risen
// 7000/1000 cell a second of play to within a 70th's rise, and it dies, 2 cells up, in the frame
// that reaches its 20 70ths, never a whole 70th early. Scores one after another rise from
// wherever the frames stand.
TEST_F(GfxManager, AFloatingScoreRisesAsFarASecondAtEveryFrameLength) {
    constexpr double seventieth = 1000.0 / 70;
    setup(0, 6, 7);
    for (int ms : {1, 2, 4, 7, 8, 13, 16, 17, 33, 50, 100}) {
        SCOPED_TRACE(std::to_string(ms) + " ms frames");
        for (int score = 0; score < 10; ++score) {
            game_gfxobject* s = gfx().addscore(2, 6, 0, 0, 50);
            ASSERT_NE(s, nullptr);
            long long played = 0;
            while (s->isalive() && played < 1000) {
                frame(ms);
                played += ms;
                if (s->isalive()) {
                    EXPECT_LT(std::abs(-s->yoffset - 7.0 * played), 100) << "score " << score << " after " << played;
                }
            }
            EXPECT_EQ(s->yoffset, -2000) << "score " << score << ": its 20 rises";
            EXPECT_GT(played, 20 * seventieth - seventieth) << "score " << score << ": gone early";
            EXPECT_LT(played, 20 * seventieth + ms) << "score " << score << ": gone late";
            while (gfx().countactive() > 0) frame(ms); // erased and gone
        }
    }
}

TEST_F(GfxManager, AnExplosionPlaysItsFramesOverTwiceItsPictureThenGoesBackToItsPool) {
    setup(0, 6, 7);
    game_gfxmanager& g = gfx();
    const uint32_t colours[3] = {rgb(248, 8, 8), rgb(8, 248, 8), rgb(8, 8, 248)};
    g.explosionimages = {picture(solid(19, 19, {colours[0], colours[1], colours[2]}, 40))};
    g.precreate(images.get());
    ASSERT_EQ(g.countpooledexplosions(), game_gfxmanager::explosionpool);
    ASSERT_NE(g.addexplosion(3, 4, 0, 0), nullptr);
    EXPECT_EQ(g.countpooledexplosions(), game_gfxmanager::explosionpool - 1);
    // Twice the 20-pixel picture at the grid's scale of 1, centred on cell (3, 4).
    const uti_rect cellr = cellat(3, 4);
    const uti_rect shown(cellr.left - 5, cellr.top - 5, cellr.right + 5, cellr.bottom + 5);
    // Shown at 0, 16, ... ms against delays of 40 ms each; past 120 ms it dies.
    const int want[] = {0, 0, 0, 1, 1, 1, 2, 2};
    for (int f = 0; f < 8; ++f) {
        frame();
        EXPECT_EQ(countnot(shown, colours[want[f]]), 0) << "frame " << f + 1;
        EXPECT_EQ(differences(uti_rect(shown.left - 3, shown.top - 3, shown.left, shown.bottom)), 0);
    }
    for (int f = 9; f <= 10; ++f) {
        frame();
        EXPECT_EQ(differences(gridrect), 0) << "frame " << f;
    }
    frame();
    EXPECT_EQ(g.countactive(), 0);
    EXPECT_EQ(g.countpooledexplosions(), game_gfxmanager::explosionpool);
}

// An explosion's animation runs on the frames' milliseconds: it is shown in every frame that
// begins within its 120 ms, whatever the frame length.
TEST_F(GfxManager, AnExplosionIsShownForItsAnimationsTimeAtEveryFrameLength) {
    setup(0, 6, 7);
    game_gfxmanager& g = gfx();
    g.explosionimages = {picture(solid(19, 19, {rgb(248, 8, 8), rgb(8, 248, 8), rgb(8, 8, 248)}, 40))};
    g.precreate(images.get());
    for (int ms : {1, 2, 4, 7, 8, 13, 16, 17, 33, 50, 100}) {
        game_gfxobject* explosion = g.addexplosion(3, 4, 0, 0);
        ASSERT_NE(explosion, nullptr);
        int shown = 0;
        for (; shown < 1000; ++shown) {
            frame(ms);
            if (!explosion->isalive()) break;
        }
        EXPECT_EQ(shown, 120 / ms + 1) << ms << " ms frames";
        for (int i = 0; i < 3; ++i) frame(ms); // back in its pool
    }
}

TEST_F(GfxManager, ThePoolsLimitWhatCanBeShownAtOnce) {
    setup(0, 6, 7);
    game_gfxmanager& g = gfx();
    g.precreate(images.get());
    EXPECT_EQ(g.countpooledshrapnel(), game_gfxmanager::shrapnelpool);
    for (int i = 0; i < game_gfxmanager::explosionpool; ++i) EXPECT_NE(g.addexplosion(i % 6, 1, 0, 0), nullptr);
    EXPECT_EQ(g.addexplosion(0, 0, 0, 0), nullptr); // 20 are showing
    // On low detail no fragment is thrown; on high detail every one of the pool.
    session.detail = false;
    EXPECT_EQ(g.addshrapnel(1, 1, 0, 0, 1), nullptr);
    session.detail = true;
    for (int i = 0; i < game_gfxmanager::shrapnelpool; ++i) EXPECT_NE(g.addshrapnel(1, 1, 0, 0, 1), nullptr);
    EXPECT_EQ(g.addshrapnel(1, 1, 0, 0, 1), nullptr);
    // Scores, decoys and sparkles are made as they come.
    for (int i = 0; i < 50; ++i) EXPECT_NE(g.addscore(0, 0, 0, 0, i), nullptr);
    EXPECT_EQ(g.countactive(), 20 + 40 + 50);
    g.clearactive();
    EXPECT_EQ(g.countactive(), 0);
    // A skin without explosion pictures has no explosions to show.
    g.explosionimages.clear();
    g.precreate(images.get());
    EXPECT_EQ(g.countpooledexplosions(), 0);
    EXPECT_EQ(g.addexplosion(0, 0, 0, 0), nullptr);
    g.clearpools();
    EXPECT_EQ(g.countpooledshrapnel(), 0);
}

TEST_F(GfxManager, AFragmentFliesUpFallsAndDiesInTheFrameItLeavesTheGrid) {
    setup(0, 6, 7);
    session.detail = true;
    game_gfxmanager& g = gfx();
    g.precreate(images.get());
    plat::rt_srand(3);
    game_ballshrapnel* s = g.addshrapnel(2, 3, 0, 0, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, 5);
    EXPECT_LE(s->xspeed, 200);
    EXPECT_GT(s->xspeed, -200);
    EXPECT_LE(s->yspeed, -300);
    EXPECT_GT(s->yspeed, -800);
    int frames = 0;
    bool rose = false;
    while (s->isalive() && frames < 200) {
        const int before = s->yoffset;
        referenceframe();
        ++frames;
        if (!s->isalive()) {
            // It died in this frame: its cell had left the grid, and it did not move on.
            const uti_rect cellr = grid->cellrect(s->column, s->row, s->xoffset, s->yoffset);
            EXPECT_TRUE(cellr.left < gridrect.left || cellr.left >= gridrect.right || cellr.top < gridrect.top ||
                        cellr.top >= gridrect.bottom);
            EXPECT_EQ(s->yoffset, before);
        }
        rose = rose || s->yoffset < 0;
    }
    EXPECT_TRUE(rose);
    EXPECT_LT(frames, 200);
    frame();
    frame();
    EXPECT_EQ(g.countpooledshrapnel(), game_gfxmanager::shrapnelpool);
    EXPECT_EQ(differences(gridrect), 0);
}

// A fragment moves by its speeds and falls faster by 50/1000 cell each 70th of a second, the
// frame it was made for, whatever the display's frames last: thrown up at 700 and sideways at
// 100 thousandths a 70th from the bottom row, at every moment of its flight it has made as many
// of those steps as 70ths of a second have passed, to within the carried part of one, and it
// dies on the step after the 29th, the first from below the grid.
TEST_F(GfxManager, AFragmentFliesAsFarInTheSameTimeAtEveryFrameLength) {
    constexpr int xspeed = 100, yspeed = -700, gravity = 50; // 1/1000 cell a 70th
    setup(0, 6, 7);
    session.detail = true;
    game_gfxmanager& g = gfx();
    g.precreate(images.get());
    for (int ms : {1, 2, 4, 7, 8, 13, 16, 17, 33, 50, 100}) {
        SCOPED_TRACE(std::to_string(ms) + " ms frames");
        game_ballshrapnel* s = g.addshrapnel(2, 6, 0, 0, 1);
        ASSERT_NE(s, nullptr);
        s->xspeed = xspeed;
        s->yspeed = yspeed;
        long long played = 0;
        while (s->isalive() && played < 2000) {
            frame(ms);
            played += ms;
            if (!s->isalive()) break;
            const double seventieths = played * 70 / 1000.0;
            const int steps = s->xoffset / xspeed;
            ASSERT_EQ(s->xoffset, steps * xspeed) << "after " << played << " ms";
            EXPECT_LT(std::abs(steps - seventieths), 1) << "after " << played << " ms";
            EXPECT_EQ(s->yoffset, steps * yspeed + gravity * steps * (steps + 1) / 2) << "after " << played << " ms";
        }
        EXPECT_FALSE(s->isalive());
        EXPECT_EQ(s->xoffset, 29 * xspeed) << "it dies before the step that would take it on";
        EXPECT_GT(played * 70 / 1000.0, 29) << "gone early";
        EXPECT_LT(played * 70 / 1000.0, 31 + ms * 70 / 1000.0) << "gone late";
        while (g.countactive() > 0) frame(ms); // erased and gone
    }
}

TEST_F(GfxManager, APooledEffectPutsBackNothingOfItsLastLife) {
    setup(0, 6, 7);
    game_gfxmanager& g = gfx();
    g.explosionimages = {picture(solid(19, 19, {rgb(248, 8, 8)}, 20))};
    g.precreate(images.get());
    // An explosion over a ball: its erasers save the ball's picture.
    grid->getcell(1, 6)->kind = 3;
    grid->getcell(1, 6)->markredraw();
    game_explosion* e = g.addexplosion(1, 6, 0, 0);
    ASSERT_NE(e, nullptr);
    while (g.countactive() > 0) frame();
    // The ball goes, and stays gone long after its cell was last drawn.
    grid->getcell(1, 6)->kind = 0;
    grid->getcell(1, 6)->markredraw();
    for (int f = 0; f < 5; ++f) frame();
    ASSERT_EQ(differences(gridrect), 0);
    // The same explosion, taken from the pool far away, must not put the ball back.
    ASSERT_EQ(g.addexplosion(4, 1, 0, 0), e);
    frame();
    EXPECT_EQ(differences(cellat(1, 6)), 0);
}

TEST_F(GfxManager, DecoysSparklesAndExplosionsArePlacedOnTheirCell) {
    setup(0, 6, 7);
    game_gfxmanager& g = gfx();
    g.explosionimages = {picture(solid(9, 9, {rgb(248, 8, 8)}, 20))};
    g.precreate(images.get());
    const uti_rect c = cellat(2, 2);
    game_floatingfake* f = g.addfake(2, 2, 0, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->life, 30);
    f->layout();
    // The 16 x 16 decoy picture centred on the 30-pixel cell.
    EXPECT_EQ(f->rect.left, c.left + 7);
    EXPECT_EQ(f->rect.bottom, c.top + 7 + 16);
    game_explosion* e = g.addexplosion(2, 2, 0, 0);
    e->layout();
    EXPECT_EQ(e->rect.left, c.left + 5); // 20 x 20 around the centre
    EXPECT_EQ(e->rect.right, c.right - 5);
    game_floatingsparkle* s = g.addsparkle(2, 2, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->life, 50);
    // The wobble moves a pixel a reference frame the way it goes, and the way turns now and then;
    // a layout shows where it is.
    plat::rt_srand(5);
    int wobble = 0;
    bool turned = false;
    for (int i = 0; i < 30; ++i) {
        if (i > 0) {
            const int direction = s->direction;
            s->tick(1);
            wobble += direction == 0 ? 1 : -1;
            turned = turned || s->direction != direction;
        }
        EXPECT_EQ(s->wobble, wobble) << i;
        s->layout();
        EXPECT_EQ(s->rect.left, c.left + 11 + wobble) << i;
        s->layout(); // a second one in the same frame moves it no further
        EXPECT_EQ(s->rect.left, c.left + 11 + wobble) << i;
    }
    EXPECT_TRUE(turned);
    // Drawn at twice its life percent; a sparkle near its end is faint.
    s->life = 7;
    frame();
    EXPECT_EQ(g.sparkleimage->gettransparency(), 12);
}

} // namespace
