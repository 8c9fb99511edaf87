/*
 * Checks which pieces a game_rule_pieceorder hands out, and when, for fixed pieces, loops, pools
 * and random pieces. Small factories make the items, fill() moves them into an order and rewinds
 * it, and sequence() calls getnextpiece() repeatedly and turns the answers into a string such as
 * "ABABC". Draws come from the random table of the game_rules that holds the order;
 * pieceordersettable() fixes it beforehand, and randomindex tells afterwards how many entries were
 * used. The later tests cover the random 3 x 3 piece, the moment placeholders are resolved,
 * copying, and the parameter descriptions of operands.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include "game/CLevelBallGrid.h"
#include "game/game_rule_pieceorder.h"
#include "game/game_rule_pieceorder_operand.h"
#include "game/game_rules.h"

namespace {

using item = std::unique_ptr<CPieceOrderableItem>;
using operand = game_rule_pieceorder_operand;

// A fixed piece known by its name: one ball of colour 1.
item piece(const char* name, int kind = 1) {
    auto g = std::make_unique<CLevelBallGrid>();
    g->setsize(1, 1);
    g->name = name;
    // Colour 1 stays as it is when the piece is taken and costs no draw, so fixed pieces do not
    // shift the table entries a case relies on.
    g->getcell(0, 0)->kind = kind;
    return g;
}
// p1 and p2 bound the number of rounds, both ends included; -1 as p1 means without end. The pool
// factory below uses the same pair for its number of pulls.
item loop(int p1, int p2) { return std::make_unique<operand>(operand::type_loopstart, p1, p2); }
item endloop() { return std::make_unique<operand>(operand::type_loopend); }
item pool(int p1, int p2) { return std::make_unique<operand>(operand::type_poolstart, p1, p2); }
item endpool() { return std::make_unique<operand>(operand::type_poolend); }
item delay(int p1, int p2) { return std::make_unique<operand>(operand::type_delay, p1, p2); }
item randompiece() { return std::make_unique<operand>(operand::type_randompiece); }

template <class... Items>
void fill(game_rule_pieceorder& order, Items... items) {
    // Clearing comes first and rewinding last, so that no position, open loop or pool from an
    // earlier case carries over into the new items. The items arrive by value because a unique_ptr
    // can be moved but not copied.
    order.clear();
    (order.items.push_back(std::move(items)), ...);
    order.rewind();
}

// Names of the next n pieces: a fixed piece by its name, "R" for a random piece, "-" when the
// order has nothing left.
std::string sequence(game_rule_pieceorder& order, int n, bool nowrap = false) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        CLevelBallGrid g;
        // A random piece leaves this name alone and makes the grid 3 x 3, while a fixed piece
        // brings its own name. The grid must be new in each round, or the name of the piece before
        // would hide a random one.
        g.name = "?";
        if (order.getnextpiece(g, nowrap) < 0)
            out += '-';
        else if (g.width == 3 && g.height == 3 && std::string(g.name.c_str()) == "?")
            out += 'R';
        else
            out += g.name.c_str();
    }
    return out;
}

// Draws beyond the list are 0, which means the lowest count of a range and the first piece of a
// pool.
void pieceordersettable(game_rules& rules, std::initializer_list<int> values) {
    std::fill(std::begin(rules.randomtable), std::end(rules.randomtable), 0);
    int i = 0;
    for (int v : values) rules.randomtable[i++] = v;
    rules.randomindex = 0;
}

TEST(game_rule_pieceorder, sequences_of_loops_pools_and_random_pieces) {
    game_rules rules; // its table: every draw 0 unless a case says otherwise
    auto& order = rules.playerorder;
    const struct {
        const char* name;
        // The order is built when the case runs, because all cases share the one order inside
        // rules.
        std::function<void()> build;
        std::initializer_list<int> table;
        bool nowrap;
        const char* want;
    } cases[] = {
        {"the default order: a random piece every time", [&] { fill(order, randompiece()); }, {}, false, "RRRRRR"},
        {"a loop of three around two pieces, then on (and round again)",
         [&] { fill(order, loop(3, 3), piece("A"), piece("B"), endloop(), piece("C")); },
         {},
         false,
         "ABABABCABAB"},
        {"the loop's count is drawn from its range: 1 + 2",
         [&] { fill(order, loop(1, 3), piece("A"), endloop(), piece("B")); },
         {2},
         false,
         "AAAB"},
        {"an empty range counts its minimum",
         [&] { fill(order, loop(2, 1), piece("A"), endloop(), piece("B")); },
         {},
         false,
         "AAB"},
        {"nested loops",
         [&] { fill(order, loop(2, 2), piece("A"), loop(2, 2), piece("B"), endloop(), endloop()); },
         {},
         false,
         "ABBABBABB"},
        {"an infinite loop repeats for ever",
         [&] { fill(order, loop(-1, 5), piece("A"), endloop(), piece("B")); },
         {},
         false,
         "AAAAAAAAAAAA"},
        {"a loop end without a start is passed over",
         [&] { fill(order, piece("A"), endloop(), piece("B")); },
         {},
         false,
         "ABAB"},
        {"a delay is passed over", [&] { fill(order, piece("A"), delay(1, 5), piece("B")); }, {}, false, "ABAB"},
        {"a finite pool pulls its count, then moves on past its end",
         [&] { fill(order, pool(2, 2), piece("A"), piece("B"), endpool(), piece("C")); },
         {0, 0, 1, 0, 1, 0},
         false,
         "ABCBACAA"},
        {"an infinite pool draws from its pieces for ever",
         [&] { fill(order, pool(-1, -1), piece("A"), piece("B"), endpool(), piece("C")); },
         {1, 0, 0, 1, 1},
         false,
         "BAABBAAAA"},
        {"a pool inside a pool is passed over",
         [&] { fill(order, pool(-1, -1), piece("A"), pool(1, 1), piece("B"), endpool(), endpool()); },
         {1, 0},
         false,
         "BAAA"},
        {"a pool without an end takes the rest of the order",
         [&] { fill(order, piece("A"), pool(1, 1), piece("B"), piece("C")); },
         {0, 1},
         false,
         "ACA"},
        {"read without wrapping: once, then nothing",
         [&] { fill(order, piece("A"), loop(2, 2), piece("B"), endloop()); },
         {},
         true,
         "ABB--"},
        {"an empty order without wrapping has nothing", [&] { fill(order); }, {}, true, "--"},
    };
    // In the finite pool case the first 0 sets the count to 2, then 0 and 1 pull A and B, and C
    // follows. After wrapping, 0 sets the count again and 1 and 0 pull B and A. Past the list the
    // zeros give A twice, hence ABCBACAA. An infinite pool takes no draw for its count, so there
    // the first entry, 1, already pulls B.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        pieceordersettable(rules, t.table);
        t.build();
        // The length of the wanted string sets how many pieces are read, so a longer string is
        // what takes a case past the wrap.
        EXPECT_EQ(sequence(order, static_cast<int>(std::string(t.want).size()), t.nowrap), t.want);
    }
}

// With wrapping, an order that can make nothing falls back to a random piece; without it
// getnextpiece() reports failure. Either way the call has to return. An endless empty loop keeps
// the piece behind it from being reached, while an empty pool is stepped over and A still comes.
TEST(game_rule_pieceorder, orders_that_cannot_make_a_piece_end_in_bounded_steps) {
    game_rules rules;
    auto& order = rules.playerorder;
    const struct {
        const char* name;
        std::function<void()> build;
        const char* wrapped; // with wrapping
        const char* once;    // without
    } cases[] = {
        {"empty", [&] { fill(order); }, "RRR", "---"},
        {"a loop around nothing", [&] { fill(order, loop(3, 3), endloop()); }, "RRR", "---"},
        {"an infinite loop around nothing", [&] { fill(order, loop(-1, 1), endloop()); }, "RRR", "---"},
        {"a delay only", [&] { fill(order, delay(1, 5)); }, "RRR", "---"},
        {"a loop end only", [&] { fill(order, endloop()); }, "RR", "--"},
        {"an empty finite pool", [&] { fill(order, pool(2, 2), endpool()); }, "RRR", "---"},
        {"an empty infinite pool", [&] { fill(order, pool(-1, -1), endpool()); }, "RRR", "---"},
        {"an empty pool before a piece", [&] { fill(order, pool(-1, -1), endpool(), piece("A")); }, "AAA", "A--"},
        {"an endless empty loop before a piece", [&] { fill(order, loop(-1, 1), endloop(), piece("A")); }, "RR", "--"},
        {"an endless loop inside a pool fills the pool to its limit",
         [&] { fill(order, pool(1, 1), loop(-1, 1), piece("A"), endloop(), endpool()); }, "AAA", "AAA"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // The table is all zeros, so the second reading needs no new table even though the first
        // has used entries.
        pieceordersettable(rules, {});
        t.build();
        EXPECT_EQ(sequence(order, static_cast<int>(std::string(t.wrapped).size())), t.wrapped);
        // Built again because the first reading moved the position and may have left a loop or
        // pool open.
        t.build();
        EXPECT_EQ(sequence(order, static_cast<int>(std::string(t.once).size()), true), t.once);
        // Gathering the pieces of a pool that contains an endless loop would not come to the
        // pool's end, so the size limit is what stops it.
        EXPECT_LE(order.pool.size(), game_rule_pieceorder::maxpoolsize);
    }
}

TEST(game_rule_pieceorder, loop_and_pool_counts_take_one_draw_or_none) {
    // Counts from p1..p2: -1 is for ever without a draw, an empty range its minimum without
    // a draw, any other range p1 + draw(p2 - p1 + 1). Each pull from the pool of one piece takes
    // draw(1); the piece after the pool wraps round to a new count.
    const struct {
        // entry is the first table value and the rest are 0. For 2..6, 7 % 5 = 2 gives 2 + 2 = 4
        // pulls; for 0..2, 4 % 3 = 1 gives a single one.
        int p1, p2, entry;
        const char* want;
        // Written as count draw, pulls, next count draw: 2..6 uses 1 + 4 + 1 = 6 entries. The
        // empty range 5..4 draws for neither count, which leaves its five pulls.
        int index; // table entries used
    } cases[] = {
        {3, 3, 7, "AAAB", 1 + 3 + 1}, {2, 6, 7, "AAAAB", 1 + 4 + 1},          {5, 4, 7, "AAAAAB", 0 + 5 + 0},
        {0, 2, 4, "AB", 1 + 1 + 1},   {-1, 9, 7, "AAAAAAAAAAAAAAAAAAAA", 20},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.p1 << ".." << t.p2);
        game_rules rules;
        pieceordersettable(rules, {t.entry});
        auto& order = rules.playerorder;
        fill(order, pool(t.p1, t.p2), piece("A"), endpool(), piece("B"));
        EXPECT_EQ(sequence(order, static_cast<int>(std::string(t.want).size())), t.want);
        EXPECT_EQ(rules.randomindex, t.index);
        if (t.p1 == -1) {
            // Twenty pulls have not lowered the number, so it marks a pool without end and is not
            // a count that runs out.
            EXPECT_EQ(order.poolremaining, 999999);
        }
    }
}

// The draws are, in order, centre colour, axis, side, second colour and percent. In the first case
// 3 % 7 + 1 = 4 is the centre, axis 1 means sideways, side 1 means right, and 5 % 7 + 1 = 6 is the
// second ball. Axis 0 means up or down, where side 0 is above and 1 is below. Without colours both
// colour draws fall away, which leaves three.
TEST(game_rule_pieceorder, a_random_piece_is_a_centre_ball_and_maybe_one_beside_it) {
    const struct {
        const char* name;
        int colours, single;
        std::initializer_list<int> table;
        int centre;
        int column, row, second; // second 0: removed
        int draws;
    } cases[] = {
        {"right of the centre", 7, 10, {3, 1, 1, 5, 100}, 4, 2, 1, 6, 5},
        {"left of the centre", 7, 10, {3, 2, 0, 5, 100}, 4, 0, 1, 6, 5},
        {"below the centre", 7, 10, {0, 0, 1, 6, 50}, 1, 1, 2, 7, 5},
        {"above the centre, then removed", 7, 10, {0, 0, 0, 2, 9}, 1, 1, 0, 0, 5},
        {"single-ball percent 100 removes it below a draw of 100", 3, 100, {1, 0, 0, 2, 99}, 2, 1, 0, 0, 5},
        {"no colours: colour 1 without a draw", 0, 0, {1, 1}, 1, 2, 1, 1, 3},
        {"more colours than images: drawn from seven", 50, 0, {13, 0, 1, 20, 0}, 7, 1, 2, 7, 5},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        game_rules rules;
        rules.colours = t.colours;
        // The second ball goes when the last draw is below this percent: with 10, a draw of 9
        // removes it, while 50 and 100 keep it. With 0 even a draw of 0 keeps it.
        rules.singleballpercent = t.single;
        pieceordersettable(rules, t.table);
        CLevelBallGrid g;
        rules.playerorder.randompiece(g);
        ASSERT_EQ(g.width, 3);
        ASSERT_EQ(g.height, 3);
        EXPECT_EQ(g.getcell(1, 1)->kind, t.centre);
        // All nine cells are counted, so a ball in a place the case does not name would also be
        // noticed.
        int balls = 0;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) balls += g.getcell(c, r)->kind != 0;
        EXPECT_EQ(balls, t.second ? 2 : 1);
        if (t.second) {
            EXPECT_EQ(g.getcell(t.column, t.row)->kind, t.second);
        }
        EXPECT_EQ(rules.randomindex, t.draws);
    }
    // An order of no rules draws from the runtime generator, with seven colours.
    game_rule_pieceorder unbound;
    // No table fixes these draws, so the range is tried many times in place of one known result.
    for (int i = 0; i < 50; ++i) {
        CLevelBallGrid g;
        unbound.randompiece(g);
        EXPECT_GE(g.getcell(1, 1)->kind, 1);
        EXPECT_LE(g.getcell(1, 1)->kind, 7);
    }
}

TEST(game_rule_pieceorder, placeholders_are_resolved_when_a_piece_is_taken_not_when_pooled) {
    game_rules rules;
    // With four colours a 130 is drawn over three, so colour 4 does not come from it.
    rules.colours = 4;
    pieceordersettable(rules, {0, 0, 0, 2});
    auto& order = rules.playerorder;
    // The pool is endless, so the same pooled piece can be pulled again and again. Resolving it
    // inside the pool would freeze one colour for all later pulls; the result belongs in g alone.
    fill(order, pool(-1, -1), piece("P", 130), endpool());
    CLevelBallGrid g;
    ASSERT_EQ(order.getnextpiece(g, false), 0);
    ASSERT_EQ(order.pool.size(), 1u);
    EXPECT_EQ(order.pool[0]->getcell(0, 0)->kind, 130); // kept as it stands
    EXPECT_EQ(g.getcell(0, 0)->kind, 1);                // 0 % 3 + 1
    fill(order, piece("W", 108), piece("K", 123), piece("X", 131));
    // Resolving changes the kinds but not the names, so the pieces can still be told apart.
    EXPECT_EQ(sequence(order, 3), "WKX");
    // What each kind turns into depends on the draws, and 131 may even leave the cell empty, so
    // the check is that no placeholder and neither of 108 and 123 is left.
    for (int kind : {108, 123, 127, 128, 129, 130, 131}) {
        fill(order, piece("Q", kind));
        order.getnextpiece(g, false);
        EXPECT_FALSE(g.getcell(0, 0)->kind == 108 || g.getcell(0, 0)->kind == 123 ||
                     (g.getcell(0, 0)->kind >= 127 && g.getcell(0, 0)->kind <= 131))
            << kind;
    }
}

TEST(game_rule_pieceorder, a_copy_reads_on_from_the_same_place_with_its_own_rules) {
    game_rules a;
    pieceordersettable(a, {0, 0, 0, 0, 0, 0, 0, 0});
    fill(a.playerorder, piece("S"), pool(-1, -1), piece("X"), piece("Y"), endpool());
    // Stops in the middle of an endless pool, so the copy has to take over the open pool as well
    // as the items.
    EXPECT_EQ(sequence(a.playerorder, 2), "SX");

    game_rules b;
    // Filled with one value so that b's place in its table does not matter: 1 % 2 = 1 picks the
    // second piece, Y.
    std::fill(std::begin(b.randomtable), std::end(b.randomtable), 1);
    b.playerorder.copy(a.playerorder);
    // The copy must stay bound to its own rules. Had it taken over a's pointer, it would draw a's
    // zeros and give X, and use up a's entries.
    EXPECT_EQ(b.playerorder.rules, &b);
    EXPECT_EQ(b.playerorder.position, a.playerorder.position);
    EXPECT_EQ(b.playerorder.poolremaining, 999999);
    EXPECT_EQ(sequence(b.playerorder, 3), "YYY"); // b's table: every draw 1
    EXPECT_EQ(sequence(a.playerorder, 3), "XXX"); // a's table: every draw 0

    // Items and pool are the copy's own.
    dynamic_cast<CLevelBallGrid&>(*b.playerorder.items[0]).name = "changed";
    b.playerorder.pool[0]->name = "changed";
    // The items are held by their base type, so the name is reached through a cast to a reference,
    // which throws if the item is not a grid.
    EXPECT_STREQ(dynamic_cast<CLevelBallGrid&>(*a.playerorder.items[0]).name.c_str(), "S");
    EXPECT_STREQ(a.playerorder.pool[0]->name.c_str(), "X");
}

// Types 0, 2 and 3 have two parameters each, for loops, pools and delays. The other known types
// have none, and an unknown type or a third parameter gives null as well. For loops and pools the
// minimum may be -1, while the maximum starts at 1.
TEST(game_rule_pieceorder_operand, parameter_descriptions_for_editors) {
    const struct {
        int type, parameter;
        bool described;
        int minimum, maximum;
        const char* label;
    } cases[] = {
        {0, 1, true, -1, 9999, "Minimum Iterations (1 to 9999, -1 = infinite)"},
        {0, 2, true, 1, 9999, "Maximum Iterations (1 to 9999)"},
        {2, 1, true, -1, 9999, "Min # of pieces to pull from this pool (1-9999, -1 = infinite)"},
        {2, 2, true, 1, 9999, "Max # of pieces to pull from this pool (1-9999)"},
        {3, 1, true, 1, 999999, "Minimum Delay, in seconds (1 to 999999):"},
        {3, 2, true, 1, 999999, "Maximum Delay, in seconds (1 to 999999):"},
        {1, 1, false, 0, 0, nullptr},
        {4, 2, false, 0, 0, nullptr},
        {5, 1, false, 0, 0, nullptr},
        {0, 3, false, 0, 0, nullptr},
        {9, 1, false, 0, 0, nullptr},
    };
    for (const auto& t : cases) {
        const auto* d = operand::describeparameter(t.type, t.parameter);
        ASSERT_EQ(d != nullptr, t.described) << t.type << " p" << t.parameter;
        // The fields below are read through the pointer, so cases that expect null must stop here.
        if (!d) continue;
        EXPECT_EQ(d->minimum, t.minimum);
        EXPECT_EQ(d->maximum, t.maximum);
        EXPECT_STREQ(d->label, t.label);
    }
}

} // namespace
