/*
 * Checks that bit fields written and read through alStream land in the right bytes for both bit
 * orders, whatever the buffering. Fixed patterns are compared with literal bytes, and random
 * fields with BitModel, which keeps single bits in stream order. The bytes produced by each writer
 * set-up are then read back through several reader set-ups. Written data is inspected after
 * flushbits and close, since a started byte or a buffer may still hold bits until then.
 */
#include "music/alStream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "music/alMemoryStream.h"
#include "stream_test_util.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A stream to write bits into: seekable (the read buffer caches) or sequential (write buffer).
struct Writer {
    bool seekable;
    int buffer;
};

// A field of 24 bits that starts at the last bit of a byte touches 4 bytes, more than the 3-byte
// buffer can hold at once.
std::vector<Writer> writers() { return {{true, 0}, {true, 3}, {true, 16}, {false, 0}, {false, 5}}; }

std::string name(const Writer& w) {
    return std::string(w.seekable ? "seekable" : "sequential") + " buffer " + std::to_string(w.buffer);
}

// A failed assertion here returns from this helper only, so the calling test carries on with a
// stream that may not be set up.
void openwriter(alMemoryStream& s, const Writer& w, int order, int pad) {
    if (w.seekable) {
        ASSERT_EQ(s.open(nullptr, 0, kReadWriteFile), 0);
        ASSERT_EQ(s.control(15, nullptr, w.buffer), 1);
    } else {
        ASSERT_EQ(s.open(nullptr, 0, alStream::FLAG_WRITE), 0);
        ASSERT_EQ(s.control(18, nullptr, w.buffer), 1);
    }
    s.control(25, nullptr, order);
    s.control(27, nullptr, pad);
}

// Bits in stream order, turned into bytes as either bit order places them.
struct BitModel {
    std::vector<int> bits;
    void put(uint32_t value, int n, int order) {
        // Order 1 puts the highest of the n bits first, order 0 the lowest. The 3-bit value 6
        // becomes 1, 1, 0 in order 1 and 0, 1, 1 in order 0.
        for (int i = 0; i < n; ++i) bits.push_back(int(order ? (value >> (n - 1 - i)) & 1u : (value >> i) & 1u));
    }
    // The argument is the padding bit itself, 0 or 1. Nothing is added when the bits already fill
    // whole bytes, so aligning twice is harmless.
    void pad(int ones) {
        while (bits.size() % 8) bits.push_back(ones);
    }
    Bytes bytes(int order) const {
        Bytes out((bits.size() + 7) / 8, 0);
        // Bit k belongs to byte k / 8, counted from the low end in order 0 and from the top in
        // order 1. Bit 9 falls in byte 1, as 0x02 in order 0 and 0x40 in order 1.
        for (size_t k = 0; k < bits.size(); ++k)
            if (bits[k]) out[k / 8] |= static_cast<unsigned char>(1u << (order ? 7 - k % 8 : k % 8));
        return out;
    }
};

