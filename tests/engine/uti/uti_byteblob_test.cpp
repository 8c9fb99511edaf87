/*
 * Checks the byte blob as writer, reader, seekable stream and owned buffer. Writes append at the
 * end, with integers in little-endian order and strings as a four-byte length followed by the
 * text, while reads advance a separate position that starts at 0. bytes() and blobof() convert
 * between blobs and strings so that whole buffers can be compared. The tests call seek(0, 1) to
 * learn the position without moving it.
 */
#include "engine/uti/uti_byteblob.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/uti/test_readers.h"

namespace {

// The fields fill 16 bytes without padding (4 + 2 + 2 + 8), so the expected bytes can be listed
// field by field.
struct guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

std::string bytes(const uti_byteblob& b) {
    return std::string(reinterpret_cast<const char*>(b.getdataptr()), static_cast<size_t>(b.getsize()));
}

uti_byteblob blobof(const std::string& s) {
    uti_byteblob b;
    b.setdata(s.data(), static_cast<int>(s.size()));
    return b;
}

TEST(UtiByteBlob, WritesGiveTheExactStoredBytes) {
    uti_byteblob b;
    b.writeint(0x01020304);
    b.writeint(-2);
    b.writechar('A');
    b.writeguid(guid{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}});
    b.writestring(uti_string("hi"));
    b.writestring(uti_string());
    EXPECT_EQ(b.writebytes("\0z", 2), 0);
    // A null source is accepted and adds nothing, as does a zero length, so neither call appears
    // in the expected bytes.
    EXPECT_EQ(b.writebytes(nullptr, 5), 0);
    b.writebytes("q", 0);
    const std::string expected = std::string("\x04\x03\x02\x01", 4) + std::string("\xfe\xff\xff\xff", 4) + "A" +
                                 std::string("\x44\x33\x22\x11\x66\x55\x88\x77\x01\x02\x03\x04\x05\x06\x07\x08", 16) +
                                 std::string("\x02\x00\x00\x00hi", 6) + std::string(4, '\0') + std::string("\0z", 2);
    EXPECT_EQ(bytes(b), expected);

    // And every field reads back in order, through the blob's own reads.
    int i1 = 0, i2 = 0;
    char c = 0;
    guid g{};
    // Both strings start with text, so reading the stored empty string has to replace "y" and not
    // merely leave the target alone.
    uti_string s1("x"), s2("y");
    char raw[2] = {};
    EXPECT_EQ(b.readint(i1), 0);
    EXPECT_EQ(b.readint(i2), 0);
    EXPECT_EQ(b.readchar(c), 0);
    EXPECT_EQ(b.readguid(g), 0);
    EXPECT_EQ(b.readstring(s1), 0);
    EXPECT_EQ(b.readstring(s2), 0);
    EXPECT_EQ(b.read(raw, 2), 2);
    EXPECT_EQ(i1, 0x01020304);
    EXPECT_EQ(i2, -2);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(g.data1, 0x11223344u);
    EXPECT_EQ(g.data2, 0x5566);
    EXPECT_EQ(g.data3, 0x7788);
    EXPECT_EQ(g.data4[7], 8);
    EXPECT_STREQ(s1.c_str(), "hi");
    EXPECT_EQ(s2.getlength(), 0);
    EXPECT_EQ(std::string(raw, 2), std::string("\0z", 2));
    // The position equals the size only if the reads consumed all 4 + 4 + 1 + 16 + 6 + 4 + 2 = 37
    // bytes.
    EXPECT_EQ(b.seek(0, 1), b.getsize());
}

TEST(UtiByteBlob, GenericWritersProduceTheSameBytes) {
    uti_byteblob own, generic;
    own.writestring(uti_string("name"));
    own.writeint(7);
    // Filling the second blob through the fio_writer interface shows that a caller who knows only
    // the base class stores the same format.
    fio_writer& w = generic;
    uti_string("name").write(w);
    w.writeint(7);
    EXPECT_EQ(bytes(own), bytes(generic));
}

