/*
 * Runs file streams on real files in a temporary folder and judges them by what is on disk after
 * the close as well as by what the calls return. Because writes may sit in a cache, the disk is
 * compared only once the stream has closed or moved to another file. Settings and counters go
 * through numbered control codes: 0 gives the position, 4 the length and 15 sets the cache size.
 * Several tests repeat the same steps with and without a cache, since the results must agree apart
 * from how far a peek can reach.
 */
#include "music/alFileStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "stream_test_util.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Crosses four access modes with four creation modes, each on an existing and a missing file, and
// works out the expected result from the two tables.
TEST(FileStream, EveryAccessAndCreationMode) {
    constexpr int R = alStream::FLAG_READ, W = alStream::FLAG_WRITE, S = alStream::FLAG_SEEK, F = alStream::FLAG_RWFILE,
                  O = alStream::FLAG_OPEN;
    struct Access {
        int mode, flags;
        // Holds only where the file still starts as "hello"; truncated and newly made files start
        // empty.
        const char* afterwrite; // the file after writing "XY" to a fresh stream over "hello"
    };
    const Access accesses[] = {
        {alFileStream::MODE_READ, O | R, "hello"},
        {alFileStream::MODE_APPEND, O | W, "helloXY"},
        {alFileStream::MODE_READSEEK, O | R | S, "hello"},
        {alFileStream::MODE_READWRITE, O | R | W | S | F, "XYllo"},
    };
    struct Creation {
        int mode;
        bool opensexisting, opensmissing, truncates;
    };
    const Creation creations[] = {
        {alFileStream::CREATE_NONE, true, false, false},
        {alFileStream::CREATE_MISSING, true, true, false},
        {alFileStream::CREATE_TRUNCATE, true, true, true},
        {alFileStream::CREATE_EXCLUSIVE, false, true, false},
    };
    TempDir dir;
    for (const Access& a : accesses) {
        for (const Creation& c : creations) {
            for (bool exists : {true, false}) {
                // Access and creation are separate bits of one mode value, so any pair can be
                // combined.
                int mode = a.mode | c.mode;
                SCOPED_TRACE("mode " + std::to_string(mode) + (exists ? " existing" : " missing"));
                // The mode and the last letter give each case its own file, so none sees what
                // another left behind.
                std::string name = "f" + std::to_string(mode) + (exists ? "e" : "m");
                if (exists) dir.put(name, text("hello"));
                alFileStream s;
                int r = s.open(dir.file(name).c_str(), mode);
                bool opens = exists ? c.opensexisting : c.opensmissing;
                if (!opens) {
                    EXPECT_EQ(r, -1);
                    EXPECT_EQ(s.getflags(), 0);
                    // A refused open must leave the folder as it was: no missing file created, no
                    // existing one emptied.
                    EXPECT_EQ(dir.exists(name), exists);
                    if (exists) {
                        EXPECT_EQ(dir.get(name), text("hello"));
                    }
                    continue;
                }
                ASSERT_EQ(r, 0);
                EXPECT_EQ(s.getflags(), a.flags);
                std::string start = exists && !c.truncates ? "hello" : "";
                // An appending stream counts from the old end of the file, so over the five bytes
                // of "hello" it reports length 0.
                int64_t length = a.mode == alFileStream::MODE_APPEND ? 0 : int64_t(start.size());
                EXPECT_EQ(s.control(4, nullptr, 0), length);
                EXPECT_EQ(s.control(0, nullptr, 0), 0);
                int wrote = s.write("XY", 2);
                EXPECT_EQ(wrote, (a.flags & W) ? 2 : 0);
                EXPECT_EQ(s.close(), 0);
                std::string expect = start;
                // Appending gives "helloXY"; read-write starts at 0 and replaces two bytes, giving
                // "XYllo", or just "XY" in an empty file. The reading modes leave the start
                // content alone.
                if (a.mode == alFileStream::MODE_APPEND)
                    expect += "XY";
                else if (a.mode == alFileStream::MODE_READWRITE)
                    expect = start.size() >= 2 ? "XY" + start.substr(2) : "XY";
                // Checks the computed result against the literal in the table, so an error in the
                // computation cannot pass unseen.
                if (start == "hello") {
                    EXPECT_EQ(std::string(a.afterwrite), expect);
                }
                EXPECT_EQ(dir.get(name), text(expect));
            }
        }
    }
}

