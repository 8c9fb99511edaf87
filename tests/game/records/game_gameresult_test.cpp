/*
 * Checks that a game's result is stored as a fixed sequence of fields, and that loading, copying
 * and resetting keep to it. A record is filled with distinct values, saved into a byte blob and
 * compared with bytes built by hand, so a save is not checked only against its own load. Loads run
 * on whole records and on ones cut short, with or without a game_recordreader around the blob.
 * Separate tests do the same for the table of 64 counts by itself.
 */
#include "game/game_gameresult.h"
#include <gtest/gtest.h>
#include <cstring>
#include "engine/uti/uti_byteblob.h"
#include "game/game_recordreader.h"
#include "game/game_rules.h"
#include "game/records/record_bytes.h"
#include "platform/core/localdate.h"

using namespace records_test;

namespace {

// Every field a distinct value, so that a field out of order shows.
void fill(game_gameresult& r) {
    r.date = "12/31/99";
    r.gamename = "name";
    r.gamecomment = "a comment";
    r.scenarioname = "scenario";
    r.hours = 1;
    r.minutes = 2;
    r.seconds = 3;
    for (int i = 0; i < game_gameresult::tablesize; ++i) r.table[i] = 1000 + i;
    r.ballsplaced = 11;
    r.benevolentused = 12;
    r.malevolentused = 13;
    r.otherused = 14;
    r.highestlevel = 15;
    r.totalplayers = 16;
    r.piecesdropped = 17;
    r.pointsspent = 18;
    r.rank = 19;
    // Negative, so that the sign has to survive: -20 is stored as EC FF FF FF.
    r.score = -20;
    r.startingscore = 21;
    r.startinglevel = 22;
    r.totalairtime = 23;
    r.gametype = 24;
    r.startingrowsfilled = 25;
    r.width = 26;
    r.height = 27;
    r.colours = 28;
}

// The stored order differs from the order in fill: the play time comes right after the date,
// before the two names. Strings carry a 4-byte length, so the whole is 12 + 12 + 8 + 13 + 256 + 72
// = 373 bytes. The scenario name has no place in it.
bytes expectedfilled() {
    bytes b;
    putstr(b, "12/31/99");
    putint(b, 1);
    putint(b, 2);
    putint(b, 3);
    putstr(b, "name");
    putstr(b, "a comment");
    for (int i = 0; i < 64; ++i) putint(b, 1000 + i);
    for (int v : {11, 12, 13, 14, 15, 16, 17, 18, 19, -20, 21, 22, 23, 24, 25, 26, 27, 28}) putint(b, v);
    return b;
}

bytes saved(const game_gameresult& r) {
    uti_byteblob blob;
    // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function that returns
    // void.
    EXPECT_EQ(r.save(blob), 0);
    return blobbytes(blob);
}

TEST(GameResult, StoredFormIsFieldByFieldInItsOrder) {
    game_gameresult r;
    fill(r);
    EXPECT_EQ(saved(r), expectedfilled());
}

TEST(GameResult, ResetRecordIsTodayEmptyAndZeroAndRoundTrips) {
    plat::ScopedDate today("08/15/02");
    game_gameresult r;
    fill(r);
    r.reset();
    EXPECT_EQ(r.scenarioname, "scenario"); // reset leaves it
    const bytes b = saved(r);
    // The date takes 4 + 8 bytes, the play time 12, two empty strings 4 each, the table 256 and
    // the 18 numbers 72: 360 in all.
    ASSERT_EQ(b.size(), 352u + 8u);
    bytes expected;
    putstr(expected, "08/15/02");
    expected.resize(352 + 8, 0);
    EXPECT_EQ(b, expected);

    game_gameresult back;
    // Filled first, so that a field the load skipped would keep its old value and show in the
    // saved bytes.
    fill(back);
    uti_byteblob in;
    setblob(in, b, b.size());
    ASSERT_EQ(back.load(in), 0);
    EXPECT_EQ(saved(back), b);
    EXPECT_EQ(back.scenarioname, "scenario"); // not stored, so not read
}

TEST(GameResult, LoadCutShortKeepsTheFieldsNotReadAndFails) {
    game_gameresult src;
    fill(src);
    const bytes full = saved(src);
    // The date and play time (4+8 + 12 bytes) and the game name are whole; the comment is not.
    const size_t cut = 12 + 12 + 8 + 3;
    uti_byteblob blob;
    setblob(blob, full, cut);
    game_recordreader in(blob, static_cast<int64_t>(cut));
    game_gameresult r;
    r.gamecomment = "kept";
    r.table[5] = 77;
    r.colours = 3;
    EXPECT_EQ(r.load(in), -1);
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(r.date, "12/31/99");
    EXPECT_EQ(r.seconds, 3);
    EXPECT_EQ(r.gamename, "name");
    EXPECT_EQ(r.gamecomment, "kept");
    EXPECT_EQ(r.table[5], 77);
    EXPECT_EQ(r.colours, 3);
}

TEST(GameResult, EveryTruncationFailsAndTheWholeRecordLoads) {
    game_gameresult src;
    fill(src);
    const bytes full = saved(src);
    // The end is included: cut 373 is the whole record, and each shorter one must fail, down to
    // the empty blob at 0.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        uti_byteblob blob;
        setblob(blob, full, cut);
        game_recordreader in(blob, static_cast<int64_t>(cut));
        game_gameresult r;
        const int got = r.load(in);
        if (cut == full.size()) {
            EXPECT_EQ(got, 0);
            EXPECT_EQ(saved(r), full);
        } else {
            EXPECT_EQ(got, -1) << "cut at " << cut;
        }
    }
}