// Short reads on a 3-byte blob: all or nothing, nothing consumed on failure.
TEST(UtiByteBlob, ShortReadsLeaveTargetsAndPosition) {
    uti_byteblob b = blobof("\x01\x02\x03");
    int v = 12345;
    EXPECT_EQ(b.readint(v), -1);
    EXPECT_EQ(v, 12345);
    EXPECT_EQ(b.seek(0, 1), 0);
    guid g{0xdead, 1, 2, {9}};
    EXPECT_EQ(b.readguid(g), -1);
    EXPECT_EQ(g.data1, 0xdeadu);
    char raw[4] = {'k', 'k', 'k', 'k'};
    // Asking for four bytes with three left returns 0 rather than a partial three, and the buffer
    // stays untouched.
    EXPECT_EQ(b.read(raw, 4), 0);
    EXPECT_EQ(raw[0], 'k');
    uti_string s("keep?");
    // A failed readstring differs from the other reads: it leaves the position alone but empties
    // its target.
    EXPECT_EQ(b.readstring(s), -1);
    EXPECT_EQ(s.getlength(), 0);
    EXPECT_EQ(b.seek(0, 1), 0);
    char c = 0;
    EXPECT_EQ(b.readchar(c), 0);
    EXPECT_EQ(c, '\x01');
    EXPECT_EQ(b.read(raw, 2), 2);
    EXPECT_EQ(b.readchar(c), -1);
    EXPECT_EQ(c, '\x01');
}

TEST(UtiByteBlob, ReadStringKeepsZerosAndStopsAtTheEnd) {
    struct Case {
        const char* name;
        std::string data;
        std::string text;
        int result;
        int pos;
    };
    // A count larger than the data is cut to what is left: count 10 with 4 bytes left gives those
    // 4 and ends at 4 + 4 = 8, with result 0. A negative count fails after its four bytes were
    // consumed, whereas an incomplete count fails without consuming any.
    const Case cases[] = {
        {"count 10, 4 left", le32(10) + std::string("ab\0d", 4), std::string("ab\0d", 4), 0, 8},
        {"zeros kept", le32(3) + std::string("a\0b", 3) + "tail", std::string("a\0b", 3), 0, 7},
        {"huge count", le32(0x7FFFFFFF) + "xyz", "xyz", 0, 7},
        {"negative count", le32(-5) + "xyz", "", -1, 4},
        {"count only", le32(4), "", 0, 4},
        {"cut count", std::string("\x01\x00", 2), "", -1, 0},
    };
    for (const Case& c : cases) {
        uti_byteblob b = blobof(c.data);
        uti_string s("old");
        fio_reader& r = b; // the generic string read of a blob is the blob's own
        EXPECT_EQ(r.readstring(s), c.result) << c.name;
        EXPECT_EQ(std::string(s.c_str(), static_cast<size_t>(s.getlength())), c.text) << c.name;
        EXPECT_EQ(b.seek(0, 1), c.pos) << c.name;
        // The capacity must follow the bytes present and not the stored count, or the row with
        // 0x7FFFFFFF would reserve about 2 GB for three characters.
        EXPECT_LE(s.getcapacity(), static_cast<int>(c.text.size()) + 16) << c.name;
    }
}

TEST(UtiByteBlob, SeekRules) {
    uti_byteblob b = blobof("0123456789");
    struct Case {
        int offset;
        int whence;
        int pos;
    };
    // Whence 2 counts backwards from the last byte: with 10 bytes, offset 0 gives 9 and offset 3
    // gives 10 - 1 - 3 = 6. An unknown whence such as 7 leaves the position unchanged. Sums
    // outside the int range stop at INT_MAX or INT_MIN instead of wrapping.
    const Case steps[] = {
        {4, 0, 4},
        {3, 1, 7},
        {-2, 1, 5},
        {0, 2, 9},
        {3, 2, 6},
        {1, 7, 6},
        {INT_MAX, 0, INT_MAX},
        {10, 1, INT_MAX},
        {INT_MIN, 0, INT_MIN},
        {-1, 1, INT_MIN},
        {INT_MIN, 2, INT_MAX},
    };
    for (const Case& s : steps) EXPECT_EQ(b.seek(s.offset, s.whence), s.pos) << s.offset << " " << s.whence;
}