TEST(FileStream, AppendLandsAtTheOldEndAndCountsBytes) {
    TempDir dir;
    dir.put("log", text("0123456789"));
    alFileStream s;
    ASSERT_EQ(s.open(dir.file("log").c_str(), alFileStream::MODE_APPEND), 0);
    s.control(18, nullptr, 4);
    EXPECT_EQ(s.write("abcdef", 6), 6);
    EXPECT_EQ(s.write("g", 1), 1);
    // The count covers this stream's own 6 + 1 bytes, not the ten already in the file.
    EXPECT_EQ(s.control(1, nullptr, 0), 7);
    EXPECT_EQ(s.control(3, nullptr, 0), 0);
    EXPECT_EQ(s.close(), 0);
    EXPECT_EQ(dir.get("log"), text("0123456789abcdefg"));
}

TEST(FileStream, RefusesMissingFilesDirectoriesAndEmptyNames) {
    TempDir dir;
    alFileStream s;
    EXPECT_EQ(s.open(dir.file("none").c_str(), alFileStream::MODE_READSEEK), -1);
    EXPECT_EQ(s.open(dir.path().c_str(), alFileStream::MODE_READ), -1);
    EXPECT_EQ(s.open("", alFileStream::MODE_READ | alFileStream::CREATE_MISSING), -1);
    EXPECT_EQ(s.open(nullptr, alFileStream::MODE_READ), -1);
    EXPECT_EQ(s.getflags(), 0);
    unsigned char b;
    EXPECT_EQ(s.read(&b, 1), 0);
}

