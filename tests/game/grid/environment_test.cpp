/*
 * These tests check what applyenvironment makes of the rules, the level board, the session and the
 * adventure's inventory, and how drop shapes fall once it has run. A test builds a testgame, sets
 * its inputs and only then calls applyenvironment, which turns them into cells, lines, prices and
 * player values. The results are read back from the grid and its players, from the calls the
 * session and view recorded, or from the captured log. For drop shapes, the dropshape helper fills
 * the drop order first, and each dropstep call afterwards stands for one turn of a player.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "game/game_ballkind.h"
#include "game/game_rule_pieceorder_operand.h"
#include "grid_fixture.h"

namespace {

using namespace grid_test;

// A null line reads as "(none)", so a table can expect a missing line in the same column as a
// shown one.
std::string text(const game_messageline* line) { return line ? line->text.c_str() : "(none)"; }

// Counts the rows that hold balls and, on the way, fails the test for a row that is only partly
// filled. The check doesn't stop the count, so the caller still gets a number to compare.
int filledrows(const game_grid& grid) {
    int n = 0;
    for (int r = 0; r < grid.getrows(); ++r) {
        int balls = 0;
        for (int c = 0; c < grid.getcolumns(); ++c) balls += !grid.getcell(c, r)->isempty();
        EXPECT_TRUE(balls == 0 || balls == grid.getcolumns()) << "row " << r;
        n += balls > 0;
    }
    return n;
}

// The wanted rows round down after the percentage is held to 0..100: 10 percent of 15 rows is 1.5,
// so 1 row, and 99 percent of 7 is 6.93, so 6.
TEST(game_grid_environment, the_initial_fill_takes_whole_rows_from_the_bottom) {
    const struct {
        int rows, percent, want;
        const char* line;
    } cases[] = {
        {15, 40, 6, "applying initial fill level: 40 percent = 6 of 15 rows."},
        {15, 10, 1, "applying initial fill level: 10 percent = 1 of 15 rows."},
        {15, 0, 0, "applying initial fill level: 0 percent = 0 of 15 rows."},
        {15, 100, 15, "applying initial fill level: 100 percent = 15 of 15 rows."},
        {15, 150, 15, "applying initial fill level: 100 percent = 15 of 15 rows."},
        {15, -5, 0, "applying initial fill level: 0 percent = 0 of 15 rows."},
        {7, 99, 6, "applying initial fill level: 99 percent = 6 of 7 rows."},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.line);
        // A new capture for each case empties the shared text. The 100 and 150 percent cases
        // expect the same line, so one left over from the first would satisfy the second.
        logcapture log;
        testgame g;
        g.grid.rules.height = t.rows;
        g.grid.rules.fillpercent = t.percent;
        g.grid.rules.colours = 3;
        // Starting at entry 0 lets the loop below compare ball i with table entry i.
        g.grid.rules.randomindex = 0;
        g.grid.applyenvironment(false);
        EXPECT_EQ(filledrows(g.grid), t.want);
        // The grid reports the share of whole rows it filled, not the percentage asked for: 6 of 7
        // rows gives 600 / 7 = 85, though the rules said 99.
        EXPECT_EQ(g.grid.fillpercent(), t.want * 100 / t.rows);
        EXPECT_TRUE(log.has(t.line)) << logcapture::text();
        // Fill balls belong to nobody and take their colours from the grid's table, in order:
        // from the bottom row upwards, each row from the left.
        EXPECT_EQ(g.grid.rules.randomindex, t.want * 10);
        for (int i = 0; i < t.want * 10; ++i) {
            // Ball i is turned back into its cell in a grid 10 columns wide: i = 23 of 15 rows is
            // column 3, row 14 - 2 = 12.
            const game_ball* b = g.grid.getcell(i % 10, t.rows - 1 - i / 10);
            // With 3 colours an entry maps to the kinds 1 to 3; an entry of 7 gives 7 % 3 + 1 = 2.
            EXPECT_EQ(b->kind, g.grid.rules.randomtable[i] % 3 + 1);
            EXPECT_EQ(b->owner, nullptr);
        }
    }
}

TEST(game_grid_environment, the_state_a_game_starts_in) {
    const struct {
        const char* name;
        bool arcade, skip;
        int gametype;
        int state;
        bool attractline;
    } cases[] = {
        {"arcade demonstration", true, false, 0, game_gridstate_attract, true},
        {"arcade, a key pressed", true, true, 0, game_gridstate_intro, false},
        {"network game", false, false, 2, game_gridstate_netsetup, false},
        {"practice", false, false, 0, game_gridstate_intro, false},
        {"adventure", false, false, 1, game_gridstate_intro, false},
        {"custom level", false, true, 3, game_gridstate_intro, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        testgame g;
        g.session.isarcade = t.arcade;
        g.session.type = t.gametype;
        g.grid.applyenvironment(t.skip);
        EXPECT_EQ(g.grid.state, t.state);
        EXPECT_EQ(g.grid.attractline != nullptr, t.attractline);
        // Setting up doesn't announce the state to the session, not even for the network game.
        EXPECT_TRUE(g.session.sentstates.empty());
        EXPECT_EQ(g.grid.clock, 0);
        EXPECT_EQ(g.grid.introclock, 0);
    }
}

TEST(game_grid_environment, level_games_build_the_board_from_the_level) {
    // Type 0 is the contrast: it gets the same board as the others and must ignore it.
    for (int gametype : {0, 1, 3, 4}) {
        SCOPED_TRACE(gametype);
        testgame g;
        g.session.type = gametype;
        g.grid.rules.name = "Rules Name";
        g.grid.rules.width = 40; // more than a grid can be
        CLevelBallGrid& board = g.grid.levelboard;
        board.setsize(5, 4);
        board.name = "The Pit";
        // Each marked cell tries one rule of the copy: 97 with fixed 1 comes through unchanged,
        // 130 becomes some colour, 108 becomes 99, and a negative fixed becomes 0.
        board.getcell(0, 3)->kind = 97;
        board.getcell(0, 3)->fixed = 1;
        board.getcell(4, 0)->kind = 130;
        board.getcell(2, 2)->kind = 108;
        board.getcell(3, 2)->kind = 5;
        board.getcell(3, 2)->fixed = -4;
        g.grid.applyenvironment(false);
        if (gametype == 0) {
            // Practice: the rules give the size, and the level name is the rules' name.
            EXPECT_EQ(g.grid.getcolumns(), 32);
            EXPECT_EQ(g.grid.getrows(), 15);
            EXPECT_TRUE(g.grid.isempty());
            EXPECT_STREQ(g.grid.levelname.c_str(), "Rules Name");
            continue;
        }
        EXPECT_EQ(g.grid.getcolumns(), 5);
        EXPECT_EQ(g.grid.getrows(), 4);
        EXPECT_STREQ(g.grid.levelname.c_str(), "The Pit");
        EXPECT_EQ(g.grid.getcell(0, 3)->kind, 97);
        EXPECT_EQ(g.grid.getcell(0, 3)->fixed, 1);
        // Only that it is a colour is checked, not which one.
        EXPECT_TRUE(game_iscolour(g.grid.getcell(4, 0)->kind));
        EXPECT_EQ(g.grid.getcell(2, 2)->kind, 99);
        EXPECT_EQ(g.grid.getcell(3, 2)->fixed, 0);
        EXPECT_EQ(board.getcell(4, 0)->kind, 130); // the board itself stays as loaded
        EXPECT_EQ(g.grid.getcell(0, 0)->owner, nullptr);
    }
    // A level without a name shows the rules' name; a board larger than a grid is cut.
    testgame g;
    g.session.type = 3;
    g.grid.rules.name = "Rules Name";
    g.grid.levelboard.setsize(99, 99);
    // Column 31, row 63 is the last cell that fits a grid of 32 x 64. Finding its ball in the same
    // place shows that the board is cut at its far edges, not shifted or scaled.
    g.grid.levelboard.getcell(31, 63)->kind = 2;
    g.grid.applyenvironment(false);
    EXPECT_STREQ(g.grid.levelname.c_str(), "Rules Name");
    EXPECT_EQ(g.grid.getcolumns(), 32);
    EXPECT_EQ(g.grid.getrows(), 64);
    EXPECT_EQ(g.grid.getcell(31, 63)->kind, 2);
}

// A limit of 1 takes the singular, and zero or a negative limit shows no line. Time is minutes and
// seconds without hours, so 3600 seconds reads 60:00.
TEST(game_grid_environment, limit_lines) {
    const struct {
        int pieces, score, seconds;
        const char *pieceline, *scoreline, *timeline;
    } cases[] = {
        {1, 1, 90, "1 piece remaining.", "1 point needed to win!", "Time left: 1:30"},
        {2, 2500, 59, "2 pieces remaining.", "2500 points needed to win!", "Time left: 0:59"},
        {0, 0, 0, "(none)", "(none)", "(none)"},
        {-3, -1, -60, "(none)", "(none)", "(none)"},
        {5, 0, 3600, "5 pieces remaining.", "(none)", "Time left: 60:00"},
    };
    for (const auto& t : cases) {
        testgame g;
        g.grid.rules.piecelimit = t.pieces;
        g.grid.rules.scorelimit = t.score;
        g.grid.rules.timelimit = t.seconds;
        // A count left from an earlier game, which the set-up has to put back to 0.
        g.grid.piecesplaced = 9;
        g.grid.applyenvironment(false);
        EXPECT_EQ(text(g.grid.piecelimitline), t.pieceline);
        EXPECT_EQ(text(g.grid.scorelimitline), t.scoreline);
        EXPECT_EQ(text(g.grid.timelimitline), t.timeline);
        // The rules give seconds and the grid counts milliseconds: 90 becomes 90000, while -60
        // becomes 0 and not a negative time.
        EXPECT_EQ(g.grid.timeleft, t.seconds > 0 ? t.seconds * 1000 : 0);
        EXPECT_EQ(g.grid.piecesplaced, 0);
    }
    // Lines from an earlier set-up are gone.
    testgame g;
    g.grid.addmessageline("old");
    g.grid.rules.timelimit = 10;
    g.grid.applyenvironment(false);
    // The second set-up has no time limit, so the list must be emptied and the pointer to the old
    // line cleared with it.
    g.grid.rules.timelimit = 0;
    g.grid.applyenvironment(false);
    EXPECT_TRUE(g.grid.messagelines.empty());
    EXPECT_EQ(g.grid.timelimitline, nullptr);
}

TEST(game_grid_environment, prices_come_from_the_rules_and_a_decoy_costs_a_tenth) {
    for (int stepflag : {1, 0}) {
        testgame g;
        g.grid.rules.pricestepflag = stepflag;
        // Base prices are indexed by kind - 100, so entry 5 is the price of kind 105; as a decoy
        // it costs 480 / 10 = 48.
        g.grid.rules.baseprices[5] = 480;
        g.grid.applyenvironment(false);
        const game_powerupprice& p = g.grid.prices[0];
        EXPECT_EQ(p.baseprice, 500);
        EXPECT_EQ(p.lowerbound, 300);
        EXPECT_EQ(p.upperbound, 700);
        EXPECT_EQ(p.currentprice, 500);
        EXPECT_EQ(p.flag, 1);
        EXPECT_EQ(p.step, stepflag ? 10 : 0);
        EXPECT_EQ(g.grid.getprice(100, false), 500);
        EXPECT_EQ(g.grid.getprice(100, true), 50);
        EXPECT_EQ(g.grid.getprice(105, true), 48);
        g.grid.adjustprice(105, 1, 1);
        EXPECT_EQ(g.grid.getprice(105, false), 480);
        // Kinds outside the price table cost 0. Less 100, these would index it at -1, 64, -107 and
        // far beyond its end.
        for (int kind : {99, 164, -7, 1 << 30}) EXPECT_EQ(g.grid.getprice(kind, false), 0) << kind;
    }
}

TEST(game_grid_environment, players_start_with_the_rules_speed_and_score) {
    logcapture log;
    testgame g;
    g.grid.rules.startspeedlevel = 12;
    g.grid.rules.startscore = 250;
    testplayer& first = g.addplayer("One");
    testplayer& second = g.addplayer("Two");
    // Both scores differ from the start score, which shows who receives it: the first player gets
    // 250 and the second keeps 66. The speed level goes to both, with 12 held to 9.
    first.score = 77;
    second.score = 66;
    g.grid.applyenvironment(false);
    EXPECT_EQ(first.speedlevel, 9);
    EXPECT_EQ(second.speedlevel, 9);
    EXPECT_EQ(first.score, 250);
    EXPECT_EQ(second.score, 66);
    EXPECT_EQ(first.fills, 1);
    EXPECT_EQ(second.fills, 1);
    for (const char* line : {"\ngame_grid::applyenvironment: entered function.",
                             "\ngame_grid::applyenvironment: not adventure mode! gridsize: 10x15.",
                             "\ngame_grid::applyenvironment: total players: 2.",
                             "\ngame_grid::applyenvironment: setting up starting stats for player 1 of 2.",
                             "\ngame_grid::applyenvironment: setting up starting stats for player 2 of 2.",
                             "\ngame_grid::applyenvironment: done!"})
        EXPECT_TRUE(log.has(line)) << line;
    EXPECT_EQ(g.view.clears, 1);
    EXPECT_EQ(g.view.precreates, 1);
    EXPECT_EQ(g.view.erasersmade, 1);
    // No players: nothing to start.
    testgame empty;
    // The start score belongs to the first player, so a grid without one must get through the
    // set-up without reaching for it.
    empty.grid.rules.startscore = 10;
    empty.grid.applyenvironment(false);
}

TEST(game_grid_environment, the_inventory_starts_from_the_adventure) {
    testgame g;
    g.grid.rules.inventoryflag = 1;
    g.grid.loadinventory(); // no adventure: nothing changes
    EXPECT_EQ(g.grid.startinventory[3], 0);
    g.session.hasadventure = true;
    g.session.adventure[3] = 4;
    g.session.adventure[63] = 1;
    // loadinventory has to come before applyenvironment: it fills startinventory, which the set-up
    // then copies over the inventory. The 9 placed below is overwritten with 0, so old counts
    // aren't added to.
    g.grid.loadinventory();
    g.grid.inventory[0] = 9;
    g.grid.applyenvironment(false);
    EXPECT_EQ(g.grid.inventory[3], 4);
    EXPECT_EQ(g.grid.inventory[63], 1);
    EXPECT_EQ(g.grid.inventory[0], 0);
    EXPECT_EQ(g.view.inventorymode, 1);
}

// Builds a shape one column wide with its ball in the lower of two rows, so the ball's column in
// the grid is the drop column itself. The caller moves it into the drop order, which then owns it.
std::unique_ptr<CLevelBallGrid> dropshape(int b, int a, int column, int columnend, int kind = 4) {
    auto s = std::make_unique<CLevelBallGrid>();
    s->setsize(1, 2);
    s->getcell(0, 1)->kind = kind;
    s->dropdelayb = b;
    s->dropdelaya = a;
    s->dropcolumn = column;
    s->dropcolumnend = columnend;
    return s;
}

TEST(game_grid_environment, drop_shapes_wait_their_turns_then_fall_at_once) {
    const struct {
        // The waits follow the smaller of b and a - 1: 5, 5 waits 4 turns, 1, 5 waits 1 and 3, 9
        // waits 3. If either delay is negative the shape never falls.
        int b, a;
        int waits; // player turns before the shape falls; -1 never
    } cases[] = {{1, 1, 0}, {5, 5, 4}, {5, 1, 0}, {1, 5, 1}, {3, 9, 3}, {-1, 5, -1}, {5, -1, -1}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.b << ", " << t.a);
        testgame g;
        testplayer& p = g.addplayer();
        g.grid.rules.droporder.items.push_back(dropshape(t.b, t.a, 4, 4));
        g.grid.applyenvironment(false);
        int turns = 0;
        // The call that drops the shape is counted too, hence turns - 1 below: for 5, 5 the fifth
        // call drops it after 4 waits. The bound of 12 ends the cases that never fall.
        for (; turns < 12 && g.grid.isempty(); ++turns) g.grid.dropstep(p);
        EXPECT_EQ(g.grid.isempty() ? -1 : turns - 1, t.waits);
        if (t.waits < 0) continue;
        // Placed at once in its column, owned by the player, without erasers.
        const game_ball* b = g.grid.getcell(4, 1);
        EXPECT_EQ(b->kind, 4);
        EXPECT_EQ(b->owner, p.asowner());
        // The drop order is read once: nothing follows.
        EXPECT_EQ(g.grid.dropshape.dropdelayb, -1);
        EXPECT_EQ(g.grid.dropshape.dropdelaya, -1);
    }
}

// The end column is excluded: for 2 to 5 an entry of 7 gives 2 + 7 % 3 = 3. An end at or before
// the start takes the start column and uses no table entry.
TEST(game_grid_environment, a_drop_column_is_drawn_from_its_range) {
    const struct {
        int column, end, entry;
        int want;
        int draws;
    } cases[] = {{2, 5, 7, 3, 1}, {3, 3, 7, 3, 0}, {6, 2, 7, 6, 0}, {0, 10, 19, 9, 1}, {-40, 3, 0, -40, 1}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.column << ".." << t.end);
        testgame g;
        testplayer& p = g.addplayer();
        g.grid.rules.droporder.items.push_back(dropshape(1, 1, t.column, t.end));
        g.grid.applyenvironment(false);
        // Planted after the set-up, at the entry the next draw will read; the index wraps at 1000.
        g.grid.rules.randomtable[g.grid.rules.randomindex % 1000] = t.entry;
        const int before = g.grid.rules.randomindex;
        g.grid.dropstep(p);
        EXPECT_EQ(g.grid.rules.randomindex - before, t.draws);
        int found = -1;
        for (int c = 0; c < g.grid.getcolumns(); ++c)
            if (!g.grid.getcell(c, 1)->isempty()) found = c;
        EXPECT_EQ(found, t.want >= 0 ? t.want : -1); // outside the grid the balls are lost
        // The player's current piece carries the position in thousandths of a column, and keeps it
        // even when the column lies outside the grid, as -40000 does.
        EXPECT_EQ(p.current.x, t.want * 1000);
    }
}

TEST(game_grid_environment, the_drop_order_is_read_once_and_its_random_pieces_fall_at_column_0) {
    testgame g;
    testplayer& p = g.addplayer();
    auto& order = g.grid.rules.droporder;
    order.items.push_back(dropshape(1, 1, 5, 5, 2));
    order.items.push_back(
        std::make_unique<game_rule_pieceorder_operand>(game_rule_pieceorder_operand::type_randompiece));
    g.grid.applyenvironment(false);
    // The set-up has already read the first shape. Each dropstep that drops a shape then reads the
    // next one, and at the end of the order the delays become -1, which means nothing is waiting.
    EXPECT_EQ(g.grid.dropshape.dropcolumn, 5);
    g.grid.dropstep(p);
    EXPECT_EQ(g.grid.dropshape.width, 3);
    EXPECT_EQ(g.grid.dropshape.dropcolumn, 0);
    EXPECT_EQ(g.grid.dropshape.dropdelaya, 1);
    g.grid.dropstep(p);
    EXPECT_TRUE(order.atend());
    EXPECT_EQ(g.grid.dropshape.dropdelaya, -1);
    // An empty drop order drops nothing.
    testgame h;
    h.grid.applyenvironment(false);
    EXPECT_EQ(h.grid.dropshape.dropdelayb, -1);
}

} // namespace
