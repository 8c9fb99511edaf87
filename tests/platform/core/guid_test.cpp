/*
 * Checks the stored bytes, the text form, the order and the uniqueness of identifiers. For
 * uniqueness, this process and two forked children each make their own: spawn_child has a child
 * send them through a pipe in stored form, and read_child rebuilds them and collects the child's
 * exit status. All of them then go into one set, where a repeat would show as a smaller size.
 */
#include "platform/core/guid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(Guid, StoredFormIsLittleEndianFieldByField) {
    plat::Guid g;
    g.Data1 = 0x11223344;
    g.Data2 = 0x5566;
    g.Data3 = 0x7788;
    const uint8_t d4[8] = {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};
    std::memcpy(g.Data4, d4, 8);

    uint8_t b[16];
    g.to_bytes(b);
    // The three numeric fields are stored lowest byte first, so 0x5566 becomes 66 55, while the
    // eight bytes of Data4 keep their order.
    const uint8_t want[16] = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77,
                              0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};
    EXPECT_EQ(std::memcmp(b, want, 16), 0);
    EXPECT_EQ(plat::Guid::from_bytes(b), g);
    EXPECT_EQ(g.to_string(), "{11223344-5566-7788-99AA-BBCCDDEEF001}");
}

TEST(Guid, ZeroEqualityAndOrder) {
    plat::Guid zero;
    EXPECT_TRUE(zero.is_zero());
    EXPECT_EQ(zero.to_string(), "{00000000-0000-0000-0000-000000000000}");

    // Each differs from zero in one field only, and orders after it.
    plat::Guid a, b, c, d;
    a.Data1 = 1;
    b.Data2 = 1;
    c.Data3 = 1;
    d.Data4[7] = 1;
    for (const plat::Guid* g : {&a, &b, &c, &d}) {
        EXPECT_FALSE(g->is_zero());
        EXPECT_NE(*g, zero);
        EXPECT_TRUE(zero < *g);
        EXPECT_FALSE(*g < zero);
    }
    // Data1 outranks the later fields.
    plat::Guid hi_late;
    hi_late.Data4[0] = 0xFF;
    // Data1 is 0 here and 1 in a, which decides before the 0xFF in Data4 is looked at.
    EXPECT_TRUE(hi_late < a);
    EXPECT_FALSE(a < a);
}

std::vector<plat::Guid> make_guids(int n) {
    std::vector<plat::Guid> v;
    for (int i = 0; i < n; ++i) v.push_back(plat::create_guid());
    return v;
}

// Runs a child that writes n fresh identifiers into a pipe; returns the read end.
int spawn_child(int n, pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        for (const plat::Guid& g : make_guids(n)) {
            uint8_t b[16];
            g.to_bytes(b);
            if (write(fds[1], b, 16) != 16) _exit(2);
        }
        // Ends the child without returning into the test runner, which would otherwise go on
        // running in two processes.
        _exit(0);
    }
    // The parent must give up its write end, or read_child would never see the end of the data
    // after the child exits.
    close(fds[1]);
    return fds[0];
}

std::vector<plat::Guid> read_child(int fd, pid_t pid) {
    std::vector<plat::Guid> v;
    uint8_t b[16];
    size_t got = 0;
    for (;;) {
        // A pipe may hand over fewer than 16 bytes at a time, so the rest is read in behind what
        // has come. After 10 bytes, for example, the next read asks for 6 at b + 10.
        ssize_t r = read(fd, b + got, 16 - got);
        if (r <= 0) break;
        got += size_t(r);
        if (got == 16) {
            v.push_back(plat::Guid::from_bytes(b));
            got = 0;
        }
    }
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return v;
}

// One child starts before this process makes any identifier, one after: neither a seed taken
// from the clock nor state inherited through fork may repeat an identifier.
TEST(Guid, UniqueAcrossProcessesStartedTogether) {
    const int n = 500;
    pid_t pa = 0, pb = 0;
    int fa = spawn_child(n, pa);
    ASSERT_GE(fa, 0);
    std::vector<plat::Guid> all = make_guids(n);
    // By now this process has made 500 identifiers, so the child inherits whatever state that left
    // behind; more is made after the fork to meet the child's on equal terms.
    int fb = spawn_child(n, pb);
    ASSERT_GE(fb, 0);
    std::vector<plat::Guid> more = make_guids(n);
    all.insert(all.end(), more.begin(), more.end());
    for (auto& [fd, pid] : {std::pair{fa, pa}, std::pair{fb, pb}}) {
        std::vector<plat::Guid> c = read_child(fd, pid);
        EXPECT_EQ(c.size(), size_t(n));
        all.insert(all.end(), c.begin(), c.end());
    }
    std::set<plat::Guid> distinct(all.begin(), all.end());
    // 500 before the second fork, 500 after it and 500 from each child: 2000 in all.
    EXPECT_EQ(distinct.size(), all.size());
    for (const plat::Guid& g : all) {
        ASSERT_FALSE(g.is_zero());
        // The version is the top four bits of Data3: 0x4ABC >> 12 is 4.
        ASSERT_EQ(g.Data3 >> 12, 4) << "random-based identifiers carry version 4";
    }
}

} // namespace