// What is read must be a file; what is written may go anywhere this user may write.
TEST(FileStream, AnOutputMayBeADeviceOrAPipeAnInputOnlyAFile) {
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int output = alFileStream::MODE_READWRITE | alFileStream::CREATE_TRUNCATE;
    const std::vector<unsigned char> bytes = pattern(3000);
    alFileStream s;
    // A plain open of a pipe for reading waits for a writer, so these calls must refuse it without
    // hanging.
    for (const char* path : {"/dev/null", pipe.c_str()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(s.open(path, alFileStream::MODE_READSEEK), -1);
        EXPECT_EQ(s.open(path, alFileStream::MODE_READ), -1);
    }
    ASSERT_EQ(s.open("/dev/null", output), 0);
    EXPECT_EQ(s.write(bytes.data(), int(bytes.size())), int(bytes.size()));
    EXPECT_EQ(s.close(), 0);
    // A pipe with a reader takes every byte, in order.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    // The reader is non-blocking because a normal open would wait for a writer, and the same
    // thread opens that one only afterwards.
    ASSERT_GE(reader, 0);
    ASSERT_EQ(s.open(pipe.c_str(), alFileStream::MODE_APPEND), 0);
    // All 3000 bytes must fit the pipe's own buffer, as nothing reads until the writer has closed.
    EXPECT_EQ(s.write(bytes.data(), int(bytes.size())), int(bytes.size()));
    EXPECT_EQ(s.close(), 0);
    // One byte of extra room lets a surplus byte show up as a longer count.
    std::vector<unsigned char> got(bytes.size() + 1);
    EXPECT_EQ(::read(reader, got.data(), got.size()), ssize_t(bytes.size()));
    got.resize(bytes.size());
    EXPECT_EQ(got, bytes);
    ::close(reader);
    // Without a reader, writing to a pipe would wait for ever: refused at once, also when
    // opened to read as well.
    EXPECT_EQ(s.open(pipe.c_str(), alFileStream::MODE_APPEND), -1);
    EXPECT_EQ(s.open(pipe.c_str(), output), -1);
    EXPECT_EQ(s.open(dir.path().c_str(), output), -1);
}

TEST(FileStream, ReopeningClosesTheFirstFile) {
    TempDir dir;
    dir.put("a", text("aaaa"));
    dir.put("b", text("bb"));
    alFileStream s;
    ASSERT_EQ(s.open(dir.file("a").c_str(), 3), 0);
    s.control(15, nullptr, 16);
    s.write("Z", 1); // held in the cache until the first file closes
    // Opening the second file must first write the held byte into "a". The length and first byte
    // of "b" then show that nothing of the old cache came along.
    ASSERT_EQ(s.open(dir.file("b").c_str(), 2), 0);
    EXPECT_EQ(dir.get("a"), text("Zaaa"));
    EXPECT_EQ(s.control(4, nullptr, 0), 2);
    EXPECT_EQ(s.readbyte(), 'b');
}

// Reads, writes and seeks through the read/write cache of a real file, checked against a model
// and against the file left behind.
TEST(FileStream, ReadWriteAcrossBufferBoundariesMatchesModel) {
    TempDir dir;
    // No cache, one smaller than most transfers, one they often cross, and one larger than the
    // initial 2000-byte file.
    for (int buffer : {0, 7, 64, 4096}) {
        SCOPED_TRACE(buffer);
        Bytes model = pattern(2000, 9);
        dir.put("rw", model);
        alFileStream s;
        ASSERT_EQ(s.open(dir.file("rw").c_str(), alFileStream::MODE_READWRITE), 0);
        ASSERT_EQ(s.control(15, nullptr, buffer), 1);
        // Seeded with the cache size, so a failing step comes back on each run.
        std::mt19937 rng{unsigned(buffer)};
        size_t pos = 0;
        for (int step = 0; step < 300; ++step) {
            // Lengths run from 0 to 149, so empty transfers are covered too.
            int n = int(rng() % 150);
            switch (rng() % 4) {
            case 0: {
                Bytes in = pattern(size_t(n), unsigned(step));
                ASSERT_EQ(s.write(in.data(), n), n);
                // A write past the end grows the model before the copy: at 1990, 100 bytes make it
                // 2090 long. A write inside leaves the length alone.
                if (pos + size_t(n) > model.size()) model.resize(pos + size_t(n));
                std::copy(in.begin(), in.end(), model.begin() + long(pos));
                pos += size_t(n);
                break;
            }
            case 1:
            case 2: {
                Bytes buf(static_cast<size_t>(n));
                int got = s.read(buf.data(), n);
                // At 1950 of 2000 a read of 100 gives 50. The subtraction is unsigned and relies
                // on pos never passing the model's end, which each branch keeps true.
                size_t expect = std::min(size_t(n), model.size() - pos);
                ASSERT_EQ(size_t(got), expect) << "step " << step;
                ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + got, model.begin() + long(pos)));
                pos += size_t(got);
                break;
            }
            default: {
                // Targets reach up to 99 bytes past the end, where the seek must stop at the end
                // and return that position.
                int64_t target = int64_t(rng() % (model.size() + 100));
                pos = size_t(std::min<int64_t>(target, int64_t(model.size())));
                ASSERT_EQ(s.seek(target), int64_t(pos));
            }
            }
            // The length must already include bytes that are still only in the cache.
            ASSERT_EQ(s.control(4, nullptr, 0), int64_t(model.size()));
        }
        ASSERT_EQ(s.close(), 0);
        EXPECT_EQ(dir.get("rw"), model);
    }
}

TEST(FileStream, PeekLeavesThePositionForEveryReadMode) {
    TempDir dir;
    Bytes data = pattern(100);
    dir.put("p", data);
    for (int mode : {0, 2, 3}) {
        for (int buffer : {0, 8}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(buffer));
            alFileStream s;
            ASSERT_EQ(s.open(dir.file("p").c_str(), mode), 0);
            s.control(15, nullptr, buffer);
            // A read into null skips bytes: the position moves to 10, where the last comparison
            // starts.
            s.read(nullptr, 10);
            unsigned char a[20], b[20];
            // Only mode 0 with the 8-byte cache comes short, giving 8 of 20 bytes; the other
            // combinations deliver all 20. The full read after it must start at the same byte.
            ASSERT_EQ(s.peek(a, 20), buffer && mode == 0 ? 8 : 20);
            ASSERT_EQ(s.read(b, 20), 20);
            EXPECT_TRUE(std::equal(a, a + (buffer && mode == 0 ? 8 : 20), b));
            EXPECT_TRUE(std::equal(b, b + 20, data.begin() + 10));
        }
    }
}

