/*
 * Checks the stored form of single grids and of whole piece orders against raw bytes. le(), text()
 * and cat() put the expected records together, and saved() and loadbytes() are templates so that
 * the same round trip serves both CLevelBallGrid and game_rule_pieceorder. The tests go through
 * the exact layout of a record, its three formats, the reasons loadfile() gives for a refusal, the
 * size limits, what copy() carries over, and an order read back complete or cut short.
 */
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>
#include "engine/uti/uti_byteblob.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rule_pieceorder.h"
#include "game/game_rule_pieceorder_operand.h"

namespace {

using bytes = std::vector<unsigned char>;

// Four bytes a value, low byte first: 300 gives 44, 1, 0, 0.
bytes le(std::initializer_list<int32_t> values) {
    bytes b;
    for (int32_t v : values)
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k)));
    return b;
}

bytes cat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Characters alone, without a length. A stored text therefore needs its length before it, as in
// le({4}) and then "Exit".
bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

template <class T>
bytes saved(const T& item) {
    uti_byteblob blob;
    item.save(blob);
    return bytes(blob.getdataptr(), blob.getdataptr() + blob.getsize());
}

template <class T>
int loadbytes(T& item, const bytes& b, int* consumed = nullptr) {
    uti_byteblob blob;
    blob.setdata(b.data(), static_cast<int>(b.size()));
    int rc = 0;
    // The order's load() returns nothing and the grid's returns a result. The branch is chosen at
    // compile time because assigning a void call to rc would not compile; for the order, rc stays
    // 0.
    if constexpr (std::is_void_v<decltype(item.load(blob))>)
        item.load(blob);
    else
        rc = item.load(blob);
    if (consumed) *consumed = blob.seek(0, 1);
    return rc;
}

TEST(CLevelBallGrid, a_one_cell_exit_level_is_80_bytes) {
    CLevelBallGrid g;
    g.setsize(1, 1);
    g.name = "Exit";
    g.secondtext = "easy.rul";
    g.getcell(0, 0)->kind = 97;
    // After kind 97 come the cell's 8 reserved bytes, then the drop columns 0, 0 and the drop
    // delays 1, 1 of a fresh grid.
    const bytes want = cat({text("MLVL1.02"), le({0}), le({4}), text("Exit"), le({0}), le({8}), text("easy.rul"),
                            le({1, 1}), le({0, 0, 97}), le({0, 0}), le({0, 0}), le({1, 1})});
    ASSERT_EQ(want.size(), 80u);
    EXPECT_EQ(saved(g), want);
}

