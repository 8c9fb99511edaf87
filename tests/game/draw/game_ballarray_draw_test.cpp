// Where cells lie on the screen: cell rectangles with offsets and turns, the cut to the picture,
// pieces placed on their grid, and the cells' eraser pairs.
#include "draw_fixture.h"
#include "game/game_ball_images.h"
#include "game/game_ballarray.h"
#include "game/game_piece.h"

namespace {

using namespace draw_test;

bool same(const uti_rect& a, const uti_rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string show(const uti_rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST(BallArrayGeometry, CellRectanglesFollowOffsetsAndTurns) {
    game_ballarray a;
    a.create(3, 3, false);
    a.setrect(uti_rect(10, 20, 130, 140)); // 40-pixel cells
    const struct {
        int angle, column, row, xoffset, yoffset;
        uti_rect want;
    } cases[] = {
        {0, 0, 0, 0, 0, {10, 20, 50, 60}},      {0, 2, 1, 0, 0, {90, 60, 130, 100}},
        {0, 1, 1, 0, -500, {50, 40, 90, 80}}, // half a cell up: 20 pixels
        {0, 1, 1, 250, 0, {60, 60, 100, 100}},  {0, 0, 0, -999, 0, {-29, 20, 11, 60}},
        {90, 0, 0, 0, 0, {90, 20, 130, 60}}, // the top-left cell turns to the top right
        {180, 0, 0, 0, 0, {90, 100, 130, 140}}, {270, 0, 0, 0, 0, {10, 100, 50, 140}},
        {-90, 0, 0, 0, 0, {90, 20, 130, 60}},                                        // the size of the angle counts
        {450, 0, 0, 0, 0, {90, 20, 130, 60}},   {90, 1, 1, 0, 0, {50, 60, 90, 100}}, // the centre stays
    };
    for (const auto& c : cases) {
        a.angle = c.angle;
        const uti_rect r = a.cellrect(c.column, c.row, c.xoffset, c.yoffset);
        EXPECT_TRUE(same(r, c.want)) << "angle " << c.angle << " cell " << c.column << "," << c.row << ": " << show(r)
                                     << " for " << show(c.want);
    }
}

TEST(BallArrayGeometry, WithoutCellsOrPicturesTheSizesAreZero) {
    game_ballarray a;
    EXPECT_EQ(a.imagescalex, 1.0f); // as built
    a.setrect(uti_rect(0, 0, 100, 100));
    EXPECT_EQ(a.cellwidth, 0);
    EXPECT_EQ(a.unitwidth, 0.0);
    EXPECT_EQ(a.imagescalex, 0.0f);
    a.create(4, 5, false);
    EXPECT_EQ(a.cellwidth, 25);
    EXPECT_EQ(a.cellheight, 20);
    EXPECT_DOUBLE_EQ(a.unitwidth, 0.025);
    EXPECT_EQ(a.imagescalex, 0.0f); // no pictures to scale
    EXPECT_EQ(a.pixelwidth(), 0);
    // A reversed rectangle has cells of the same size.
    a.setrect(uti_rect(100, 100, 0, 0));
    EXPECT_EQ(a.cellwidth, 25);
}

class BallArrayLayout : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        open();
        skinbuilder skin;
        addballs(skin, 32); // pictures 32 x 32
        skin.picture("Ball Resources\\Powerup - Laser", "Normal Sprite", "laser.s16", solid(47, 35, {rgb(8, 8, 200)}));
        ASSERT_TRUE(skin.save("s.skn"));
        ASSERT_EQ(images.init(spr.get()), 0);
        ASSERT_EQ(images.loadfromskin("s.skn"), 0);
    }
    void TearDown() override {
        images.release(); // before the sprite manager goes
        DrawTest::TearDown();
    }
    game_ball_images images;
};

TEST_F(BallArrayLayout, CellsAreCutToTheFirstColoursPicture) {
    game_ballarray a;
    a.images = &images;
    a.create(2, 2, false);
    a.setrect(uti_rect(0, 0, 80, 60)); // 40 x 30 cells
    EXPECT_FLOAT_EQ(a.imagescalex, 40.0f / 32);
    EXPECT_FLOAT_EQ(a.imagescaley, 30.0f / 32);
    a.getcell(1, 0)->yoffset = -100;
    a.layout();
    // 32 pixels wide from the cell's left edge; not higher than the cell.
    EXPECT_TRUE(same(a.getcell(0, 0)->screenrect, uti_rect(0, 0, 32, 30))) << show(a.getcell(0, 0)->screenrect);
    EXPECT_TRUE(same(a.getcell(1, 0)->screenrect, uti_rect(40, -3, 72, 27))) << show(a.getcell(1, 0)->screenrect);
    EXPECT_TRUE(same(a.getcell(1, 1)->screenrect, uti_rect(40, 30, 72, 60)));
    EXPECT_EQ(a.getcell(1, 1)->column, 1);
    EXPECT_EQ(a.pixelwidth(), 64);
    EXPECT_EQ(a.pixelheight(), 64);
}

TEST_F(BallArrayLayout, APieceLiesOnItsGridByItsPosition) {
    game_ballarray grid;
    grid.images = &images;
    grid.create(8, 10, false);
    const struct {
        int cell, x, y;
        uti_rect want;
    } cases[] = {
        {40, 2500, 0, {110, 50, 230, 170}},
        {40, 0, -1500, {10, -10, 130, 110}},
        // 29-pixel cells: 2000 thousandths are 58 pixels, not 57.99...
        {29, 2000, 3000, {68, 137, 155, 224}},
    };
    for (const auto& c : cases) {
        grid.setrect(uti_rect(10, 50, 10 + 8 * c.cell, 50 + 10 * c.cell));
        game_piece piece;
        piece.create(3, 3, false);
        piece.x = c.x;
        piece.y = c.y;
        piece.layoutongrid(grid);
        EXPECT_EQ(piece.images, &images);
        EXPECT_TRUE(same(piece.getrect(), c.want)) << show(piece.getrect());
        EXPECT_EQ(piece.cellwidth, c.cell);
        EXPECT_EQ(piece.getcell(2, 2)->screenrect.left, c.want.left + 2 * c.cell);
    }
}

TEST_F(BallArrayLayout, CellsGetEraserPairsAsLargeAsTheLargestPicture) {
    game_ballarray a;
    a.images = &images;
    ASSERT_EQ(a.create(3, 2, true), 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const game_ball* b = a.getcell(c, r);
            ASSERT_TRUE(b->erasers);
            EXPECT_EQ(b->erasersowned, 1);
            ASSERT_EQ(b->erasers->getcount(), 2);
            EXPECT_EQ(b->erasers->get(0)->getwidth(), 48); // the laser picture
            EXPECT_EQ(b->erasers->get(1)->getheight(), 36);
        }
    // Without images a pair of 1 x 1; without the flag none.
    game_ballarray plain;
    plain.create(1, 1, true);
    EXPECT_EQ(plain.getcell(0, 0)->erasers->get(0)->getwidth(), 1);
    game_ballarray none;
    none.create(1, 1, false);
    EXPECT_FALSE(none.getcell(0, 0)->erasers);
    // A copy has erasers of its own, as its original's pieces do.
    game_piece piece, copy;
    piece.images = &images;
    piece.create(3, 3, false);
    copy.copyfrompiece(piece);
    EXPECT_TRUE(copy.getcell(1, 1)->erasers);
}

TEST(BallArrayErasers, WithoutADisplayNoEraserIsMade) {
    game_getengine() = game_engine();
    game_ballarray a;
    ASSERT_EQ(a.create(2, 2, true), 0);
    EXPECT_FALSE(a.getcell(1, 1)->erasers);
}

} // namespace
