/*
 * Checks how a CLevelBallGrid is stored, refused when damaged and made ready for play. Records are
 * put together byte by byte with builder, read through load() and written again through saved(),
 * so two layouts are compared by their stored bytes and not field by field. The versions struct
 * supplies one 2 x 3 layout in three stored formats, with the 1.02 record expected from it. The
 * later tests fix the random table of a game_rules with settable(), so that the pickers and
 * resolve() give known kinds, and read randomindex afterwards to count the draws taken.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>
#include "engine/uti/uti_byteblob.h"
#include "game/CLevelBallGrid.h"
#include "game/game_poweruppicks.h"
#include "game/game_rules.h"
#include "grid_fixture.h"
#include "support/temp_folder.h"

namespace {

using bytes = std::vector<unsigned char>;

// The appending calls return the same builder, so a record is chained in stored order and then
// taken out through b.
struct builder {
    bytes b;
    builder& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Numbers take 32 bits with the low byte first. The cast to uint32_t comes before the shift so
    // that a negative value gives its two's complement bytes: -1 becomes four bytes of 255, and 1
    // becomes 1, 0, 0, 0.
    builder& i32(std::initializer_list<int32_t> values) {
        for (int32_t v : values)
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k)));
        return *this;
    }
    // The length comes first and no ending zero follows the characters, so an empty text still
    // takes four bytes.
    builder& str(const std::string& s) {
        i32({static_cast<int32_t>(s.size())});
        return raw(s);
    }
    // Cells column by column: fixed, extra, kind and 8 reserved bytes each.
    builder& cells(std::initializer_list<std::initializer_list<int32_t>> list) {
        for (const auto& c : list) {
            i32(c);
            i32({0, 0});
        }
        return *this;
    }
};

// The bytes are copied out because the blob ends with this call. Two layouts with equal results
// agree in everything a record stores.
bytes saved(const CLevelBallGrid& g) {
    uti_byteblob blob;
    g.save(blob);
    return bytes(blob.getdataptr(), blob.getdataptr() + blob.getsize());
}

// A blob of its own makes the call start at the first byte. Seeking by 0 from the current position
// moves nothing and returns that position, which is how consumed learns where reading stopped.
int load(CLevelBallGrid& g, const bytes& b, int* consumed = nullptr) {
    uti_byteblob blob;
    blob.setdata(b.data(), static_cast<int>(b.size()));
    const int rc = g.load(blob);
    if (consumed) *consumed = blob.seek(0, 1);
    return rc;
}

// A 2 x 3 layout with every field used, in each stored version, and what it saves as.
struct versions {
    // Height is 3, so the first three cells are column 0 and the last three column 1: kind 97
    // lands at (1, 0) and the cell with extra 7 at (0, 2). Kinds 130 and 123 must survive loading,
    // since replacing them is left to resolve().
    static bytes cells() {
        return builder().i32({2, 3}).cells({{1, 5, 3}, {0, 0, 0}, {0, 7, 130}, {1, 0, 97}, {0, 0, 123}, {2, 9, 7}}).b;
    }
    // dropvalues is how many numbers follow the cells: none for 1.00, two for 1.01 and four for
    // 1.02. Of the three formats, 1.02 alone has the rules-file name, which sits between the other
    // texts and the size.
    static bytes record(const char* magic, bool rulesfile, int dropvalues) {
        builder b;
        b.raw(magic).str("first").str("Level One").str("paper.skn");
        if (rulesfile) b.str("hard.rul");
        const bytes c = cells();
        b.b.insert(b.b.end(), c.begin(), c.end());
        if (dropvalues >= 2) b.i32({4, 6});
        if (dropvalues >= 4) b.i32({2, 5});
        return b.b;
    }
    // A fresh layout that read the record writes this.
    static bytes as102(bool rulesfile, int dropvalues) {
        // What the record lacked takes the values of a fresh layout, 0, 0 for the first pair and
        // 1, 1 for the second. A 1.01 record ending in 4, 6 is therefore written with 4, 6, 1, 1.
        builder b;
        b.raw("MLVL1.02").str("first").str("Level One").str("paper.skn").str(rulesfile ? "hard.rul" : "");
        const bytes c = cells();
        b.b.insert(b.b.end(), c.begin(), c.end());
        b.i32(dropvalues >= 2 ? std::initializer_list<int32_t>{4, 6} : std::initializer_list<int32_t>{0, 0});
        b.i32(dropvalues >= 4 ? std::initializer_list<int32_t>{2, 5} : std::initializer_list<int32_t>{1, 1});
        return b.b;
    }
};

TEST(CLevelBallGrid, every_stored_version_reads_and_writes_back_as_1_02_byte_for_byte) {
    const struct {
        const char* name;
        bytes record, want;
    } cases[] = {
        {"1.00", versions::record("MLVL1.00", false, 0), versions::as102(false, 0)},
        {"1.01", versions::record("MLVL1.01", false, 2), versions::as102(false, 2)},
        {"1.02", versions::record("MLVL1.02", true, 4), versions::as102(true, 4)},
        {"1.02 in lower case", versions::record("mlvl1.02", true, 4), versions::as102(true, 4)},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // A new grid for each case, because as102() counts on default values for what the older
        // formats leave out.
        CLevelBallGrid g;
        int consumed = 0;
        ASSERT_EQ(load(g, t.record, &consumed), 0);
        EXPECT_EQ(consumed, static_cast<int>(t.record.size()));
        EXPECT_EQ(saved(g), t.want);
        // And what was written reads back to the same bytes.
        CLevelBallGrid again;
        ASSERT_EQ(load(again, t.want), 0);
        EXPECT_EQ(saved(again), t.want);
        // These are the fourth and third stored cells. A reader going row by row would put them at
        // (1, 1) and (0, 1).
        EXPECT_EQ(g.getcell(1, 0)->kind, 97);
        EXPECT_EQ(g.getcell(0, 2)->extra, 7);
    }
    // A complete 1.02 record is its own expected output, so writing may neither add, drop nor
    // reorder anything.
    EXPECT_EQ(versions::as102(true, 4), versions::record("MLVL1.02", true, 4));
}

TEST(CLevelBallGrid, a_custom_level_file_holds_one_record_through_its_handle) {
    // A one-cell exit level using "easy.rul" and the player's skin: 80 bytes.
    const bytes want = builder()
                           .raw("MLVL1.02")
                           .str("")
                           .str("Exit")
                           .str("")
                           .str("easy.rul")
                           .i32({1, 1})
                           .cells({{0, 0, 97}})
                           .i32({0, 0, 1, 1})
                           .b;
    // The sum is 8 for the magic, 28 for the four texts with their lengths, 8 for the size, 20 for
    // the cell and 16 for the drop values.
    ASSERT_EQ(want.size(), 80u);
    mt_test::TempFolder dir("mt-level");
    // mkstemp overwrites the six X characters in place, so it needs the string's own buffer.
    // Afterwards path holds the real name, which the removal at the end uses.
    std::string path = dir.file("level-XXXXXX");
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    CLevelBallGrid level;
    level.setsize(1, 1);
    level.name = "Exit";
    level.secondtext = "easy.rul";
    level.getcell(0, 0)->kind = 97;
    EXPECT_EQ(level.savetofile(fd), 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 80); // the handle stays open
    // Writing left the offset at the end, so without going back the read would return nothing.
    lseek(fd, 0, SEEK_SET);
    // The buffer has room for more than 80 bytes so that surplus output would show. Shrinking it
    // to the count read makes the comparison cover the length too.
    bytes ondisk(100);
    ondisk.resize(static_cast<size_t>(read(fd, ondisk.data(), ondisk.size())));
    EXPECT_EQ(ondisk, want);
    lseek(fd, 0, SEEK_SET);
    CLevelBallGrid back;
    EXPECT_EQ(back.loadfromfile(fd), 0);
    EXPECT_STREQ(back.secondtext.c_str(), "easy.rul");
    EXPECT_EQ(saved(back), want);
    close(fd);
    std::remove(path.c_str());
}

TEST(CLevelBallGrid, damaged_records_are_refused_and_leave_the_layout_as_it_was) {
    grid_test::logcapture log;
    const bytes good = versions::record("MLVL1.02", true, 4);
    CLevelBallGrid before;
    before.name = "untouched";
    // A fresh layout has 1 here. A load that reset its values before failing would therefore
    // change the saved bytes, even if the name were kept.
    before.dropdelayb = 8;
    const bytes original = saved(before);

    // Cut at every length short of the whole record.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // A new grid for each cut, so that a layout spoilt by one failed load cannot affect the
        // next. The first cut, 0, hands over an empty record.
        CLevelBallGrid g;
        g.name = "untouched";
        g.dropdelayb = 8;
        ASSERT_EQ(load(g, bytes(good.begin(), good.begin() + cut)), -1) << cut;
        ASSERT_EQ(saved(g), original) << cut;
    }
    EXPECT_TRUE(log.has("\nCLevelBallGrid::load: the record ends early."));

    // The three bad sizes have no cells after them, so the size must be judged before any cell is
    // asked for, or the complaint would be an early end. Kinds -1, 8, 96 and 132 lie one step
    // outside the accepted 0, 7, 97 and 131. The case with 96 has a good cell first, which shows
    // that checking goes on past the first cell.
    const struct {
        const char* name;
        bytes record;
        const char* line;
    } cases[] = {
        {"width 0", builder().raw("MLVL1.00").str("").str("").str("").i32({0, 3}).b,
         "\nCLevelBallGrid::load: bad size 0x3."},
        {"height 100", builder().raw("MLVL1.01").str("").str("").str("").i32({1, 100}).b,
         "\nCLevelBallGrid::load: bad size 1x100."},
        {"negative width", builder().raw("MLVL1.00").str("").str("").str("").i32({-1, 1}).b,
         "\nCLevelBallGrid::load: bad size -1x1."},
        {"a colour with no image", builder().raw("MLVL1.00").str("").str("").str("").i32({1, 1}).cells({{0, 0, 8}}).b,
         "\nCLevelBallGrid::load: a cell holds the unknown kind 8."},
        {"below the exit space",
         builder().raw("MLVL1.00").str("").str("").str("").i32({2, 1}).cells({{0, 0, 1}, {0, 0, 96}}).b,
         "\nCLevelBallGrid::load: a cell holds the unknown kind 96."},
        {"past the placeholders", builder().raw("MLVL1.00").str("").str("").str("").i32({1, 1}).cells({{0, 0, 132}}).b,
         "\nCLevelBallGrid::load: a cell holds the unknown kind 132."},
        {"negative kind", builder().raw("MLVL1.00").str("").str("").str("").i32({1, 1}).cells({{0, 0, -1}}).b,
         "\nCLevelBallGrid::load: a cell holds the unknown kind -1."},
        {"not a level grid", builder().raw("MLVL2.00").b, "\nCLevelBallGrid::load: not a level grid record."},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        grid_test::logcapture caselog;
        CLevelBallGrid g;
        g.name = "untouched";
        g.dropdelayb = 8;
        EXPECT_EQ(load(g, t.record), -1);
        EXPECT_EQ(saved(g), original);
        EXPECT_TRUE(caselog.has(t.line)) << grid_test::logcapture::text();
    }

    // Every kind the game knows is accepted, the extremes included.
    for (int kind : {0, 1, 7, 97, 98, 99, 100, 124, 125, 126, 127, 131}) {
        CLevelBallGrid g;
        EXPECT_EQ(load(g, builder().raw("MLVL1.00").str("").str("").str("").i32({1, 1}).cells({{0, 0, kind}}).b), 0)
            << kind;
    }
}

// Fixes the coming draws: the listed values in order, then zeros. The list must not be longer than
// randomtable, and randomindex goes back to 0 so that the first draw uses the first value.
void settable(game_rules& rules, std::initializer_list<int> values) {
    std::fill(std::begin(rules.randomtable), std::end(rules.randomtable), 0);
    int i = 0;
    for (int v : values) rules.randomtable[i++] = v;
    rules.randomindex = 0;
}

TEST(CLevelBallGrid, the_pickers_map_one_draw_to_their_lists) {
    // The entry is taken modulo the length of the picker's list. The first list has 21 kinds, so
    // entry 20 gives its last, 126, and 21 wraps to 100; the malevolent one has 13, so 13 wraps to
    // 101.
    const struct {
        int (*pick)(game_rules&);
        int entry, want;
    } cases[] = {
        {game_pickanypowerup, 0, 100},         {game_pickanypowerup, 5, 106},
        {game_pickanypowerup, 7, 105},         {game_pickanypowerup, 17, 123},
        {game_pickanypowerup, 20, 126},        {game_pickanypowerup, 21, 100},
        {game_pickbenevolentpowerup, 0, 100},  {game_pickbenevolentpowerup, 6, 108},
        {game_pickbenevolentpowerup, 11, 115}, {game_pickbenevolentpowerup, 12, 126},
        {game_pickmalevolentpowerup, 0, 101},  {game_pickmalevolentpowerup, 10, 123},
        {game_pickmalevolentpowerup, 12, 125}, {game_pickmalevolentpowerup, 13, 101},
    };
    for (const auto& t : cases) {
        game_rules rules;
        settable(rules, {t.entry});
        EXPECT_EQ(t.pick(rules), t.want) << t.entry;
        EXPECT_EQ(rules.randomindex, 1);
    }
}

// In the first case 127 takes entry 7 and becomes 105. 128 takes 6, which the benevolent list maps
// to 108, and that turns into 99; 129 takes 10, gets 123 and ends as 98. The change of 108 and 123
// into balls must therefore follow the pick.
TEST(CLevelBallGrid, resolving_replaces_every_placeholder_with_a_legal_kind) {
    // Column by column from the top, one or two draws a placeholder.
    const struct {
        const char* name;
        int colours;
        std::vector<int> kinds; // one column
        std::initializer_list<int> table;
        std::vector<int> want;
        // Checked apart from the kinds, since one draw too many would leave this result right but
        // shift the draws that come after it.
        int draws;
    } cases[] = {
        {"powerup pickers, a wildcard and a blocker becoming balls", 7, {127, 128, 129}, {7, 6, 10}, {105, 99, 98}, 3},
        {"a random colour never draws the last one", 7, {130, 130}, {5, 6}, {6, 1}, 2},
        {"one colour: colour 1 without a draw", 1, {130}, {5}, {1}, 0},
        {"no colours", 0, {130, 131}, {1}, {1, 0}, 1},
        {"piece or powerup: an even draw picks a powerup", 7, {131}, {4, 16}, {116}, 2},
        {"piece or powerup: an odd draw a colour or nothing", 7, {131, 131}, {1, 3, 1, 7}, {3, 0}, 4},
        {"more colours than images", 50, {130, 131}, {11, 3, 6}, {6, 6}, 3},
        {"wildcard and blocker powerups become balls", 7, {108, 123, 99, 98}, {}, {99, 98, 99, 98}, 0},
        {"everything else stays", 7, {0, 1, 7, 97, 100, 124, 125, 126}, {}, {0, 1, 7, 97, 100, 124, 125, 126}, 0},
    };
    // For 130 the draw is over one less than the colours, counted up to seven: 5 % 6 + 1 = 6 and 6
    // % 6 + 1 = 1. For 131 an odd first draw leads to a second over all the colours, where 0
    // empties the cell: 3 % 7 = 3 and 7 % 7 = 0.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        game_rules rules;
        rules.colours = t.colours;
        settable(rules, t.table);
        CLevelBallGrid g;
        g.setsize(1, static_cast<int>(t.kinds.size()));
        for (size_t r = 0; r < t.kinds.size(); ++r) g.getcell(0, static_cast<int>(r))->kind = t.kinds[r];
        g.resolve(rules);
        for (size_t r = 0; r < t.want.size(); ++r) EXPECT_EQ(g.getcell(0, static_cast<int>(r))->kind, t.want[r]) << r;
        EXPECT_EQ(rules.randomindex, t.draws);
    }

    // A board full of placeholders, resolved against a full random table.
    game_rules rules;
    // The rules are shared by all five rounds and randomindex is not reset, so later rounds
    // resolve the same board from another place in the table.
    for (int colours : {0, 1, 3, 7, 99}) {
        rules.colours = colours;
        CLevelBallGrid g;
        g.setsize(9, 9);
        for (int c = 0; c < 9; ++c)
            for (int r = 0; r < 9; ++r) g.getcell(c, r)->kind = 127 + (c * 9 + r) % 5;
        // The pattern above gives 127 to 131, so the two powerups that become balls are put in by
        // hand.
        g.getcell(0, 0)->kind = 108;
        g.getcell(1, 0)->kind = 123;
        g.resolve(rules);
        for (int c = 0; c < 9; ++c) {
            for (int r = 0; r < 9; ++r) {
                const int k = g.getcell(c, r)->kind;
                // The colour bound is 1 for no colours, because 130 still gives colour 1, and 7
                // for 99 colours.
                EXPECT_TRUE((k >= 0 && k <= std::max(std::min(colours, 7), 1)) || k == 98 || k == 99 ||
                            (k >= 100 && k <= 126 && k != 108 && k != 123))
                    << k;
            }
        }
    }
}

} // namespace