TEST(CLevelBallGrid, the_three_formats_and_their_magics) {
    // A 2 x 1 layout: cells stored column by column as fixed, extra, kind, 8 reserved bytes.
    const bytes cells = cat({le({2, 1}), le({1, 5, 3, 0, 0}), le({0, 0, 99, 0, 0})});
    const struct {
        const char* name;
        bytes record;
        int rc;
        // From the stored 4, 6, 2, 3 the first number goes to dropcolumn and the third to
        // dropdelayb. A format that lacks them gives 0 and 1, and a refused record leaves the 9
        // set below.
        int dropcolumn, dropdelayb;
    } cases[] = {
        {"1.00", cat({text("MLVL1.00"), le({0, 1}), text("A"), le({0}), cells}), 0, 0, 1},
        {"1.01", cat({text("MLVL1.01"), le({0, 1}), text("A"), le({0}), cells, le({4, 6})}), 0, 4, 1},
        {"1.02", cat({text("MLVL1.02"), le({0, 1}), text("A"), le({0, 0}), cells, le({4, 6, 2, 3})}), 0, 4, 2},
        {"lower case", cat({text("mlvl1.01"), le({0, 1}), text("A"), le({0}), cells, le({4, 6})}), 0, 4, 1},
        {"unknown version", cat({text("MLVL1.03"), le({0, 1}), text("A")}), -1, 9, 1},
        {"not a level", cat({text("MOPR1.00"), le({5})}), -1, 9, 1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        CLevelBallGrid g;
        g.dropcolumn = 9; // reset by any record that is read
        int consumed = 0;
        EXPECT_EQ(loadbytes(g, t.record, &consumed), t.rc);
        EXPECT_EQ(g.dropcolumn, t.dropcolumn);
        EXPECT_EQ(g.dropdelayb, t.dropdelayb);
        if (t.rc < 0) {
            EXPECT_EQ(consumed, 8); // the magic only
            continue;
        }
        EXPECT_EQ(consumed, static_cast<int>(t.record.size()));
        EXPECT_STREQ(g.name.c_str(), "A");
        ASSERT_EQ(g.width, 2);
        ASSERT_EQ(g.height, 1);
        EXPECT_EQ(g.getcell(0, 0)->fixed, 1);
        EXPECT_EQ(g.getcell(0, 0)->extra, 5);
        EXPECT_EQ(g.getcell(0, 0)->kind, 3);
        EXPECT_EQ(g.getcell(1, 0)->kind, 99);
    }

    // What was read as 1.00 is written as 1.02 with an empty rules-file name.
    CLevelBallGrid g;
    ASSERT_EQ(loadbytes(g, cases[0].record), 0);
    EXPECT_EQ(saved(g), cat({text("MLVL1.02"), le({0, 1}), text("A"), le({0, 0}), cells, le({0, 0, 1, 1})}));
}

// A level file holds one record and nothing more; what is wrong with one is said, and the
// layout stays as it was.
TEST(CLevelBallGrid, a_level_file_that_does_not_read_says_why) {
    CLevelBallGrid g;
    g.setsize(3, 2);
    g.name = "Tiny";
    g.getcell(2, 1)->kind = 4;
    const bytes whole = saved(g);
    bytes badsize = whole, badkind = whole;
    // After the magic, the three empty texts and the empty rules-file name: width and height.
    const size_t sizeat = 8 + 4 + 4 + 4 + 4 + 4;
    // The offset is 28: 8 for the magic, four lengths of 4 bytes and the 4 letters of "Tiny". The
    // width is 3 with its low byte first, so clearing this single byte makes it 0.
    badsize[sizeat] = 0;
    // The first 8 skips width and height and the second skips fixed and extra, which gives offset
    // 44.
    badkind[sizeat + 8 + 8] = 200; // the first cell's kind
    struct Case {
        const char* what;
        bytes data;
        const char* why; // null: it reads
    };
    // The cut takes 9 of the 16 bytes of drop values, so a record with all its cells in place is
    // still refused.
    const Case cases[] = {
        {"whole", whole, nullptr},
        {"cut", bytes(whole.begin(), whole.end() - 9), "it ends early"},
        {"zeroed", bytes(whole.size(), 0), "it is not a level"},
        {"more after its end", cat({whole, text("x")}), "more follows its end"},
        {"a width of 0", badsize, "its size of 0 x 2 is outside 1 to 99"},
        {"a cell of no kind", badkind, "a cell holds the unknown kind 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLevelBallGrid read;
        // A size unlike the stored 3 x 2 tells the outcomes apart: width 3 means the record was
        // taken over, and 5 that the layout was left alone.
        read.setsize(5, 5);
        uti_byteblob blob;
        blob.setdata(c.data.data(), static_cast<int>(c.data.size()));
        uti_string why;
        EXPECT_EQ(read.loadfile(blob, why), c.why == nullptr);
        EXPECT_STREQ(why.c_str(), c.why ? c.why : "");
        EXPECT_EQ(read.width, c.why ? 5 : 3);
    }
}

TEST(CLevelBallGrid, sizes_stay_within_99) {
    const struct {
        int w, h, wantw, wanth;
    } cases[] = {{0, 150, 1, 99}, {-5, 3, 1, 3}, {100, 100, 99, 99}, {99, 1, 99, 1}};
    for (const auto& t : cases) {
        CLevelBallGrid g;
        // setsize() pulls a bad size to the nearest limit, so 0 x 150 becomes 1 x 99, whereas a
        // stored bad size is refused further down.
        g.setsize(t.w, t.h);
        EXPECT_EQ(g.width, t.wantw);
        EXPECT_EQ(g.height, t.wanth);
        // The last cell exists, and one column past it or a negative row gives null.
        EXPECT_NE(g.getcell(t.wantw - 1, t.wanth - 1), nullptr);
        EXPECT_EQ(g.getcell(t.wantw, 0), nullptr);
        EXPECT_EQ(g.getcell(0, -1), nullptr);
    }
    // A stored size out of range is a damaged record: refused, the layout left as it was.
    CLevelBallGrid g;
    EXPECT_EQ(loadbytes(g, cat({text("MLVL1.00"), le({0, 0, 0}), le({1 << 30, -7})})), -1);
    // A fresh grid is 10 x 10, so these values show that nothing was resized.
    EXPECT_EQ(g.width, 10);
    EXPECT_EQ(g.height, 10);
}

TEST(CLevelBallGrid, copy_leaves_out_the_rules_file_name) {
    CLevelBallGrid a;
    a.setsize(4, 2);
    a.firsttext = "one";
    a.name = "Two";
    a.fourthtext = "skin.skn";
    a.secondtext = "hard.rul";
    // The numbers are chosen to differ from a fresh grid's and from one another, so a field that
    // is missed or swapped can be told.
    a.dropcolumn = 1;
    a.dropcolumnend = 3;
    a.dropdelayb = 5;
    a.dropdelaya = 6;
    a.getcell(3, 1)->kind = 7;
    a.getcell(3, 1)->fixed = 1;
    a.getcell(3, 1)->extra = 2;
    CLevelBallGrid b;
    b.copy(a);
    EXPECT_EQ(b.width, 4);
    EXPECT_STREQ(b.firsttext.c_str(), "one");
    EXPECT_STREQ(b.getname().c_str(), "Two");
    EXPECT_STREQ(b.fourthtext.c_str(), "skin.skn");
    // b is new and had no rules-file name, so the empty text shows that a's "hard.rul" was not
    // carried over.
    EXPECT_STREQ(b.secondtext.c_str(), "");
    EXPECT_EQ(b.dropdelaya, 6);
    EXPECT_EQ(b.getcell(3, 1)->kind, 7);
    EXPECT_EQ(b.getcell(3, 1)->extra, 2);
}

TEST(game_rule_pieceorder, lists_of_grids_and_operands_read_back) {
    game_rule_pieceorder order;
    order.items.push_back(std::make_unique<game_rule_pieceorder_operand>(0, 3, 3));
    auto grid = std::make_unique<CLevelBallGrid>();
    grid->setsize(3, 3);
    grid->getcell(1, 1)->kind = 4;
    order.items.push_back(std::move(grid));
    order.items.push_back(std::make_unique<game_rule_pieceorder_operand>(1));
    const bytes b = saved(order);
    // The item count takes 4 bytes and each operand 32. The 3 x 3 grid takes 228: 24 for the magic
    // and four empty texts, 8 for the size, 9 cells of 20, and 16 for the drop values.
    EXPECT_EQ(b.size(), 4u + 32 + 228 + 32);

    game_rule_pieceorder back;
    // Leftovers of an earlier reading, which load() has to clear: an open loop or pool would refer
    // to items that have been replaced.
    back.position = 2;
    back.loopstack.push_back({1, 1});
    back.poolremaining = 4;
    int consumed = 0;
    // The 4 bytes added behind the list must stay unread, so that an order can be followed by
    // other data in the same blob.
    loadbytes(back, cat({b, le({42})}), &consumed);
    EXPECT_EQ(consumed, static_cast<int>(b.size()));
    EXPECT_EQ(saved(back), b);
    EXPECT_TRUE(back.loopstack.empty());
    EXPECT_EQ(back.poolremaining, 0);

    // An announced item that is not there, even partly, stops the list where it is.
    for (size_t keep : {b.size() - 32, b.size() - 30, b.size() - 25}) {
        // The last operand has 0, 2 or 7 of its 32 bytes left. The stored count still says three,
        // yet two items are kept and the position goes back to where the third would begin.
        game_rule_pieceorder cut;
        loadbytes(cut, bytes(b.begin(), b.begin() + keep), &consumed);
        EXPECT_EQ(cut.items.size(), 2u) << keep;
        EXPECT_EQ(consumed, static_cast<int>(b.size() - 32)) << keep;
    }
    game_rule_pieceorder empty;
    // An order without items is at its end from the start, while the one just loaded still has its
    // three items to give.
    EXPECT_TRUE(empty.atend());
    EXPECT_FALSE(back.atend());
}

} // namespace
