/*
 * Checks the reader that wraps another reader and bounds it to one record. Strings and counts have
 * to fit in the bytes left, and a read that fails or comes up short sets a flag that failed()
 * reports afterwards. The wrapper and the blob share one position, so reading or seeking through
 * the wrapper moves the blob.
 */
#include "game/game_recordreader.h"
#include <gtest/gtest.h>
#include "engine/uti/uti_byteblob.h"
#include "game/records/record_bytes.h"

using namespace records_test;

namespace {

TEST(RecordReader, StringsMustFitInTheBytesLeft) {
    struct row {
        const char* what;
        int32_t length;
        size_t body; // bytes present after the length
        int result;
        const char* text;
    };
    const row rows[] = {
        {"whole", 3, 3, 0, "abc"},
        {"empty", 0, 0, 0, ""},
        {"body cut short", 5, 3, -1, ""},
        {"negative length", -1, 3, -1, ""},
        {"length far past the end", 0x7fffffff, 3, -1, ""},
    };
    for (const row& c : rows) {
        bytes b;
        putint(b, c.length);
        putraw(b, "abc", c.body);
        uti_byteblob blob;
        setblob(blob, b, b.size());
        game_recordreader r(blob, static_cast<int64_t>(b.size()));
        // An old value, since a failed read has to leave the string empty and not as it was.
        uti_string s = "old";
        EXPECT_EQ(r.readstring(s), c.result) << c.what;
        EXPECT_EQ(s, c.text) << c.what;
        EXPECT_EQ(r.failed(), c.result != 0) << c.what;
    }
}

TEST(RecordReader, TextEndsAtTheFirstZeroByteButTheBodyIsConsumed) {
    bytes b;
    putint(b, 4);
    putraw(b, "a\0bc", 4);
    putint(b, 7);
    uti_byteblob blob;
    setblob(blob, b, b.size());
    game_recordreader r(blob, static_cast<int64_t>(b.size()));
    uti_string s;
    ASSERT_EQ(r.readstring(s), 0);
    EXPECT_EQ(s, "a");
    // Reads 7 only if all 4 bytes of the string were consumed, those after the zero too.
    int v = 0;
    ASSERT_EQ(r.readint(v), 0);
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(r.failed());
}

TEST(RecordReader, CountsAreCheckedAgainstLimitAndBytesLeft) {
    struct row {
        int32_t count;
        int minbytes;
        int limit;
        int result;
    };
    // 16 bytes follow the count.
    const row rows[] = {
        {0, 8, 10, 0},
        {2, 8, 10, 0},
        {3, 8, 10, -1},
        {-1, 8, 10, -1},
        {11, 0, 10, -1},
        {10, 0, 10, 0},
        {0x40000000, 8, 0x7fffffff, -1},
    };
    // A count passes when it is from 0 to the limit and count * minbytes fits in the 16 bytes: 2 *
    // 8 = 16 does, 3 * 8 = 24 does not. The last row's product is 2 to the 33rd, which would wrap
    // to 0 in 32 bits and seem to fit.
    for (const row& c : rows) {
        bytes b;
        putint(b, c.count);
        b.resize(b.size() + 16);
        uti_byteblob blob;
        setblob(blob, b, b.size());
        game_recordreader r(blob, static_cast<int64_t>(b.size()));
        // A refused count must leave the caller's variable alone.
        int n = -5;
        EXPECT_EQ(r.readcount(n, c.minbytes, c.limit), c.result) << c.count;
        EXPECT_EQ(n, c.result == 0 ? c.count : -5);
        EXPECT_EQ(r.failed(), c.result != 0);
    }
}

TEST(RecordReader, ShortReadsAreNotedAndSeeksKeepThePosition) {
    bytes b(10, 1);
    uti_byteblob blob;
    setblob(blob, b, b.size());
    blob.seek(2, 0); // the record starts inside the blob
    game_recordreader r(blob, 8);
    char buf[8];
    EXPECT_EQ(r.read(buf, 4), 4);
    EXPECT_EQ(r.remaining(), 4);
    EXPECT_EQ(r.seek(3, 0), 3); // the inner reader's own position
    // The record ends at 2 + 8 = 10 in the blob, so from position 3 there are 7 bytes, and the
    // read of 8 below comes up short.
    EXPECT_EQ(r.remaining(), 7);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.read(buf, 8), 7);
    EXPECT_TRUE(r.failed());
}

} // namespace

// The end is the record's when its size is known, else the inner reader's; asking is no short
// read.
TEST(RecordReader, AtTheEndOfTheRecordOrOfWhatItReads) {
    bytes b;
    putint(b, 1);
    putint(b, 2);
    uti_byteblob blob;
    setblob(blob, b, b.size());
    game_recordreader first(blob, 4);
    int v = 0;
    EXPECT_FALSE(first.atend());
    ASSERT_EQ(first.readint(v), 0);
    EXPECT_TRUE(first.atend()) << "the record's 4 bytes, though the blob holds 8";
    EXPECT_FALSE(first.endedearly());
    // The first reader moved the blob's own position, so it goes back to the start for the next.
    blob.seek(0, 0);
    game_recordreader unknown(blob);
    ASSERT_EQ(unknown.readint(v), 0);
    EXPECT_FALSE(unknown.atend());
    ASSERT_EQ(unknown.readint(v), 0);
    EXPECT_EQ(v, 2) << "asking took nothing";
    EXPECT_TRUE(unknown.atend());
    EXPECT_FALSE(unknown.failed());
}
