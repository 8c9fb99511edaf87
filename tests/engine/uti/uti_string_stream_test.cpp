/*
 * Checks how strings are stored and loaded: a four-byte little-endian length, then the text
 * without a terminator. readcases() pairs raw bytes with the expected text, result and number of
 * bytes consumed, and ReadTable sends each case through every reader. The write test covers the
 * other direction, comparing the exact bytes and then loading them back.
 */
#include "engine/uti/uti_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/uti/uti_byteblob.h"
#include "engine/uti/test_readers.h"

namespace {

std::string str(const uti_string& s) { return std::string(s.c_str(), static_cast<size_t>(s.getlength())); }

struct ReadCase {
    const char* name;
    std::string bytes;
    std::string text;
    int result;
    int consumed;     // by a reader that hands out what it has
    int blobconsumed; // by the byte blob, whose integer read is all or nothing
};

// A zero byte ends the text but not the reading: length 5 with "ab", a zero and "cd" gives "ab"
// after 4 + 5 = 9 bytes. A body cut short still returns 0 with the bytes that arrived, while a
// negative or incomplete length returns -1 and leaves the string empty.
std::vector<ReadCase> readcases() {
    std::string big(10000, 'b');
    std::string bigzero = big;
    bigzero[5000] = 0;
    return {
        {"zero inside", le32(5) + std::string("ab\0cd", 5), "ab", 0, 9, 9},
        {"plain", le32(3) + "xyz" + "next", "xyz", 0, 7, 7},
        {"empty", le32(0) + "zz", "", 0, 4, 4},
        {"length cut after 2 bytes", std::string("\x05\x00", 2), "", -1, 2, 0},
        {"no length at all", "", "", -1, 0, 0},
        {"negative length", le32(-1) + "abc", "", -1, 4, 4},
        {"body cut short", le32(5) + "ab", "ab", 0, 6, 6},
        {"huge length, 3 bytes", le32(0x7FFFFFFF) + "xyz", "xyz", 0, 7, 7},
        {"body over many chunks", le32(10000) + big, big, 0, 10004, 10004},
        {"zero after a chunk", le32(10000) + bigzero, big.substr(0, 5000), 0, 10004, 10004},
        {"long body cut short", le32(10000) + big.substr(0, 6001), big.substr(0, 6001), 0, 6005, 6005},
    };
}

// The same stored bytes through every kind of reader: a file, a pipe handing out 3 bytes a call,
// the byte blob, and a runtime file handle.
TEST(UtiStringStream, ReadTable) {
    for (const ReadCase& c : readcases()) {
        // The first size hands out everything at once; with 3, even the four-byte length takes two
        // calls.
        for (int chunk : {1 << 30, 3}) {
            memreader r(c.bytes, chunk);
            uti_string s("previous text");
            EXPECT_EQ(s.read(r), c.result) << c.name << " chunk " << chunk;
            EXPECT_EQ(str(s), c.text) << c.name << " chunk " << chunk;
            EXPECT_EQ(r.pos(), c.consumed) << c.name << " chunk " << chunk;
            // Never more room than the bytes that arrived (plus growth slack).
            EXPECT_LE(s.getcapacity(), static_cast<int>(c.text.size()) * 2 + 16) << c.name;
        }
        uti_byteblob blob;
        blob.setdata(c.bytes.data(), static_cast<int>(c.bytes.size()));
        uti_string s("previous text");
        // The string's own read cuts the text at a zero byte, although the blob's readstring keeps
        // such bytes.
        EXPECT_EQ(s.read(blob), c.result) << c.name << " blob";
        EXPECT_EQ(str(s), c.text) << c.name << " blob";
        // A blob's plain read returns nothing when asked for more than is left, yet a cut body
        // must still arrive and be consumed: length 5 with "ab" ends at 6.
        EXPECT_EQ(blob.seek(0, 1), c.blobconsumed) << c.name << " blob";

        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        int fd = fileno(f);
        ASSERT_EQ(::write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        ::lseek(fd, 0, SEEK_SET);
        uti_string t("previous text");
        EXPECT_EQ(t.readfd(fd), c.result) << c.name << " fd";
        EXPECT_EQ(str(t), c.text) << c.name << " fd";
        // The descriptor must stand right behind the string, so readfd() may not leave it further
        // on: "xyz" followed by "next" ends at 7.
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), c.consumed) << c.name << " fd";
        std::fclose(f);
    }
}

TEST(UtiStringStream, ReadingThroughTheReaderInterface) {
    memreader r(le32(2) + "hi" + le32(3) + "you");
    fio_reader& in = r;
    uti_string a, b;
    EXPECT_EQ(in.readstring(a), 0);
    EXPECT_EQ(in.readstring(b), 0);
    EXPECT_EQ(str(a) + str(b), "hiyou");
    int v = 77;
    // Both strings used up the data, so the integer read fails and leaves its target at 77.
    EXPECT_EQ(in.readint(v), -1);
    EXPECT_EQ(v, 77);
}

TEST(UtiStringStream, WriteGivesLengthThenTextWithoutTerminator) {
    struct Case {
        uti_string s;
        std::string bytes;
    };
    // The length 300 needs more than one byte, which shows the byte order of the stored length.
    Case cases[] = {
        {uti_string("hello"), le32(5) + "hello"},
        {uti_string(), le32(0)},
        {uti_string('x', 300), le32(300) + std::string(300, 'x')},
    };
    for (Case& c : cases) {
        uti_byteblob blob;
        EXPECT_EQ(c.s.write(blob), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.getdataptr()), static_cast<size_t>(blob.getsize())),
                  c.bytes);

        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        int fd = fileno(f);
        EXPECT_EQ(c.s.writefd(fd), 0);
        // The eight spare bytes leave room for output that is too long, which would then show up
        // in the comparison instead of being cut off.
        std::string back(c.bytes.size() + 8, '?');
        ::lseek(fd, 0, SEEK_SET);
        ssize_t n = ::read(fd, back.data(), back.size());
        EXPECT_EQ(back.substr(0, static_cast<size_t>(n)), c.bytes);
        ::lseek(fd, 0, SEEK_SET);
        uti_string r;
        EXPECT_EQ(r.readfd(fd), 0);
        EXPECT_TRUE(uti_string_equal(r, c.s));
        std::fclose(f);
    }
    EXPECT_EQ(uti_string("x").writefd(-1), -1);
}

} // namespace
