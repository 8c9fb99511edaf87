/*
 * Checks how adventure saves are written, read, copied and reset, and how a world's marks reach a
 * map. A record usually comes from filled(), is turned into bytes by saved() and read back by
 * loadfrom(), so that two saves can be compared byte for byte. A new or reset record is named
 * after today, so tests that look at that name pin the date first.
 */
#include "frontend/game_advsavegame.h"
#include <gtest/gtest.h>
#include "engine/uti/uti_byteblob.h"
#include "frontend/map_worldmap.h"
#include "game/game_recordreader.h"
#include "game/records/record_bytes.h"
#include "platform/core/localdate.h"

using namespace records_test;

namespace {

bytes saved(const game_advsavegame& a) {
    uti_byteblob blob;
    EXPECT_EQ(a.save(blob), 0);
    return blobbytes(blob);
}

// n may be less than b.size(): blob and reader then both end at n, which imitates a cut-off save.
// The result is load's own, 0 when read and -1 on failure.
int loadfrom(game_advsavegame& a, const bytes& b, size_t n) {
    uti_byteblob blob;
    setblob(blob, b, n);
    game_recordreader r(blob, static_cast<int64_t>(n));
    return a.load(r);
}

game_advsavegame filled() {
    game_advsavegame a;
    a.setname("my run");
    a.setdescription("before the ice planet");
    a.setfunds(12345);
    a.currentworld = 2;
    for (int i = 0; i < game_advsavegame::powerupkinds; ++i) a.powerups[i] = i * 3;
    // Worlds get differing patterns, so shifted records would show: world 1 has marks 0, 2, 4 and
    // so on, world 5 stands at node 49, and every third world from 0 is completed.
    for (int w = 0; w < game_advsavegame::worldcount; ++w) {
        a.worlds[w].completed = w % 3 == 0;
        a.worlds[w].currentnode = w * 10 - 1;
        for (int n = 0; n < game_advworldrecord::maxnodes; n += w + 1) a.worlds[w].marks[n] = 1;
    }
    return a;
}

TEST(AdvSaveGame, FreshRecordIsTheDatedEmptyLayout) {
    plat::ScopedDate today("08/15/02");
    game_advsavegame a;
    bytes expected;
    putstr(expected, "08/15/02");
    putstr(expected, "");
    expected.resize(expected.size() + 256, 0);
    putint(expected, 0);  // funds
    putint(expected, -1); // no current world
    for (int w = 0; w < 16; ++w) {
        expected.resize(expected.size() + 4 + 2048, 0);
        putint(expected, -1); // no current node
    }
    const bytes b = saved(a);
    // 12 for the dated name, 4 for the empty description, 256 zeros, 8 for the two numbers and 16
    // worlds of 2056 bytes.
    EXPECT_EQ(b.size(), 33176u);
    EXPECT_EQ(b, expected);
}

TEST(AdvSaveGame, FilledRecordRoundTripsByteForByte) {
    const game_advsavegame a = filled();
    const bytes b = saved(a);
    // A string is a 4-byte length and its characters. fixedsize already counts both lengths, hence
    // the 8 taken off.
    ASSERT_EQ(b.size(), 4u + 6 + 4 + 21 + game_advsavegame::fixedsize - 8);
    game_advsavegame back;
    ASSERT_EQ(loadfrom(back, b, b.size()), 0);
    EXPECT_EQ(saved(back), b);
    EXPECT_EQ(back.description, "before the ice planet");
    EXPECT_EQ(back.getcurrentworldrecord(), &back.worlds[2]);
    EXPECT_EQ(back.worlds[5].currentnode, 49);
    EXPECT_EQ(back.worlds[1].marks[2], 1);
    EXPECT_EQ(back.worlds[1].marks[3], 0);
}

TEST(AdvSaveGame, WorldRecordPaddingIsWrittenAsZeros) {
    bytes b = saved(filled());
    // The worlds end the record, so their start is found from its end: 33195 - 32896 = 299. In
    // each world's 2056 bytes, byte 0 is the completed flag and bytes 1 to 3 are padding.
    const size_t first = b.size() - 16 * 2056;
    for (int w = 0; w < 16; ++w)
        for (int i = 1; i <= 3; ++i) b[first + w * 2056 + i] = 0xee;
    game_advsavegame back;
    ASSERT_EQ(loadfrom(back, b, b.size()), 0);
    const bytes again = saved(back);
    for (int w = 0; w < 16; ++w) {
        EXPECT_EQ(again[first + w * 2056], w % 3 == 0 ? 1 : 0);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(again[first + w * 2056 + i], 0) << "world " << w;
    }
}

TEST(AdvSaveGame, CurrentWorldRecordFollowsTheCurrentWorld) {
    // A copy follows any world of the 16 records; a stored one is one of the adventure's six.
    struct row {
        int32_t world;
        int stored, copied; // the record, -1 none
    };
    for (const row& c : {row{-1, -1, -1}, row{0, 0, 0}, row{3, 3, 3}, row{5, 5, 5}, row{6, -1, 6}, row{15, -1, 15},
                         row{16, -1, -1}, row{20, -1, -1}, row{-7, -1, -1}}) {
        game_advsavegame a = filled();
        a.currentworld = c.world;
        game_advsavegame back;
        const bytes b = saved(a);
        ASSERT_EQ(loadfrom(back, b, b.size()), 0);
        EXPECT_EQ(back.getcurrentworldrecord(), c.stored < 0 ? nullptr : &back.worlds[c.stored]) << c.world;
        game_advsavegame copy;
        copy.copyfrom(a);
        // The pointer must lead into the copy's own worlds, not those of the record it was copied
        // from.
        EXPECT_EQ(copy.getcurrentworldrecord(), c.copied < 0 ? nullptr : &copy.worlds[c.copied]) << c.world;
    }
}

TEST(AdvSaveGame, CopyTakesEverythingAndResetLeavesTheWorlds) {
    const game_advsavegame a = filled();
    game_advsavegame b;
    b.copyfrom(a);
    EXPECT_EQ(saved(b), saved(a));

    plat::ScopedDate today("01/02/03");
    b.reset();
    EXPECT_EQ(b.name, "01/02/03");
    EXPECT_EQ(b.description, "");
    EXPECT_EQ(b.getfunds(), 0);
    EXPECT_EQ(b.currentworld, -1);
    EXPECT_EQ(b.getcurrentworldrecord(), nullptr);
    // It was 30 in the copied record, so a 0 here is reset's doing.
    EXPECT_EQ(b.powerups[10], 0);
    EXPECT_EQ(b.worlds[4].currentnode, a.worlds[4].currentnode);
    EXPECT_EQ(b.worlds[0].completed, 1);
}

TEST(AdvSaveGame, DoneWorldsCountOnlyTheFirstSix) {
    game_advsavegame a;
    EXPECT_EQ(a.countdoneworlds(), 0);
    for (int w = 6; w < 16; ++w) a.worlds[w].completed = 1;
    EXPECT_EQ(a.countdoneworlds(), 0);
    a.worlds[0].completed = 1;
    a.worlds[4].completed = 2; // any non-zero byte
    EXPECT_EQ(a.countdoneworlds(), 2);
    for (int w = 0; w < 6; ++w) a.worlds[w].completed = 1;
    EXPECT_EQ(a.countdoneworlds(), 6);
}

TEST(AdvSaveGame, EveryTruncationFails) {
    const bytes b = saved(filled());
    for (size_t cut = 0; cut < b.size(); ++cut) {
        // A new record for each cut, so nothing read by an earlier one can help a later one.
        game_advsavegame back;
        ASSERT_EQ(loadfrom(back, b, cut), -1) << "cut at " << cut;
    }
}

TEST(AdvWorldRecord, MarksBecomeDoneFlagsForTheGraphsNodes) {
    map_worldmap graph;
    // Three nodes; the world record has marks far past them.
    bytes g;
    putint(g, 3);
    for (int i = 0; i < 3; ++i) {
        putint(g, i);
        putint(g, i);
        putstr(g, "");
        putstr(g, "");
        putint(g, 0);
        putint(g, 0);
        g.resize(g.size() + 64, 0);
    }
    putint(g, 0);
    for (int i = 0; i < 6; ++i) putstr(g, "");
    uti_byteblob blob;
    setblob(blob, g, g.size());
    ASSERT_EQ(graph.load(blob, static_cast<int64_t>(g.size())), 0);

    game_advworldrecord rec;
    // Node i takes marks[i], and any non-zero mark, such as the 5, sets done. The graph ends at
    // node 2, so marks[3] and marks[511] must be passed over.
    rec.marks[0] = 1;
    rec.marks[2] = 5;
    rec.marks[3] = 1;
    rec.marks[511] = 1;
    graph.getnode(1).done = true; // a mark of 0 clears it
    rec.applytograph(graph);
    EXPECT_TRUE(graph.getnode(0).done);
    EXPECT_FALSE(graph.getnode(1).done);
    EXPECT_TRUE(graph.getnode(2).done);
}

} // namespace