TEST(StreamBits, KnownPatternsInBothOrders) {
    struct Case {
        int order, pad;
        std::vector<std::pair<uint32_t, int>> writes;
        Bytes expect;
    };
    // The first two rows write 1, 0, 11, 1111. Filled from the low end that is 1 + 4 + 8 + 0xF0 =
    // 0xFD; filled from the top it reads 10111111 = 0xBF. The 12-bit rows leave half a byte open,
    // which the padding bit fills: 0x01 becomes 0xF1, and 0x30 becomes 0x3F.
    const Case cases[] = {
        {0, 0, {{1, 1}, {0, 1}, {3, 2}, {0xF, 4}}, {0xFD}},
        {1, 0, {{1, 1}, {0, 1}, {3, 2}, {0xF, 4}}, {0xBF}},
        {0, 0, {{0x123, 12}}, {0x23, 0x01}},
        {0, 1, {{0x123, 12}}, {0x23, 0xF1}},
        {1, 0, {{0x123, 12}}, {0x12, 0x30}},
        {1, 1, {{0x123, 12}}, {0x12, 0x3F}},
        {0, 0, {{0xABCDEF, 24}}, {0xEF, 0xCD, 0xAB}},
        {1, 0, {{0xABCDEF, 24}}, {0xAB, 0xCD, 0xEF}},
        {0, 0, {{0xFFFFFFFF, 3}, {0, 7}}, {0x07, 0x00}}, // only the n low bits count
        {1, 1, {{1, 1}}, {0xFF}},
    };
    for (const Writer& w : writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name(w) + " order " + std::to_string(c.order) + " pad " + std::to_string(c.pad));
            alMemoryStream s;
            openwriter(s, w, c.order, c.pad);
            for (auto [value, n] : c.writes) EXPECT_TRUE(s.writebits(value, n));
            EXPECT_TRUE(s.flushbits());
            EXPECT_EQ(s.control(9, nullptr, 0), 0); // looking at missing bytes is no short read
            EXPECT_EQ(s.close(), 0);
            EXPECT_EQ(s.data(), c.expect);
        }
    }
}

TEST(StreamBits, SeekableWriteMergesIntoExistingBytes) {
    struct Case {
        int order;
        Bytes expect;
    };
    // Zeros go over bits 3 to 9, counted from the start of byte 1. In order 0 that byte keeps its
    // low three bits (0x07) and the next loses its low two (0xFC). In order 1 the top bits are
    // affected instead, giving 0xE0 and 0x3F.
    for (const Case& c : {Case{0, {0xFF, 0x07, 0xFC}}, Case{1, {0xFF, 0xE0, 0x3F}}}) {
        for (int buffer : {0, 2, 16}) {
            SCOPED_TRACE("order " + std::to_string(c.order) + " buffer " + std::to_string(buffer));
            Bytes ones = {0xFF, 0xFF, 0xFF};
            alMemoryStream s;
            s.open(ones.data(), ones.size(), kReadWriteFile);
            s.control(15, nullptr, buffer);
            // Code 23 sets the read bit order, which a seekable stream uses for writing as well.
            s.control(23, nullptr, c.order);
            s.seek(1);
            EXPECT_TRUE(s.skipbits(3));
            EXPECT_TRUE(s.writebits(0, 7));
            EXPECT_EQ(s.control(0, nullptr, 0), 2); // on the partial byte, to be rewritten next
            EXPECT_TRUE(s.flushbits());
            // Flushing steps past the partial byte. The length stays 3 because existing bytes were
            // rewritten, not added.
            EXPECT_EQ(s.control(0, nullptr, 0), 3);
            EXPECT_EQ(s.control(4, nullptr, 0), 3);
            s.close();
            EXPECT_EQ(s.data(), c.expect);
        }
    }
}

