/*
 * Checks the piece a player steers: where it collides, how it falls, slides and turns, how it is
 * filled, and how its balls pass into a grid. Positions are in thousandths of a cell, so x 2500
 * lies halfway between columns 2 and 3, while the piece's own cells are counted whole. The tests
 * build piece and grid from rows of text, set a position, make one call and compare the result.
 * Where placing is tested, a recordinghost attached to the grid notes the placed cells, the
 * counted kinds and the end of the game.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <map>
#include "game/CLevelBallGrid.h"
#include "game/game_piece.h"
#include "model_fixture.h"
#include "platform/core/rtrandom.h"

using namespace model_test;
using rows_t = std::vector<std::string>;

namespace {

// Fills the piece and puts it at rest: the targets equal the position, so no slide or fall is
// pending when a test begins.
void fillpiece(game_piece& p, const rows_t& rows, int x, int y) {
    fill(p, rows);
    p.x = x;
    p.targetx = x;
    p.y = y;
    p.targety = y;
}

TEST(game_piece, collision_against_walls_floor_and_balls) {
    // A 4 x 4 grid with one ball at column 3, row 1.
    const rows_t grid = {"....", "...a", "....", "...."};
    // A ball covers x to x + 999 but only y to y + 900. At x 3001 it reaches 4000, which is column
    // 4 and outside; at y 3100 it reaches 4000, the floor of four rows, while 3099 is still free.
    // Side walls count above the top as well, but the top itself is open.
    const struct {
        const char* name;
        rows_t piece;
        int x, y;
        bool collides;
    } cases[] = {
        {"free in the open", {"1"}, 1000, 1000, false},
        {"between columns 2 and 3 touches column 3", {"1"}, 2500, 1000, true},
        {"whole column 2", {"1"}, 2000, 1000, false},
        {"above the top is free", {"1"}, 0, -200, false},
        {"far above the top is free", {"1"}, 0, -5000, false},
        {"touches the row below 1/10 cell early", {"1"}, 3000, 100, true},
        {"just before that", {"1"}, 3000, 99, false},
        {"left wall", {"1"}, -1, 0, true},
        {"left wall above the top", {"1"}, -1000, -3000, true},
        {"right edge inside", {"1"}, 3000, 2000, false},
        {"right wall", {"1"}, 3001, 2000, true},
        {"floor inside", {"1"}, 0, 3099, false},
        {"floor", {"1"}, 0, 3100, true},
        {"empty piece cells do not count", {"1..", "..."}, 2000, 2000, false},
        {"the ball in the last column does", {"..1", "..."}, 2000, 2000, true},
        {"piece ball over the grid ball", {".1"}, 2000, 1000, true},
        // A fall or a slide saturates at the int32 limits: the corners are found there too.
        {"as far above as can be", {"1"}, 0, INT_MIN, false},
        {"as far below as can be", {"1"}, 0, INT_MAX, true},
        {"as far left as can be", {"1"}, INT_MIN, 0, true},
        {"as far right as can be", {"1"}, INT_MAX, INT_MIN, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        game_ballarray g;
        fill(g, grid);
        game_piece p;
        fillpiece(p, t.piece, t.x, t.y);
        EXPECT_EQ(p.collides(&g), t.collides);
    }
}

TEST(game_piece, a_moving_grid_ball_is_no_obstacle) {
    game_ballarray g;
    fill(g, {"..", "a."});
    game_piece p;
    fillpiece(p, {"1"}, 0, 1000);
    EXPECT_TRUE(p.collides(&g));
    // Any offset means the grid ball is still on its way, so the cell it is booked in does not
    // block the piece.
    g.getcell(0, 1)->yoffset = -300;
    EXPECT_FALSE(p.collides(&g));
}

TEST(game_piece, a_fall_beyond_the_tests_reach_stops_where_it_first_collides) {
    // 4 rows, a ball in column 1 at row 2.
    const rows_t grid = {"....", "....", ".a..", "...."};
    // A fall goes in steps of at most reach, which is 900 here, and ends after the first step that
    // collides. From y 0 the stops are 900, 1800, 2700 and 3600, and 3600 is the first at or past
    // 3100. From -1000 they are -100, 800 and 1700, where the ball in row 2 is touched. The piece
    // therefore rests up to a step deep in the obstacle, not at its edge.
    const struct {
        const char* name;
        rows_t piece;
        int x, y;
        long long distance;
        int y_after;
        bool collides;
    } cases[] = {
        {"within reach: one step, free", {"1"}, 0, 0, game_piece::reach, 900, false},
        {"within reach: one step, onto the floor", {"1"}, 0, 2300, game_piece::reach, 3200, true},
        {"within reach and up: one step", {"1"}, 0, 0, -500, -500, false},
        {"through the floor: stops before it", {"1"}, 0, 0, 10000, 3600, true},
        {"past a ball: stops on it", {"1"}, 1000, -1000, 5000, 1700, true},
        {"two rows of balls", {"1", "2"}, 0, -2000, 9000, 2500, true},
        {"not far enough to land", {"1"}, 0, 0, 2000, 2000, false},
        {"no end of a distance still ends at the floor", {"1"}, 0, 0, LLONG_MAX, 3600, true},
        {"an empty piece goes the whole way", {"."}, 0, 0, 5000, 5000, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        game_ballarray g;
        fill(g, grid);
        game_piece p;
        fillpiece(p, t.piece, t.x, t.y);
        EXPECT_EQ(p.fall(&g, t.distance), t.collides);
        EXPECT_EQ(p.y, t.y_after);
        EXPECT_EQ(p.targety, t.y_after);
        if (!t.collides) continue;
        // Where it stops, every ball goes into the grid.
        const int balls = p.countballs();
        // The balls are counted before this call because placing empties the piece.
        p.place(&g);
        int ingrid = 0;
        for (const std::string& row : kinds(g))
            ingrid += static_cast<int>(row.size() - std::count(row.begin(), row.end(), '.'));
        // The 1 is the ball the grid began with; a smaller sum would mean that a ball was lost by
        // stopping too deep.
        EXPECT_EQ(ingrid, 1 + balls);
    }
}

// A grid, its host and a piece ready to be placed. The grid keeps a pointer to the host beside it,
// so the three have to live together, and the host must be set before place is called for its
// records to fill.
struct placed {
    game_ballarray grid;
    recordinghost host;
    game_piece piece;
    placed(const rows_t& gridrows, const rows_t& piecerows, int x, int y) {
        fill(grid, gridrows);
        grid.sethost(&host);
        fillpiece(piece, piecerows, x, y);
    }
};

TEST(game_piece, placing_copies_the_balls_into_the_grid) {
    // Cells are found by truncation: x 2500 gives column 2, and y -200 still puts the top row of
    // the piece in row 0. A ball whose cell is taken moves up its column to the first free one, so
    // the 3 aimed at row 3 ends in row 1 above the two balls. With no free cell, or no such
    // column, it is dropped. An unowned ball, written a, reads back as 1.
    const struct {
        const char* name;
        rows_t grid, piece;
        int x, y;
        rows_t after;
        int gameovers;
    } cases[] = {
        {"from the truncated column", {"....", "....", "...."}, {"1", "2"}, 2500, 1000, {"....", "..1.", "..2."}, 0},
        {"sticking out ends the game once, balls still in",
         {"...", "...", "..."},
         {"12", "3."},
         0,
         -200,
         {"12.", "3..", "..."},
         1},
        {"onto a stack", {"..", "..", "a.", "a."}, {"3"}, 0, 3000, {"..", "3.", "1.", "1."}, 0},
        {"a full column loses the ball", {"a.", "a."}, {"45"}, 0, 1000, {"1.", "15"}, 0},
        {"outside the grid is lost", {"..", ".."}, {"67"}, 1000, 0, {".6", ".."}, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        placed p(t.grid, t.piece, t.x, t.y);
        EXPECT_EQ(p.piece.place(&p.grid), 0);
        EXPECT_EQ(kinds(p.grid), t.after);
        // Two balls stick out in the second case, yet the end of the game is reported once for the
        // piece, not once for each ball.
        EXPECT_EQ(p.host.gameovers, t.gameovers);
        EXPECT_TRUE(p.piece.isempty());
        EXPECT_EQ(p.grid.settleflag, 1);
        EXPECT_EQ(p.host.placefinishes, 1);
        for (game_ball* cell : p.host.placed) {
            EXPECT_EQ(cell->yoffset, -1); // gravity lands and settles it
            EXPECT_EQ(cell->xoffset, 0);
            EXPECT_EQ(cell->owner, player(1));
            EXPECT_EQ(cell->redrawcount, 3);
            // The host must be handed the grid's own cells, not those of the piece, which is
            // already empty by now.
            EXPECT_EQ(p.grid.getcell(cell->column, cell->row), cell);
        }
    }
}

TEST(game_piece, placed_balls_are_counted_by_the_kind_they_stand_for) {
    placed p({"....", "...."}, {"1WKP"}, 0, 1000);
    // Kind 4 in place of 1 shows that a plain ball is counted under its own kind.
    p.piece.getcell(0, 0)->kind = 4;
    EXPECT_EQ(p.piece.place(&p.grid), 0);
    // A wildcard counts as the Wildcard powerup, a black ball as the Blocker; powerup balls are
    // counted when they are activated.
    EXPECT_EQ(p.host.counted, (std::vector<int>{4, 108, 123}));
    // All four balls are placed although three were counted: being placed and being counted are
    // separate reports.
    EXPECT_EQ(p.host.placed.size(), 4u);
}

TEST(game_piece, placing_an_empty_piece_still_finishes_and_without_a_grid_fails) {
    placed p({".."}, {".."}, 0, 0);
    EXPECT_EQ(p.piece.place(&p.grid), 0);
    EXPECT_EQ(p.host.placefinishes, 1); // the network message goes out even when empty
    EXPECT_TRUE(p.host.placed.empty());
    EXPECT_EQ(p.piece.place(nullptr), -1);
}

TEST(game_piece, placed_balls_land_and_match) {
    // The ball enters at row 0 of column 3 and has to fall two rows before it completes the four,
    // so this runs placing, gravity and the group search in sequence.
    placed p({"....", "....", "111."}, {"1", "."}, 3000, 0);
    p.piece.place(&p.grid);
    ASSERT_GE(rununtilstill(p.grid), 0);
    EXPECT_EQ(kinds(p.grid), (rows_t{"....", "....", "...."}));
    EXPECT_EQ(p.host.total(player(1)), 50 + 100 + 150 + 200);
}

// Marks every cell with its own id (in points) so that a turn can be followed.
void numbercells(game_piece& p, int columns, int rows) {
    p.create(columns, rows, false);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            game_ball* b = p.getcell(c, r);
            // The kind runs from 1 to 7 and is never 0, so each cell holds a ball and countballs
            // can be compared with the full size.
            b->kind = 1 + (c + r) % 7;
            // The id stays unique as long as there are fewer than 100 rows: column 2, row 1 gives
            // 201.
            b->points = 100 * c + r;
        }
}

TEST(game_piece, three_by_three_turns_clockwise) {
    game_piece p;
    numbercells(p, 3, 3);
    p.rotate();
    // Here i is the old column and j the old row. The ball from column 0, row 1 has id 1 and must
    // be found at column 1, row 0.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(p.getcell(2 - j, i)->points, 100 * i + j) << i << "," << j;
}

TEST(game_piece, every_size_turns_inside_itself) {
    // The last size is the largest that create allows. Turned, it is 64 columns by 32 rows, so
    // rotate must cope with more columns than the 32 that create permits.
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {3, 1}, {1, 3}, {2, 3}, {4, 2}, {32, 64}};
    for (auto [cols, rows] : sizes) {
        SCOPED_TRACE(testing::Message() << cols << "x" << rows);
        game_piece p;
        numbercells(p, cols, rows);
        p.rotate();
        ASSERT_EQ(p.getcolumns(), rows);
        ASSERT_EQ(p.getrows(), cols);
        EXPECT_EQ(p.countballs(), cols * rows);
        // Clockwise: the top-left ball goes to the top-right, the bottom-left to the top-left.
        EXPECT_EQ(p.getcell(rows - 1, 0)->points, 0);
        // The old bottom-left ball has column 0 and row rows - 1, so its id is rows - 1; for 4 x 2
        // that is 1.
        EXPECT_EQ(p.getcell(0, 0)->points, rows - 1);
        std::map<int, int> seen;
        for (int c = 0; c < p.getcolumns(); ++c)
            for (int r = 0; r < p.getrows(); ++r) {
                const game_ball* b = p.getcell(c, r);
                EXPECT_EQ(b->column, c);
                EXPECT_EQ(b->row, r);
                // A turned ball has to be drawn again, so each cell must carry a fresh redraw
                // count along with its new column and row.
                EXPECT_EQ(b->redrawcount, 3);
                ++seen[b->points];
            }
        EXPECT_EQ(seen.size(), static_cast<size_t>(cols * rows)); // nothing lost or doubled
        // With the turn above these make four, which must bring each ball back to its first cell,
        // for oblong sizes too.
        p.rotate();
        p.rotate();
        p.rotate();
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) EXPECT_EQ(p.getcell(c, r)->points, 100 * c + r);
    }
}

TEST(game_piece, a_turned_powerup_ball_keeps_its_object) {
    game_piece p;
    p.create(3, 3, false);
    fakepowerup pw;
    game_ball* b = p.getcell(0, 0);
    b->kind = 111;
    b->powerup = &pw;
    pw.cell = b;
    p.rotate();
    EXPECT_EQ(p.getcell(2, 0)->kind, 111);
    // The object must follow its ball from the top left to the top right, or its back pointer
    // would name a cell that now holds another ball.
    EXPECT_EQ(pw.cell, p.getcell(2, 0));
}

TEST(game_piece, embedding_uses_the_middles_first) {
    // The order is top, bottom, left and right middle, then a scan down each column from the left.
    // In the fifth case that scan finds column 0, row 2 before the free cell at column 2, row 0.
    // An even width takes the left of its two middles: (4 - 1) / 2 = 1.
    const struct {
        const char* name;
        rows_t piece;
        int kind;
        int column, row; // -1: no room
        int stored;
    } cases[] = {
        {"empty: top middle", {"...", "...", "..."}, 110, 1, 0, 110},
        {"top taken: bottom middle", {".1.", "...", "..."}, 110, 1, 2, 110},
        {"then the left middle", {".1.", "...", ".1."}, 110, 0, 1, 110},
        {"then the right middle", {".1.", "1..", ".1."}, 110, 2, 1, 110},
        {"then the first free by columns", {"11.", "1.1", ".1."}, 110, 0, 2, 110},
        {"full", {"111", "111", "111"}, 110, -1, -1, 0},
        {"the Wildcard powerup is a wildcard", {"...", "...", "..."}, 108, 1, 0, 99},
        {"the Blocker is a black ball", {"...", "...", "..."}, 123, 1, 0, 98},
        {"an even width", {"....", "....", "...."}, 101, 1, 0, 101},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        game_piece p;
        fill(p, t.piece);
        const int before = p.countballs();
        const int rc = p.embedpowerup(t.kind, player(2), 1, 8);
        if (t.column < 0) {
            EXPECT_EQ(rc, -1);
            // A refused powerup must leave the piece as it was.
            EXPECT_EQ(p.countballs(), before);
            continue;
        }
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(p.countballs(), before + 1);
        const game_ball* b = p.getcell(t.column, t.row);
        EXPECT_EQ(b->kind, t.stored);
        EXPECT_EQ(b->owner, player(2));
        EXPECT_EQ(b->decoy, 1);
        EXPECT_EQ(b->poweruptimer, 8);
    }
    // A piece that was never created has no cells, so there is no room for a powerup.
    game_piece none;
    EXPECT_EQ(none.embedpowerup(100, player(1), 0, 0), -1);
}

TEST(game_piece, random_pieces) {
    plat::rt_srand(5);
    // A piece without an owner is refused.
    EXPECT_EQ(game_piece().newrandom(nullptr, 7, 10), -1);
    // The number of colours is held to 1..7, so 0 gives only kind 1 and 40 gives at most 7. A
    // singleball of 0 means that a piece with room for two balls always gets two.
    const struct {
        int columns, rows, colours, singleball;
        int maxkind;
    } cases[] = {{3, 3, 7, 10, 7}, {3, 3, 3, 0, 3},  {3, 3, 0, 10, 1},
                 {3, 3, 40, 5, 7}, {1, 1, 7, 10, 7}, {0, 0, 7, 10, 0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.columns << "x" << t.rows << " colours " << t.colours << " single "
                                        << t.singleball);
        game_piece p;
        p.create(t.columns, t.rows, false);
        int singles = 0;
        for (int run = 0; run < 300; ++run) {
            p.x = p.y = p.targetx = 7000;
            // A 0 x 0 piece has no corner, hence the test for null. In a 3 x 3 piece the corner is
            // two steps from the centre, so a ball left there would fail the distance check below.
            if (game_ball* corner = p.getcell(0, 0)) corner->kind = 5; // left from before: must be cleared
            ASSERT_EQ(p.newrandom(player(3), t.colours, t.singleball), 0);
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(p.targetx, 0);
            // An empty piece must still succeed and reset its position, but it has no centre to
            // look at.
            if (t.columns == 0) continue;
            const int cc = (t.columns - 1) / 2, cr = (t.rows - 1) / 2;
            const game_ball* centre = p.getcell(cc, cr);
            EXPECT_GE(centre->kind, 1);
            EXPECT_LE(centre->kind, t.maxkind);
            const int n = p.countballs();
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 2);
            singles += n == 1;
            for (int c = 0; c < t.columns; ++c)
                for (int r = 0; r < t.rows; ++r) {
                    const game_ball* b = p.getcell(c, r);
                    if (!b->kind) continue;
                    EXPECT_EQ(b->owner, player(3));
                    EXPECT_LE(b->kind, t.maxkind);
                    // The second ball may only be directly above, below, left or right of the
                    // centre; a diagonal one would have distance 2.
                    EXPECT_EQ(std::abs(c - cc) + std::abs(r - cr) <= 1, true);
                }
        }
        if (t.columns == 3 && t.singleball == 0) {
            EXPECT_EQ(singles, 0);
        }
        // Single balls come up by chance, so 300 runs are only required to give at least one.
        if (t.columns == 3 && t.singleball != 0) {
            EXPECT_GT(singles, 0);
        }
        if (t.columns == 1) {
            EXPECT_EQ(singles, 300); // no room for a second ball
        }
    }
}

TEST(game_piece, slide_stops_on_the_target) {
    // The step is speed x frametime, 5 x 16 = 80, and it is cut off at the target: 2950 + 80 would
    // be 3030 but stops at 3000. A frame time of 0 counts as 1, so the piece still moves by 5.
    const struct {
        int x, target, speed, frametime, after;
    } cases[] = {
        {0, 3000, 5, 16, 80},      {2950, 3000, 5, 16, 3000}, {3000, 0, 5, 16, 2920},     {3000, 0, 5, 0, 2995},
        {3000, 3000, 5, 16, 3000}, {0, 1000, 5, 1000, 1000},  {1000, -2000, 5, 100, 500},
    };
    for (const auto& t : cases) {
        game_piece p;
        fill(p, {"1"});
        p.x = t.x;
        p.targetx = t.target;
        p.slide(t.speed, t.frametime);
        EXPECT_EQ(p.x, t.after) << t.x << " -> " << t.target << " at " << t.frametime;
        // The redraw is asked for even if the piece already stood on its target, as in the case
        // from 3000 to 3000.
        EXPECT_EQ(p.getcell(0, 0)->redrawcount, 3);
    }
}

TEST(game_piece, angle_time_and_copies) {
    // The change is turns x 360 x frametime / 1000 degrees, so 2 turns a second over 100 ms add
    // 72. Fractions are cut off: half a turn a second over 16 ms is 2.88 and gives 2. With wrap,
    // 372 becomes 12 and 10 - 36 = -26 becomes 334; without it the angle may pass 360.
    const struct {
        int angle;
        double turns;
        bool wrap;
        int frametime, after;
    } cases[] = {{0, 2, false, 100, 72},
                 {300, 2, true, 100, 12},
                 {300, 2, false, 100, 372},
                 {0, 0.5, false, 16, 2},
                 {10, -1, true, 100, 334}};
    for (const auto& t : cases) {
        game_piece p;
        p.angle = t.angle;
        EXPECT_EQ(p.turnangle(t.turns, t.wrap, t.frametime), t.after);
        EXPECT_EQ(p.angle, t.after);
    }

    game_piece p;
    p.settimebase(10);
    EXPECT_EQ(p.elapsed(15), 5);
    EXPECT_EQ(p.elapsed(10), 0);
    // A time before the base gives 0, not a negative span.
    EXPECT_EQ(p.elapsed(9), 0);

    fillpiece(p, {"1.", ".2", ".."}, 4000, -1500);
    p.dropping = 1;
    // The lowest row is the last one holding a ball: the piece has three rows, but row 2 is empty.
    EXPECT_EQ(p.lowestrow(), 1);
    game_piece q;
    q.copyfrompiece(p);
    EXPECT_EQ(kinds(q), kinds(p));
    EXPECT_EQ(q.x, 4000);
    EXPECT_EQ(q.y, -1500);
    EXPECT_EQ(q.targetx, 4000);
    // The base was set before the piece was refilled; filling keeps it, and the copy takes it over
    // with the position and the dropping flag.
    EXPECT_EQ(q.timebase, 10);
    EXPECT_EQ(q.dropping, 1);
    EXPECT_EQ(game_piece().lowestrow(), 0);
}

TEST(game_piece, from_a_level_grid) {
    CLevelBallGrid level;
    level.setsize(3, 2);
    level.getcell(0, 0)->kind = 2;
    level.getcell(2, 1)->kind = 99;
    level.getcell(1, 1)->fixed = 1; // fixed counts on boards, not in pieces
    game_piece p;
    // The position starts away from 0 so that the checks below can tell a reset from a value that
    // was never touched.
    p.x = p.y = p.targetx = p.targety = 3000;
    p.setfromlevelgrid(level, player(1), false);
    EXPECT_EQ(kinds(p), (rows_t{"2..", "..W"}));
    EXPECT_EQ(p.getcell(0, 0)->owner, player(1));
    // An empty cell must get no owner, even though an owner was passed for the whole piece.
    EXPECT_EQ(p.getcell(1, 0)->owner, nullptr);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.targety, 0);

    // A layout larger than any array: the part that fits.
    level.setsize(99, 99);
    // Column 31, row 63 is the last cell that fits in 32 x 64, and the ball at 98, 98 lies beyond
    // it, so exactly one of the two must arrive.
    level.getcell(31, 63)->kind = 4;
    level.getcell(98, 98)->kind = 4;
    p.setfromlevelgrid(level, player(1), false);
    EXPECT_EQ(p.getcolumns(), 32);
    EXPECT_EQ(p.getrows(), 64);
    EXPECT_EQ(p.countballs(), 1);
}

} // namespace