TEST(GameResult, CopyTakesEveryStoredFieldButNotTheScenarioName) {
    game_gameresult src;
    fill(src);
    game_gameresult dst;
    dst.scenarioname = "mine";
    dst.copy(src);
    EXPECT_EQ(dst.scenarioname, "mine");
    EXPECT_EQ(saved(dst), expectedfilled());
}

TEST(GameResult, SetRulesTakesTheGridSummary) {
    game_rules rules;
    rules.name = "Blitz";
    rules.startspeedlevel = 4;
    rules.fillpercent = 30;
    rules.width = 8;
    rules.height = 12;
    rules.colours = 5;
    game_gameresult r;
    r.setrules(rules);
    EXPECT_EQ(r.scenarioname, "Blitz");
    EXPECT_EQ(r.startinglevel, 4);
    EXPECT_EQ(r.startingrowsfilled, 30);
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(r.height, 12);
    EXPECT_EQ(r.colours, 5);
}

TEST(GameResult, PlayTimeTextStaysPlural) {
    game_gameresult r;
    r.hours = 1;
    r.minutes = 2;
    r.seconds = 3;
    EXPECT_EQ(r.formatplaytime(), "1 hrs, 2 mins, 3 secs");
}

TEST(Table64, PassesAsOneLittleEndianBlockEitherWay) {
    int32_t table[64];
    // Alternating signs and four different bytes in a count show a wrong byte order or a lost
    // sign: entry 2 is 0x02040608, stored as 08 06 04 02.
    for (int i = 0; i < 64; ++i) table[i] = (i % 2 ? -1 : 1) * (i * 0x01020304);
    uti_byteblob blob;
    ASSERT_EQ(game_serializetable64(static_cast<fio_writer&>(blob), table), 0);
    bytes expected;
    for (int v : table) putint(expected, v);
    EXPECT_EQ(blobbytes(blob), expected);

    int32_t back[64] = {};
    ASSERT_EQ(game_serializetable64(static_cast<fio_reader&>(blob), back), 0);
    EXPECT_EQ(std::memcmp(back, table, sizeof table), 0);

    // A block cut short leaves the table as it was.
    uti_byteblob cut;
    // One byte less than the 64 * 4 = 256 needed.
    setblob(cut, expected, 255);
    int32_t untouched[64];
    for (auto& v : untouched) v = 9;
    EXPECT_EQ(game_serializetable64(static_cast<fio_reader&>(cut), untouched), -1);
    for (int v : untouched) EXPECT_EQ(v, 9);

    int32_t copy[64] = {};
    game_copyinventory(copy, table);
    EXPECT_EQ(std::memcmp(copy, table, sizeof table), 0);
}

TEST(Table64, ClearingZeroesTheSixtyFourCountsAndNothingElse) {
    int32_t guarded[66];
    for (auto& v : guarded) v = 7;
    // Clears entries 1 to 64 and leaves one guard on either side, which a loop one too long or a
    // shifted start would hit.
    game_clearinventory(guarded + 1);
    EXPECT_EQ(guarded[0], 7);
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(guarded[i], 0) << i;
    EXPECT_EQ(guarded[65], 7);
}

} // namespace

namespace {

// Any reader: a string whose characters are cut short ends the record there.
TEST(GameResult, AStringCutShortOnAPlainReaderFails) {
    game_gameresult src;
    fill(src);
    const bytes full = saved(src);
    uti_byteblob blob;
    setblob(blob, full, 4 + 5); // the date's length and 5 of its 8 characters
    game_gameresult r;
    r.date = "kept";
    // The blob is read directly here, with no game_recordreader to count the bytes left, and the
    // half-read date must still not replace the old one.
    EXPECT_EQ(r.load(blob), -1);
    EXPECT_EQ(r.date, "kept");
}

} // namespace
