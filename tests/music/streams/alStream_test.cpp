/*
 * Checks the buffering, seeking, line reading, chaining, teeing and numbered controls of alStream,
 * with alMemoryStream as the device underneath. Random sequences of operations are run in step
 * with a plain byte vector, and smaller tests pin down the edge rules. Limits on raw transfers and
 * on capacity imitate a slow source or a full disk, and the rawreads log shows when the device was
 * touched. Control 0 gives the position and 4 the length, both as the caller sees them, so cached
 * bytes count. Final contents are compared only once the buffers have been flushed or closed, or
 * where no buffer is set.
 */
#include "music/alStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "music/alMemoryStream.h"
#include "stream_test_util.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct ReadConfig {
    int buffer; // read buffer size, 0 none
    bool seekable;
    int rawlimit; // bytes per raw read, 0 unlimited
};

std::string name(const ReadConfig& c) {
    return "buffer " + std::to_string(c.buffer) + (c.seekable ? " seekable" : " sequential") + " rawlimit " +
           std::to_string(c.rawlimit);
}

// Gives 24 configurations: six buffer sizes, with and without seeking, with and without a raw
// limit. The 4096-byte buffer can hold the whole 3000-byte test data, while the small ones must
// refill many times.
std::vector<ReadConfig> readconfigs() {
    std::vector<ReadConfig> out;
    for (int buffer : {0, 1, 8, 9, 16, 4096})
        for (bool seekable : {true, false})
            for (int limit : {0, 5}) out.push_back({buffer, seekable, limit});
    return out;
}

// Random reads, peeks, skips and seeks must give exactly the bytes of a plain model,
// whatever the buffer size and however short the raw reads come.
TEST(StreamRead, MatchesPlainModelAcrossBufferBoundaries) {
    const Bytes data = pattern(3000, 7);
    for (const ReadConfig& c : readconfigs()) {
        SCOPED_TRACE(name(c));
        alMemoryStream s;
        ASSERT_EQ(s.open(data.data(), data.size(), alStream::FLAG_READ | (c.seekable ? alStream::FLAG_SEEK : 0)), 0);
        s.setrawlimits(c.rawlimit, 0);
        ASSERT_EQ(s.control(15, nullptr, c.buffer), 1);
        std::mt19937 rng(42);
        size_t pos = 0;
        for (int step = 0; step < 400; ++step) {
            // Operation 3 is the seek, so it is drawn only for streams that can seek. The two
            // kinds therefore run different sequences from the same seed.
            int op = int(rng() % (c.seekable ? 4 : 3));
            int n = int(rng() % 40);
            // About one request in ten may reach 599 bytes, larger than each buffer here but the
            // 4096-byte one.
            if (rng() % 10 == 0) n = int(rng() % 600);
            // The extra byte keeps data() from being null when n is 0, since a null buffer means
            // skipping. The 0xEE filling makes bytes that were reported but not stored stand out.
            Bytes buf(size_t(n) + 1, 0xEE);
            size_t remaining = data.size() - pos;
            size_t most = std::min<size_t>(size_t(n), remaining);
            if (op == 0 || op == 1) {
                int got = op == 0 ? s.read(buf.data(), n) : s.peek(buf.data(), n);
                // A stream that cannot seek peeks no further than its read buffer holds.
                if (op == 1 && !c.seekable && c.buffer > 0) most = std::min(most, size_t(c.buffer));
                ASSERT_GE(got, 0);
                ASSERT_LE(size_t(got), most);
                // With a raw limit a call may come back short, so then only the bounds are
                // checked.
                if (c.rawlimit == 0) {
                    ASSERT_EQ(size_t(got), most) << "op " << op << " step " << step;
                }
                if (most > 0) {
                    // While data remains a call must make some progress; a caller looping until it
                    // has enough would otherwise never finish.
                    ASSERT_GT(got, 0);
                }
                ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + got, data.begin() + long(pos)))
                    << "op " << op << " step " << step;
                // A peek leaves the model's position alone, and the position check at the end of
                // the step proves the same for the stream.
                if (op == 0) pos += size_t(got);
            } else if (op == 2) {
                int got = s.read(nullptr, n);
                ASSERT_LE(size_t(got), most);
                if (c.rawlimit == 0) {
                    ASSERT_EQ(size_t(got), most);
                }
                pos += size_t(got);
            } else {
                // Targets run from -100 to 3099 for 3000 bytes of data, so both ends of the
                // clamping are met.
                int64_t target = int64_t(rng() % (data.size() + 200)) - 100;
                int64_t expect = std::clamp<int64_t>(target, 0, int64_t(data.size()));
                ASSERT_EQ(s.seek(target), expect);
                pos = size_t(expect);
            }
            ASSERT_EQ(s.control(0, nullptr, 0), int64_t(pos)) << "step " << step;
        }
    }
}