// Random widths written through every writer kind and read back through every reader kind,
// reading some fields and skipping others, across byte and buffer boundaries.
TEST(StreamBits, RoundTripAcrossByteAndBufferBoundaries) {
    struct Op {
        uint32_t value;
        int n; // 0 = align (pad on the writing side)
    };
    struct Reader {
        bool seekable;
        int buffer;
    };
    const Reader readers[] = {{true, 0}, {true, 1}, {true, 7}, {false, 0}, {false, 3}, {false, 64}};
    for (const Writer& w : writers()) {
        for (int order : {0, 1}) {
            for (int pad : {0, 1}) {
                SCOPED_TRACE(name(w) + " order " + std::to_string(order) + " pad " + std::to_string(pad));
                // The seed is computed from the configuration, so a failing run can be repeated
                // exactly.
                std::mt19937 rng(unsigned(order * 2 + pad + w.buffer * 4 + w.seekable));
                std::vector<Op> ops;
                BitModel model;
                alMemoryStream s;
                openwriter(s, w, order, pad);
                for (int i = 0; i < 300; ++i) {
                    if (rng() % 17 == 0) {
                        ops.push_back({0, 0});
                        model.pad(pad);
                        ASSERT_TRUE(s.flushbits());
                        continue;
                    }
                    int n = int(rng() % 24) + 1;
                    // Masks the value to n bits so that it can be compared directly when read
                    // back. With n at most 24 the shift stays within 32 bits.
                    uint32_t value = rng() & ((1u << n) - 1u);
                    ops.push_back({value, n});
                    model.put(value, n, order);
                    ASSERT_TRUE(s.writebits(value, n));
                }
                model.pad(pad);
                ASSERT_TRUE(s.flushbits());
                ASSERT_EQ(s.close(), 0);
                const Bytes expect = model.bytes(order);
                ASSERT_EQ(s.data(), expect);

                for (const Reader& r : readers) {
                    SCOPED_TRACE(std::string(r.seekable ? "read seekable" : "read sequential") + " buffer " +
                                 std::to_string(r.buffer));
                    alMemoryStream in;
                    in.open(expect.data(), expect.size(), alStream::FLAG_READ | (r.seekable ? alStream::FLAG_SEEK : 0));
                    in.control(15, nullptr, r.buffer);
                    in.control(23, nullptr, order);
                    // A fixed seed gives every reader the same choice of fields to read and to
                    // skip.
                    std::mt19937 pick(7);
                    for (size_t i = 0; i < ops.size(); ++i) {
                        if (ops[i].n == 0) {
                            ASSERT_TRUE(in.alignbits());
                            continue;
                        }
                        if (pick() % 3 == 0) {
                            // Skip this field and any that follow up to the next alignment.
                            int64_t bits = 0;
                            size_t j = i;
                            size_t stop = i + pick() % 6;
                            while (j < ops.size() && j <= stop && ops[j].n != 0) bits += ops[j++].n;
                            // One skip covers up to six fields, at most 144 bits, so it can cross
                            // several bytes and a small buffer.
                            ASSERT_TRUE(in.skipbits(bits));
                            // j is the first operation not covered by the skip; the loop's own
                            // increment lands on it.
                            i = j - 1;
                            continue;
                        }
                        ASSERT_EQ(uint32_t(in.readbits(ops[i].n)), ops[i].value) << "field " << i;
                    }
                    ASSERT_TRUE(in.alignbits());
                    // The position counts consumed bytes, so read-ahead still held in a buffer
                    // must not show.
                    EXPECT_EQ(in.control(0, nullptr, 0), int64_t(expect.size()));
                }
            }
        }
    }
}

TEST(StreamBits, ReadingPastTheEndGivesZeroBitsAndFlagsShort) {
    const Bytes one = {0xFF};
    for (int flags : {kReadSeek, int(alStream::FLAG_READ)}) {
        SCOPED_TRACE(flags);
        alMemoryStream s;
        s.open(one.data(), one.size(), flags);
        EXPECT_EQ(s.readbits(4), 0xF);
        EXPECT_EQ(s.control(9, nullptr, 0), 0);
        // Only four bits are left. They fill the low half of the result in order 0, and the
        // missing high bits read as zero.
        EXPECT_EQ(s.readbits(8), 0x0F);
        EXPECT_EQ(s.control(9, nullptr, 0), 1);
    }
}

TEST(StreamBits, WidthsOutsideOneTo24AreRefused) {
    alMemoryStream s;
    s.open(nullptr, 0, kReadWriteFile);
    for (int n : {0, -1, 25, 32}) {
        EXPECT_FALSE(s.writebits(1, n)) << n;
        // -1 cannot be mistaken for data, since a field of at most 24 bits is never negative.
        EXPECT_EQ(s.readbits(n), -1) << n;
    }
    EXPECT_FALSE(s.skipbits(-1));
    // The refused writes must leave nothing behind, not even a started byte.
    EXPECT_EQ(s.control(4, nullptr, 0), 0);
    alMemoryStream r;
    r.open("a", 1, alStream::FLAG_READ);
    EXPECT_FALSE(r.writebits(1, 1)); // not writable
}

} // namespace