// Positions are not clamped, so every read must check both ends of the data.
TEST(UtiByteBlob, ReadsOutsideTheDataReadNothing) {
    // The blob holds 4 + 2 + 4 = 10 bytes, so these positions lie before the start or past the
    // end. The two extremes also catch a check that adds the read length to the position and
    // overflows.
    for (int pos : {-1, -4, INT_MIN, 11, 12, INT_MAX}) {
        uti_byteblob b = blobof(le32(2) + "ab" + "xyzw");
        b.seek(pos, 0);
        int v = 5;
        char c = 'c';
        guid g{1, 2, 3, {4}};
        char raw[2] = {'r', 'r'};
        uti_string s("s");
        EXPECT_EQ(b.readint(v), -1) << pos;
        EXPECT_EQ(b.readchar(c), -1) << pos;
        EXPECT_EQ(b.readguid(g), -1) << pos;
        EXPECT_EQ(b.read(raw, 1), 0) << pos;
        EXPECT_EQ(b.readstring(s), -1) << pos;
        EXPECT_EQ(s.getlength(), 0) << pos;
        EXPECT_EQ(v, 5);
        EXPECT_EQ(c, 'c');
        EXPECT_EQ(g.data1, 1u);
        EXPECT_EQ(raw[0], 'r');
        EXPECT_EQ(b.seek(0, 1), pos) << pos;
    }
    uti_byteblob b = blobof("abcd");
    b.seek(10, 0); // at the very end a zero-length read is still nothing
    char raw[1];
    EXPECT_EQ(b.read(raw, 0), 0);
    EXPECT_EQ(b.read(raw, -3), 0);
}

TEST(UtiByteBlob, WholeBufferOperations) {
    uti_byteblob empty;
    // The junk start values make it visible that getdata() writes both outputs even for an empty
    // blob.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int size = -1;
    EXPECT_EQ(empty.getdata(out, size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(out, nullptr);

    uti_byteblob b = blobof("payload");
    char c;
    b.readchar(c);
    ASSERT_EQ(b.getdata(out, size), 0);
    ASSERT_EQ(size, 7);
    // getdata() hands out a separate copy that the caller must release with free(). It covers all
    // 7 bytes although one was already read.
    EXPECT_NE(out, b.getdataptr());
    EXPECT_EQ(std::memcmp(out, "payload", 7), 0);
    std::free(out);

    // The source lies inside the buffer being replaced, so its bytes must be saved before that
    // buffer is released or overwritten. setdata() also returns the position to 0.
    b.setdata(b.getdataptr() + 3, 4); // from its own bytes
    EXPECT_EQ(bytes(b), "load");
    EXPECT_EQ(b.seek(0, 1), 0);
    b.readchar(c);
    b.clear();
    EXPECT_EQ(b.getsize(), 0);
    EXPECT_EQ(b.getdataptr(), nullptr);
    EXPECT_EQ(b.seek(0, 1), 1); // clear keeps the position
    b.writebytes("ab", 2);
    b.setdata(nullptr, 5);
    EXPECT_EQ(b.getsize(), 0);
}

TEST(UtiByteBlob, GrowthAppendsAndCopies) {
    uti_byteblob b;
    std::string model;
    for (int i = 0; i < 100000; ++i) {
        // Because 7 is odd, i * 7 reduced to a byte runs through all 256 values, zero included.
        char c = static_cast<char>(i * 7);
        b.writechar(c);
        model += c;
    }
    b.writebytes(b.getdataptr(), b.getsize()); // its own bytes, across a reallocation
    model += model;
    EXPECT_EQ(bytes(b), model);

    b.seek(5, 0);
    uti_byteblob copy(b);
    uti_byteblob assigned;
    assigned = b;
    // Clearing the source shows that both copies own their bytes; they also took over its position
    // of 5.
    b.clear();
    for (uti_byteblob* x : {&copy, &assigned}) {
        EXPECT_EQ(bytes(*x), model);
        EXPECT_EQ(x->seek(0, 1), 5);
    }
    uti_byteblob moved(std::move(copy));
    EXPECT_EQ(bytes(moved), model);
    EXPECT_EQ(copy.getsize(), 0);
}

} // namespace