TEST(StreamRead, ShortReadFillsWithFillByteAndFlagsOnce) {
    const Bytes four = {1, 2, 3, 4};
    for (int buffer : {0, 8, 64}) {
        SCOPED_TRACE(buffer);
        alMemoryStream s;
        ASSERT_EQ(s.open(four.data(), four.size(), kReadSeek), 0);
        s.control(15, nullptr, buffer);
        EXPECT_EQ(s.control(21, nullptr, 0), -1); // old fill byte: none
        unsigned char buf[10];
        std::memset(buf, 0xAA, sizeof buf);
        EXPECT_EQ(s.read(buf, 10), 4);
        // Four real bytes, then six bytes of the fill value written over the 0xAA.
        EXPECT_EQ(Bytes(buf, buf + 10), (Bytes{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(s.control(9, nullptr, 0), 1);
        EXPECT_EQ(s.control(10, nullptr, 0), 1);
        // Code 9 only looks at the short-read flag, while 10 returns it and clears it, so the
        // second 10 gives 0.
        EXPECT_EQ(s.control(10, nullptr, 0), 0);
        EXPECT_EQ(s.control(0, nullptr, 0), 4); // the fill does not count
    }
    // Without a fill byte the rest of the caller's buffer is left alone.
    alMemoryStream s;
    s.open(four.data(), four.size(), alStream::FLAG_READ);
    unsigned char buf[6] = {9, 9, 9, 9, 9, 9};
    // No fill byte has been set here, so the count returned is the caller's only sign of where
    // valid data ends.
    EXPECT_EQ(s.read(buf, 6), 4);
    EXPECT_EQ(buf[4], 9);
    EXPECT_EQ(buf[5], 9);
}

TEST(StreamRead, NullBufferSkipsInPiecesOf256) {
    const Bytes data = pattern(1000);
    alMemoryStream s;
    s.open(data.data(), data.size(), alStream::FLAG_READ);
    EXPECT_EQ(s.read(nullptr, 600), 600);
    // 600 = 256 + 256 + 88. No read buffer is set, so each piece reaches the device as a raw read
    // of its own.
    EXPECT_EQ(s.rawreads, (std::vector<int>{256, 256, 88}));
    EXPECT_EQ(s.readbyte(), data[600]);
    // A short piece ends the skip.
    s.rawreads.clear();
    EXPECT_EQ(s.read(nullptr, 1000), 399);
    // After 601 bytes, 399 are left: 256 and then 143. The log holds the lengths asked for, so the
    // short second piece still appears as 256, and no third read follows.
    EXPECT_EQ(s.rawreads, (std::vector<int>{256, 256}));
}

TEST(StreamRead, RefusesWhenNotReadableOrLengthNotPositive) {
    const Bytes data = pattern(10);
    alMemoryStream s;
    s.open(data.data(), data.size(), alStream::FLAG_WRITE);
    unsigned char buf[4];
    EXPECT_EQ(s.read(buf, 4), 0);
    EXPECT_EQ(s.peek(buf, 4), 0);
    EXPECT_EQ(s.control(2, nullptr, 0), 1); // end of reading when not readable
    alMemoryStream r;
    r.open(data.data(), data.size(), alStream::FLAG_READ);
    EXPECT_EQ(r.read(buf, 0), 0);
    EXPECT_EQ(r.read(buf, -5), 0);
    // Lengths of zero or less are turned away before the device is touched.
    EXPECT_TRUE(r.rawreads.empty());
}

TEST(StreamSeek, StopsAtLengthAndAtZero) {
    const Bytes data = pattern(100);
    for (int buffer : {0, 16}) {
        alMemoryStream s;
        s.open(data.data(), data.size(), kReadSeek);
        s.control(15, nullptr, buffer);
        EXPECT_EQ(s.seek(5000), 100);
        // At the end readbyte gives 0, the same as for a real zero byte. Callers who must tell the
        // two apart need read and its count.
        EXPECT_EQ(s.readbyte(), 0);
        EXPECT_EQ(s.seek(-3), 0);
        EXPECT_EQ(s.readbyte(), data[0]);
        // The byte just read moved the position to 1, so 10 further is 11.
        EXPECT_EQ(s.seekrel(10), 11);
        EXPECT_EQ(s.readbyte(), data[11]);
    }
    // A stream that cannot seek keeps its position.
    alMemoryStream q;
    q.open(data.data(), data.size(), alStream::FLAG_READ);
    q.read(nullptr, 7);
    // A refused seek returns the position the stream still has, not an error code.
    EXPECT_EQ(q.seek(0), 7);
    EXPECT_EQ(q.readbyte(), data[7]);
}

TEST(StreamSeek, InsideTheBufferMovesOnlyTheConsumedPosition) {
    const Bytes data = pattern(100);
    alMemoryStream s;
    s.open(data.data(), data.size(), kReadSeek);
    s.control(15, nullptr, 32);
    unsigned char buf[4];
    s.read(buf, 4); // fills the buffer with bytes 0..31
    // Remembered to show at the end that neither seek caused a raw read.
    size_t raw = s.rawreads.size();
    EXPECT_EQ(s.seek(20), 20);
    EXPECT_EQ(s.control(20, nullptr, 0), 20);
    // 32 bytes buffered less 20 consumed leaves 12 unread. The offset in control 20 is also 20
    // because the buffer begins at byte 0.
    EXPECT_EQ(s.control(17, nullptr, 0), 12);
    EXPECT_EQ(s.readbyte(), data[20]);
    EXPECT_EQ(s.seek(2), 2);
    EXPECT_EQ(s.readbyte(), data[2]);
    EXPECT_EQ(s.rawreads.size(), raw);
}

// ---------------------------------------------------------------- writing

// Reads, writes and seeks on a read/write stream whose read buffer caches both ways must keep
// the same bytes as a plain model, and closing must leave exactly those bytes behind.
TEST(StreamWrite, ReadWriteCacheMatchesPlainModel) {
    for (int buffer : {0, 1, 8, 13, 64}) {
        // Only raw reads are limited. Raw writes are not, so each write below must accept its
        // whole length.
        for (int readlimit : {0, 7}) {
            SCOPED_TRACE("buffer " + std::to_string(buffer) + " readlimit " + std::to_string(readlimit));
            Bytes model = pattern(500, 3);
            alMemoryStream s;
            ASSERT_EQ(s.open(model.data(), model.size(), kReadWriteFile), 0);
            s.setrawlimits(readlimit, 0);
            ASSERT_EQ(s.control(15, nullptr, buffer), 1);
            std::mt19937 rng(unsigned(buffer * 31 + readlimit));
            size_t pos = 0;
            for (int step = 0; step < 500; ++step) {
                int op = int(rng() % 3);
                int n = int(rng() % 30);
                if (rng() % 12 == 0) n = int(rng() % 200);
                if (op == 0) {
                    // The contents change with each step, so stale bytes left in the cache would
                    // differ from the model.
                    Bytes in = pattern(size_t(n), unsigned(step) + 100);
                    ASSERT_EQ(s.write(in.data(), n), n);
                    // A write that runs past the end lengthens the stream; the model must grow
                    // before the copy.
                    if (pos + size_t(n) > model.size()) model.resize(pos + size_t(n));
                    std::copy(in.begin(), in.end(), model.begin() + long(pos));
                    pos += size_t(n);
                } else if (op == 1) {
                    Bytes buf(size_t(n) + 1);
                    int got = s.read(buf.data(), n);
                    // The position never passes the model's size, because seeks are clamped and
                    // writes extend it, so this subtraction cannot wrap around.
                    size_t most = std::min(size_t(n), model.size() - pos);
                    ASSERT_LE(size_t(got), most);
                    if (readlimit == 0) {
                        ASSERT_EQ(size_t(got), most) << "step " << step;
                    }
                    ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + got, model.begin() + long(pos)))
                        << "step " << step;
                    pos += size_t(got);
                } else {
                    int64_t target = int64_t(rng() % (model.size() + 40));
                    pos = size_t(std::min<int64_t>(target, int64_t(model.size())));
                    ASSERT_EQ(s.seek(target), int64_t(pos));
                }
                // The length must already include bytes that are written to the cache but not yet
                // to the device.
                ASSERT_EQ(s.control(4, nullptr, 0), int64_t(model.size())) << "step " << step;
                ASSERT_EQ(s.control(0, nullptr, 0), int64_t(pos));
            }
            // Cached changes may reach the device only at the close, so the contents are compared
            // after it.
            ASSERT_EQ(s.close(), 0);
            EXPECT_EQ(s.data(), model);
        }
    }
}

TEST(StreamWrite, ShortRawWriteDuringFlush) {
    const Bytes data = pattern(20);
    // Mode 0 keeps what could not be written; a later flush writes it.
    {
        alMemoryStream s;
        s.open(data.data(), data.size(), kReadWriteFile);
        s.control(15, nullptr, 16);
        Bytes in(10, 0x55);
        s.seek(20);
        ASSERT_EQ(s.write(in.data(), 10), 10);
        // 20 bytes on the device plus 10 that are still held in the 16-byte buffer.
        EXPECT_EQ(s.control(4, nullptr, 0), 30);
        s.setrawlimits(0, 4);
        EXPECT_EQ(s.control(29, nullptr, 0), 0); // 4 of 10 written, 6 kept
        s.setrawlimits(0, 0);
        EXPECT_EQ(s.control(29, nullptr, 0), 1);
        EXPECT_EQ(s.data().size(), 30u);
        EXPECT_TRUE(std::all_of(s.data().begin() + 20, s.data().end(), [](unsigned char b) { return b == 0x55; }));
    }
    // Mode 1 (a seek) drops the rest: the length is cut and the write-short flag set.
    {
        alMemoryStream s;
        s.open(data.data(), data.size(), kReadWriteFile);
        s.control(15, nullptr, 16);
        // Room for 4 of the 10 bytes that will be waiting in the buffer.
        s.setcapacity(24);
        Bytes in(10, 0x66);
        s.seek(20);
        ASSERT_EQ(s.write(in.data(), 10), 10);
        // Leaving the buffered region forces the flush. The seek itself still succeeds, so the
        // loss shows only in the length and the flag.
        EXPECT_EQ(s.seek(0), 0);
        // The length had grown to 30 when the write was accepted. It falls back to the 24 bytes
        // that were really stored.
        EXPECT_EQ(s.control(4, nullptr, 0), 24);
        EXPECT_EQ(s.control(12, nullptr, 0), 1);
        // Code 12 clears the write-short flag as it reports it, while 11, used further down, only
        // looks.
        EXPECT_EQ(s.control(12, nullptr, 0), 0);
        // Later seeks must clamp to the shortened length.
        EXPECT_EQ(s.seek(100), 24);
    }
    // A full disk without a buffer: the write comes short and says so.
    {
        alMemoryStream s;
        s.open(data.data(), data.size(), kReadWriteFile);
        s.setcapacity(22);
        s.seek(20);
        Bytes in(5, 1);
        // Starting at 20 with a capacity of 22, two of the five bytes fit.
        EXPECT_EQ(s.write(in.data(), 5), 2);
        EXPECT_EQ(s.control(11, nullptr, 0), 1);
        EXPECT_EQ(s.control(4, nullptr, 0), 22);
    }
}

TEST(StreamWrite, SequentialWriteBufferKeepsOrderAndCountsBytes) {
    for (int wbuf : {0, 1, 5, 8, 64}) {
        for (int limit : {0, 3}) {
            SCOPED_TRACE("wbuf " + std::to_string(wbuf) + " limit " + std::to_string(limit));
            alMemoryStream s;
            ASSERT_EQ(s.open(nullptr, 0, alStream::FLAG_WRITE), 0);
            s.setrawlimits(0, limit);
            ASSERT_EQ(s.control(18, nullptr, wbuf), 1);
            EXPECT_EQ(s.control(19, nullptr, 0), wbuf);
            Bytes expect;
            std::mt19937 rng(unsigned(wbuf + limit));
            int64_t accepted = 0;
            for (int i = 0; i < 60; ++i) {
                Bytes in = pattern(rng() % 20 + 1, unsigned(i));
                int got = s.write(in.data(), int(in.size()));
                ASSERT_GT(got, 0);
                // With a raw limit a write may accept just the front part of its data, so only
                // that part is added to the expected bytes.
                expect.insert(expect.end(), in.begin(), in.begin() + got);
                accepted += got;
                if (limit == 0) {
                    ASSERT_EQ(size_t(got), in.size());
                }
            }
            // Accepted bytes count as written even while they wait in the write buffer.
            EXPECT_EQ(s.control(1, nullptr, 0), accepted);
            // Flushing with mode 0 until nothing is pending, then the data matches.
            for (int i = 0; i < 100 && s.control(32, nullptr, 0) == 0; ++i) {
            }
            // Each flush can be stopped by the raw limit with bytes still pending, which is why
            // the loop above repeats it. Nothing may be lost or reordered between the rounds.
            EXPECT_EQ(s.data(), expect);
            EXPECT_EQ(s.close(), 0);
        }
    }
}

TEST(StreamWrite, CloseDropsUnwritableBytesAndReportsFailure) {
    alMemoryStream s;
    s.open(nullptr, 0, alStream::FLAG_WRITE);
    s.control(18, nullptr, 16);
    s.setcapacity(3);
    Bytes in(10, 7);
    // The 16-byte buffer takes all 10 bytes, so the write cannot yet know that the device has room
    // for 3.
    EXPECT_EQ(s.write(in.data(), 10), 10); // all buffered
    // The last chance to report the loss: the seven bytes that do not fit are dropped, and the
    // negative result is the caller's only notice here.
    EXPECT_LT(s.close(), 0);
    EXPECT_EQ(s.data().size(), 3u);
}

// ---------------------------------------------------------------- lines

TEST(StreamReadLine, Table) {
    struct Case {
        const char* input;
        int size;
        // 1 when the delimiter was met before the room ran out, 0 when the line was cut or the
        // data ended first.
        int result;
        const char* text;
        int next; // the byte read after the line, -1 for the end of data
    };
    // The delimiter is consumed but not stored, and size includes the terminating zero. With size
    // 4, "abcdef\nxyz" stores "abc", throws away "def" and the newline, and leaves 'x' next. With
    // size 1 only the terminator fits, yet an empty line still counts as complete.
    const Case cases[] = {
        {"abcdef\nxyz", 4, 0, "abc", 'x'},
        {"abcdef\n", 4, 0, "abc", -1},
        {"abc\nxyz", 4, 1, "abc", 'x'}, // exact fit
        {"ab\nxyz", 8, 1, "ab", 'x'},
        {"\nxyz", 8, 1, "", 'x'},
        {"ab\r\nx", 8, 1, "ab\r", 'x'},
        {"abc", 8, 0, "abc", -1},
        {"", 8, 0, "", -1},
        {"ab\nx", 1, 0, "", 'x'},
        {"\nx", 1, 1, "", 'x'},
        {"abcdefgh", 4, 0, "abc", -1},
    };
    for (const Case& c : cases) {
        for (int buffer : {0, 3}) {
            SCOPED_TRACE(std::string("input \"") + c.input + "\" size " + std::to_string(c.size));
            alMemoryStream s;
            s.open(c.input, std::strlen(c.input), alStream::FLAG_READ);
            s.control(15, nullptr, buffer);
            char line[16];
            // Filled with a visible character so that a missing terminator would show in the
            // string comparison.
            std::memset(line, 'Q', sizeof line);
            EXPECT_EQ(s.readline(line, c.size, '\n'), c.result);
            EXPECT_STREQ(line, c.text);
            unsigned char b;
            if (c.next < 0) {
                // Uses read, not readbyte, because the count tells the end of data from a zero
                // byte.
                EXPECT_EQ(s.read(&b, 1), 0);
            } else {
                ASSERT_EQ(s.read(&b, 1), 1);
                EXPECT_EQ(b, c.next);
            }
        }
    }
    // No room at all: nothing is written.
    alMemoryStream s;
    s.open("ab\n", 3, alStream::FLAG_READ);
    char none = 'Q';
    EXPECT_EQ(s.readline(&none, 0, '\n'), 0);
    EXPECT_EQ(none, 'Q');
    // With no room the line is not consumed either, unlike a line that is cut for lack of space.
    EXPECT_EQ(s.readbyte(), 'a');
}

TEST(StreamWrite, WriteStringAndByte) {
    alMemoryStream s;
    s.open(nullptr, 0, alStream::FLAG_WRITE);
    EXPECT_TRUE(s.writestring("GET "));
    // Writing nothing counts as success.
    EXPECT_TRUE(s.writestring(""));
    EXPECT_TRUE(s.writebyte('/'));
    EXPECT_EQ(std::string(s.data().begin(), s.data().end()), "GET /");
    s.setcapacity(6);
    // Five bytes are stored, so one of the three fits, and a partly written string is reported as
    // failure. That byte fills the stream, so the single byte below fails as well.
    EXPECT_FALSE(s.writestring("abc"));
    EXPECT_FALSE(s.writebyte('z'));
}

// ---------------------------------------------------------------- chain and tee

struct CountedStream : alMemoryStream {
    explicit CountedStream(int* deaths) : deaths_(deaths) {}
    ~CountedStream() override { ++*deaths_; }
    int* deaths_;
};

TEST(StreamChain, EveryOperationReachesTheEndOfTheChain) {
    const Bytes data = pattern(300);
    alMemoryStream front, middle, end;
    front.open(nullptr, 0, alStream::FLAG_WRITE);
    middle.open(nullptr, 0, alStream::FLAG_WRITE);
    end.open(data.data(), data.size(), kReadWriteFile);
    // The third argument names flags to mask out of what the chained stream reports; the last two
    // set its position and length. Passing -1, as the next call does, leaves them as they are.
    ASSERT_EQ(middle.chain(&end, false, alStream::FLAG_RWFILE, 10, 200), 0);
    ASSERT_EQ(front.chain(&middle, false, 0, -1, -1), 0);
    // front was opened for writing only, yet it reports the flags of the last stream, less the one
    // masked out by middle.
    EXPECT_EQ(front.getflags(), (kReadWriteFile & ~alStream::FLAG_RWFILE) | alStream::FLAG_OPEN);
    EXPECT_EQ(front.control(0, nullptr, 0), 10);
    EXPECT_EQ(front.control(4, nullptr, 0), 200);
    EXPECT_EQ(front.seek(5), 5);
    EXPECT_EQ(front.readbyte(), data[5]);
    EXPECT_TRUE(front.writebyte(0x42));
    // Seeking to 5 and reading one byte left the position at 6, so the write lands there.
    EXPECT_EQ(end.data()[6], 0x42);
    EXPECT_EQ(front.control(15, nullptr, 32), 1);
    EXPECT_EQ(end.control(16, nullptr, 0), 32);
    unsigned char b;
    EXPECT_EQ(front.peek(&b, 1), 1);
    EXPECT_EQ(b, data[7]);
    // Loops are refused.
    EXPECT_EQ(end.chain(&front, false, 0, -1, -1), -1);
    EXPECT_EQ(end.chain(&end, false, 0, -1, -1), -1);
    // Closing the front closes the chain and unchains it; the streams themselves remain.
    EXPECT_EQ(front.close(), 0);
    // The close was spent on the chained streams, so front shows its own flags again and is still
    // open.
    EXPECT_EQ(front.getflags(), alStream::FLAG_WRITE | alStream::FLAG_OPEN);
    EXPECT_EQ(end.getflags(), 0);
}

TEST(StreamChain, OwnedChainedStreamIsDeletedWithItsHolder) {
    int deaths = 0;
    {
        alMemoryStream holder;
        // The holder is told to own this stream and deletes it, so it must come from new; a local
        // variable would be destroyed twice.
        auto* owned = new CountedStream(&deaths);
        owned->open("abc", 3, alStream::FLAG_READ);
        holder.chain(owned, true, 0, -1, -1);
        EXPECT_EQ(holder.readbyte(), 'a');
    }
    EXPECT_EQ(deaths, 1);
    {
        CountedStream kept(&deaths);
        alMemoryStream holder;
        holder.chain(&kept, false, 0, -1, -1);
        holder.close();
        // Closing releases a stream that is not owned without deleting it. The count rises only
        // when kept goes out of scope.
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(StreamTee, ReceivesEveryByteReadAndFollowsSeeks) {
    const Bytes data = pattern(1000, 5);
    for (int buffer : {0, 16}) {
        SCOPED_TRACE(buffer);
        alMemoryStream src, tee;
        src.open(data.data(), data.size(), kReadSeek);
        src.control(15, nullptr, buffer);
        // The tee needs to be seekable, or it could not follow the source back to an earlier
        // position.
        tee.open(nullptr, 0, alStream::FLAG_WRITE | alStream::FLAG_SEEK);
        tee.control(15, nullptr, buffer);
        EXPECT_EQ(src.control(51, &tee, 0), 0);
        unsigned char buf[100];
        src.read(buf, 50);
        src.read(nullptr, 400); // skipped bytes are teed too
        unsigned char peeked[10];
        src.peek(peeked, 10); // a peek is not a read
        // 50 bytes read plus 400 skipped; the 10 peeked bytes are left out.
        EXPECT_EQ(tee.control(0, nullptr, 0), 450);
        src.seek(100); // the tee follows and is rewritten from there
        EXPECT_EQ(tee.control(0, nullptr, 0), 100);
        src.read(buf, 100);
        tee.close();
        // The second pass rewrites bytes 100 to 199 with the same data and cuts nothing off, so
        // the tee still holds 450 bytes.
        EXPECT_EQ(tee.data(), Bytes(data.begin(), data.begin() + 450));
    }
}

TEST(StreamTee, LoopsAreRefused) {
    alMemoryStream a, b;
    a.open("x", 1, kReadSeek);
    b.open(nullptr, 0, alStream::FLAG_WRITE | alStream::FLAG_SEEK);
    EXPECT_EQ(a.control(51, &a, 0), -1);
    EXPECT_EQ(a.control(51, &b, 0), 0);
    EXPECT_EQ(b.control(51, &a, 0), -1);
    // Chain and tee links are checked together: a already tees into b, so chaining b to a would
    // close a circle.
    EXPECT_EQ(b.chain(&a, false, 0, -1, -1), -1);
    EXPECT_EQ(a.control(51, nullptr, 0), 0); // cleared
    // With the first link gone the opposite direction is allowed, so the refusal depends on the
    // present links alone.
    EXPECT_EQ(b.control(51, &a, 0), 0);
}

// ---------------------------------------------------------------- controls

TEST(StreamControl, EndsOfReadingAndWriting) {
    const Bytes data = pattern(10);
    alMemoryStream s;
    s.open(data.data(), data.size(), kReadWriteFile);
    s.control(15, nullptr, 4);
    EXPECT_EQ(s.control(2, nullptr, 0), 0);
    EXPECT_EQ(s.control(3, nullptr, 0), 0); // a read/write file never ends writing
    s.seek(10);
    EXPECT_EQ(s.control(2, nullptr, 0), 1);
    EXPECT_EQ(s.control(49, nullptr, 0), 1);
    EXPECT_EQ(s.control(3, nullptr, 0), 0);
    EXPECT_EQ(s.control(13, nullptr, 0), 0);
    s.seek(3);
    // 10 bytes less the position 3.
    EXPECT_EQ(s.control(14, nullptr, 0), 7);

    alMemoryStream w;
    w.open(nullptr, 0, alStream::FLAG_WRITE | alStream::FLAG_SEEK);
    EXPECT_EQ(w.control(3, nullptr, 0), 1); // at its length, not a read/write file
    // Unread bytes in the read buffer mean reading has not ended, even at the length.
    alMemoryStream q;
    q.open(data.data(), data.size(), alStream::FLAG_READ, 0);
    q.control(15, nullptr, 8);
    unsigned char b;
    q.read(&b, 1);
    EXPECT_EQ(q.control(2, nullptr, 0), 0);
    // Asks for more than is left, so the buffer and the source both run dry before the end is
    // tested.
    q.read(nullptr, 100);
    EXPECT_EQ(q.control(2, nullptr, 0), 1);
}

TEST(StreamControl, BufferSizeCannotChangeWhileBytesAreHeld) {
    const Bytes data = pattern(100);
    alMemoryStream s;
    s.open(data.data(), data.size(), alStream::FLAG_READ);
    EXPECT_EQ(s.control(15, nullptr, 16), 1);
    EXPECT_EQ(s.control(16, nullptr, 0), 16);
    unsigned char b;
    s.read(&b, 1);
    EXPECT_EQ(s.control(17, nullptr, 0), 15);
    // 15 bytes are still unread, and changing the size now could lose them. The call answers 0 and
    // the old size stays.
    EXPECT_EQ(s.control(15, nullptr, 64), 0);
    EXPECT_EQ(s.control(16, nullptr, 0), 16);
    s.read(nullptr, 15);
    EXPECT_EQ(s.control(15, nullptr, 64), 1);
    // 1 + 15 bytes were consumed, so byte 16 shows that changing the size lost nothing.
    EXPECT_EQ(s.readbyte(), data[16]);
    EXPECT_EQ(s.control(15, nullptr, int64_t(1) << 40), 0); // more than may be allocated
}

TEST(StreamControl, SettersReturnTheOldValue) {
    struct Case {
        int set, get;
        int64_t value, stored, old;
    };
    // The stored values are normalised: a negative fill byte such as -7 becomes -1 for none, and a
    // nonzero bit order or padding value becomes 1.
    const Case cases[] = {
        {21, 22, 0x1FF, 0xFF, -1}, // fill byte keeps its low 8 bits
        {21, 22, -7, -1, -1},      {23, 24, 5, 1, 0}, {25, 26, 9, 1, 0}, {27, 28, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        alMemoryStream s;
        // Opened without seeking, so that the write bit order (25) is kept apart from the read bit
        // order (23).
        s.open("abc", 3, alStream::FLAG_READ | alStream::FLAG_WRITE);
        EXPECT_EQ(s.control(c.set, nullptr, c.value), c.old);
        EXPECT_EQ(s.control(c.get, nullptr, 0), c.stored);
        // Setting once more must return the normalised value, not the number first passed in.
        EXPECT_EQ(s.control(c.set, nullptr, 0), c.stored);
    }
    // On a seekable stream the write bit order is the read bit order.
    alMemoryStream s;
    s.open("abc", 3, kReadWriteFile);
    s.control(25, nullptr, 1);
    EXPECT_EQ(s.control(24, nullptr, 0), 1);
    alMemoryStream u;
    u.open("abc", 3, alStream::FLAG_READ);
    // An unknown code is answered with 0, which a caller cannot tell from a real result of 0.
    EXPECT_EQ(u.control(1000, nullptr, 1), 0);
}

TEST(StreamControl, FlushingTheReadBufferMidwayLosesNoBytes) {
    const Bytes data = pattern(100);
    // Codes 29, 30 and 31 flush with modes 0, 1 and 2.
    for (int code : {29, 30, 31}) {
        for (bool seekable : {true, false}) {
            SCOPED_TRACE(std::to_string(code) + (seekable ? " seekable" : " sequential"));
            alMemoryStream s;
            s.open(data.data(), data.size(), alStream::FLAG_READ | (seekable ? alStream::FLAG_SEEK : 0));
            s.control(15, nullptr, 16);
            unsigned char buf[4];
            s.read(buf, 4);
            int64_t result = s.control(code, nullptr, 0);
            // A sequential stream reports unread bytes as failure; in mode 2 it loses them.
            EXPECT_EQ(result, seekable ? 1 : 0);
            // The raw read took 16 bytes and 4 were consumed. A seekable stream can go back to
            // byte 4, but a sequential one that drops its buffer carries on at 16.
            size_t next = (!seekable && code == 31) ? 16 : 4;
            EXPECT_EQ(s.readbyte(), data[next]);
        }
    }
}

TEST(StreamControl, StopReadingAndWriting) {
    const Bytes data = pattern(10);
    alMemoryStream s;
    // Without seeking, reading and writing have separate buffers, so each side can be stopped
    // without touching the other.
    s.open(data.data(), data.size(), alStream::FLAG_READ | alStream::FLAG_WRITE);
    s.control(15, nullptr, 8);
    s.control(18, nullptr, 8);
    unsigned char b;
    s.read(&b, 1);
    // Unread bytes make the first stop fail; they are dropped, so the second succeeds.
    EXPECT_EQ(s.control(42, nullptr, 0), 0);
    EXPECT_EQ(s.control(42, nullptr, 0), 1);
    EXPECT_FALSE(s.getflags() & alStream::FLAG_READ);
    s.write("xyz", 3);
    EXPECT_EQ(s.control(43, nullptr, 0), 1);
    EXPECT_FALSE(s.getflags() & alStream::FLAG_WRITE);
    // The three bytes were waiting in the write buffer; stopping must write them out before the
    // flag is cleared.
    EXPECT_EQ(std::string(s.data().end() - 3, s.data().end()), "xyz");
    EXPECT_EQ(s.write("q", 1), 0);

    // Stop writing fails while pending bytes cannot be written; the stream stays writable.
    alMemoryStream f;
    f.open(nullptr, 0, alStream::FLAG_WRITE);
    f.control(18, nullptr, 8);
    f.write("abcd", 4);
    f.setcapacity(2);
    // Only two of the four pending bytes fit. A failed stop must not clear the flag, so the caller
    // can try again.
    EXPECT_EQ(f.control(43, nullptr, 0), 0);
    EXPECT_TRUE(f.getflags() & alStream::FLAG_WRITE);
    EXPECT_EQ(f.control(44, nullptr, 0), 1); // flush writing drops what cannot go
    // Nothing is pending any more, so a further flush has nothing left to fail on.
    EXPECT_EQ(f.control(32, nullptr, 0), 1);
}

} // namespace