TEST(FileStream, TruncateOnCloseOnlyForReadWriteFiles) {
    TempDir dir;
    dir.put("t", pattern(100));
    {
        alFileStream s;
        ASSERT_EQ(s.open(dir.file("t").c_str(), 3), 0);
        s.control(15, nullptr, 16);
        s.seek(40);
        s.write("end", 3);
        // Control 36 asks for a cut at the current position on closing and returns the setting
        // before it; 37 reads it.
        EXPECT_EQ(s.control(36, nullptr, 1), 0);
        EXPECT_EQ(s.control(37, nullptr, 0), 1);
        EXPECT_EQ(s.close(), 0);
    }
    // The write ends at 40 + 3 = 43, so the cut leaves 43 of the 100 bytes, the last three being
    // "end".
    Bytes expect = pattern(43);
    std::copy_n("end", 3, expect.begin() + 40);
    EXPECT_EQ(dir.get("t"), expect);
    for (int mode : {0, 1, 2}) {
        alFileStream s;
        ASSERT_EQ(s.open(dir.file("t").c_str(), mode), 0);
        // The returned old setting is 0 whether or not the request is taken, so the next line is
        // what shows that it was ignored.
        EXPECT_EQ(s.control(36, nullptr, 1), 0);
        EXPECT_EQ(s.control(37, nullptr, 0), 0);
        s.close();
        EXPECT_EQ(dir.get("t").size(), 43u) << mode;
    }
    // Cleared again with 0, and reset by the next open.
    alFileStream s;
    s.open(dir.file("t").c_str(), 3);
    s.control(36, nullptr, 1);
    EXPECT_EQ(s.control(36, nullptr, 0), 1);
    // Had the cut still been set, closing here would leave 10 bytes instead of 43.
    s.seek(10);
    s.close();
    EXPECT_EQ(dir.get("t").size(), 43u);
}

// Positions and lengths past 2 GiB and 4 GiB, on a sparse file.
TEST(FileStream, LengthsAndSeeksBeyond32Bits) {
    TempDir dir;
    const std::string path = dir.file("big");
    const int64_t size = (int64_t(3) << 30) + (int64_t(1) << 30) + 100; // 4 GiB + 100
    int fd = ::open(path.c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    // Extending the file this way writes no data, so it takes little disk space where sparse files
    // are supported.
    if (ftruncate(fd, off_t(size)) != 0) {
        ::close(fd);
        GTEST_SKIP() << "the temporary folder holds no sparse 4 GiB file";
    }
    // The first mark straddles 2 GiB, the second starts on the last byte below 4 GiB, and the
    // third ends exactly at the end of the file.
    const int64_t marks[] = {(int64_t(1) << 31) - 2, (int64_t(1) << 32) - 1, size - 4};
    for (int64_t at : marks) ASSERT_EQ(pwrite(fd, "MARK", 4, off_t(at)), 4);
    ::close(fd);

    for (int buffer : {0, 16}) {
        alFileStream s;
        ASSERT_EQ(s.open(path.c_str(), alFileStream::MODE_READSEEK), 0);
        s.control(15, nullptr, buffer);
        EXPECT_EQ(s.control(4, nullptr, 0), size);
        for (int64_t at : marks) {
            EXPECT_EQ(s.seek(at), at);
            char buf[4];
            ASSERT_EQ(s.read(buf, 4), 4);
            EXPECT_EQ(std::string(buf, 4), "MARK");
            EXPECT_EQ(s.control(0, nullptr, 0), at + 4);
        }
        // The last mark left the position at the end, so nothing is available and the end of
        // reading is reported. This depends on the order of the marks.
        EXPECT_EQ(s.control(14, nullptr, 0), 0);
        EXPECT_EQ(s.control(2, nullptr, 0), 1);
        EXPECT_EQ(s.seek(size * 2), size);
    }
}

} // namespace
