/*
 * Exercises fio_diskserializer over real descriptors: who closes the handle, what close leaves
 * behind, seeking, short reads and strings. Temporary files supply descriptors, isopenfd asks the
 * system whether one is still open, and contents looks at the stored bytes without going through
 * the adapter. The second constructor argument decides ownership, so tests that pass true must
 * close the descriptor themselves.
 */
#include "engine/fio/fio_diskserializer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/uti/uti_byteblob.h"
#include "support/temp_folder.h"

namespace {

// F_GETFD fails with EBADF when the number is not an open descriptor; a failure for another reason
// still counts as open.
bool isopenfd(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

int tempfd() {
    std::string name = mt_test::temp_base() + "/mt-diskserializer-XXXXXX";
    // mkstemp replaces the X's in place, so it needs the string's writable buffer. Unlinking at
    // once leaves the descriptor usable and lets the file vanish when it is closed.
    int fd = ::mkstemp(name.data());
    ::unlink(name.c_str());
    return fd;
}

std::string contents(int fd) {
    std::string s(4096, '\0');
    // pread leaves the file position alone, so the check does not disturb a later read or seek.
    ssize_t n = ::pread(fd, s.data(), s.size(), 0);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

TEST(FioDiskSerializer, OnlyADetachedAdapterClosesOnDestruction) {
    int fd = tempfd();
    ASSERT_GE(fd, 0);
    { fio_diskserializer attached(fd, true); }
    EXPECT_TRUE(isopenfd(fd));
    { fio_diskserializer owning(fd, false); }
    EXPECT_FALSE(isopenfd(fd));
    { fio_diskserializer none; } // handle -1: nothing to close
}

TEST(FioDiskSerializer, CloseClosesEvenAttachedHandles) {
    int fd = tempfd();
    fio_diskserializer s(fd, true);
    EXPECT_EQ(s.close(), 0);
    EXPECT_EQ(s.gethandle(), -1);
    EXPECT_FALSE(isopenfd(fd));
    EXPECT_EQ(s.close(), -1);
    char b;
    EXPECT_LT(s.read(&b, 1), 0);
    EXPECT_LT(s.write("x", 1), 0);
}

// The same record through a file handle and through a blob gives the same bytes, and reads
// back through the shared integer and string operations.
TEST(FioDiskSerializer, WritesTheSameBytesAsTheBlobAndReadsThemBack) {
    int fd = tempfd();
    fio_diskserializer s(fd, true);
    uti_byteblob blob;
    for (fio_writer* w : {static_cast<fio_writer*>(&s), static_cast<fio_writer*>(&blob)}) {
        w->writeint(0x7f000001);
        w->writestring(uti_string("player one"));
        w->writeint(-1);
        w->write("\x00\x01", 2);
    }
    // writefd goes straight to the descriptor, yet lands after the adapter's writes because both
    // move the same file position.
    uti_string("fd path").writefd(fd);
    blob.writestring(uti_string("fd path"));
    EXPECT_EQ(contents(fd),
              std::string(reinterpret_cast<const char*>(blob.getdataptr()), static_cast<size_t>(blob.getsize())));

    EXPECT_EQ(s.seek(0, 0), 0);
    int a = 0, b = 0;
    uti_string name, tail;
    char raw[2];
    fio_reader& r = s;
    EXPECT_EQ(r.readint(a), 0);
    EXPECT_EQ(r.readstring(name), 0);
    EXPECT_EQ(r.readint(b), 0);
    EXPECT_EQ(r.read(raw, 2), 2);
    EXPECT_EQ(r.readstring(tail), 0);
    EXPECT_EQ(a, 0x7f000001);
    EXPECT_STREQ(name.c_str(), "player one");
    EXPECT_EQ(b, -1);
    EXPECT_STREQ(tail.c_str(), "fd path");
    EXPECT_EQ(r.read(raw, 2), 0); // end of file
    ::close(fd);
}

TEST(FioDiskSerializer, SeekAndShortReads) {
    int fd = tempfd();
    fio_diskserializer s(fd, true);
    ASSERT_EQ(s.write("0123456789", 10), 10);
    EXPECT_EQ(s.seek(2, 0), 2);
    EXPECT_EQ(s.seek(3, 1), 5);
    // With 10 bytes in the file, 10 - 4 gives 6.
    EXPECT_EQ(s.seek(-4, 2), 6); // from the end: end + offset
    EXPECT_EQ(s.seek(0, 9), -1);
    EXPECT_EQ(s.seek(-100, 0), -1);

    s.seek(-2, 2);
    int v = 99;
    EXPECT_EQ(s.readint(v), -1); // 2 bytes left: the integer is unchanged
    EXPECT_EQ(v, 99);
    s.seek(-3, 2);
    char buf[8] = {};
    EXPECT_EQ(s.read(buf, 8), 3);
    EXPECT_EQ(std::string(buf, 3), "789");
    ::close(fd);
}

TEST(FioDiskSerializer, StringsFromAPipeArriveWhole) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    // More than a pipe normally holds: the writer blocks until the reader drains it, so it needs
    // its own thread, and readstring has to join several partial reads.
    std::string big(100000, 'p');
    std::thread writer([&] {
        fio_diskserializer w(p[1], false);
        uti_string(big.c_str()).write(w);
    });
    fio_diskserializer r(p[0], false);
    uti_string s;
    EXPECT_EQ(r.readstring(s), 0);
    writer.join();
    EXPECT_EQ(s.getlength(), 100000);
    EXPECT_EQ(std::string(s.c_str()), big);
}

} // namespace
