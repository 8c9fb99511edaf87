/*
 * Checks the stored form of rectangles and points and the rectangle's geometry, including values
 * that wrap at 32 bits. written() runs a write method against a temporary file and returns the
 * integers found there, and expectrect() compares the four edges separately, so a failure names
 * the edge.
 */
#include "engine/uti/uti_rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

std::vector<int32_t> written(const std::function<int(int)>& write) {
    FILE* f = std::tmpfile();
    int fd = fileno(f);
    EXPECT_EQ(write(fd), 0);
    ::lseek(fd, 0, SEEK_SET);
    unsigned char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf);
    std::fclose(f);
    std::vector<int32_t> ints;
    // Rebuilds each integer from its little-endian bytes. The top byte is made unsigned first,
    // because a value such as 0xFF shifted left by 24 does not fit an int. A partial tail is left
    // out here and reported by the check on n % 4.
    for (ssize_t i = 0; i + 4 <= n; i += 4)
        ints.push_back(static_cast<int32_t>(buf[i] | buf[i + 1] << 8 | buf[i + 2] << 16 |
                                            static_cast<uint32_t>(buf[i + 3]) << 24));
    EXPECT_EQ(n % 4, 0);
    return ints;
}

void expectrect(const uti_rect& r, int l, int t, int rt, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}

TEST(UtiRect, StoredOrderIsLeftRightTopBottom) {
    uti_rect r(1, 2, 3, 4); // left, top, right, bottom
    EXPECT_EQ(written([&](int fd) { return r.write(fd); }), (std::vector<int32_t>{1, 3, 2, 4}));
    uti_rect neg(-1, INT_MIN, INT_MAX, 0);
    EXPECT_EQ(written([&](int fd) { return neg.write(fd); }), (std::vector<int32_t>{-1, INT_MAX, INT_MIN, 0}));
    uti_point p(7, -8);
    EXPECT_EQ(written([&](int fd) { return p.write(fd); }), (std::vector<int32_t>{7, -8}));
    // An invalid descriptor must come back as -1 from both types.
    EXPECT_EQ(r.write(-1), -1);
    EXPECT_EQ(p.write(-1), -1);
}

TEST(UtiRect, MoveToKeepsTheAbsoluteSize) {
    struct Case {
        uti_rect r;
        int x, y;
        uti_rect expected;
    };
    // For (5, 5, 1, 1) the width is |1 - 5| = 4, so moving to 10 puts the right edge at 14 and the
    // corners come out ordered. In the last row INT_MAX - INT_MIN wraps to -1, which is added to 0
    // as it is.
    const Case cases[] = {
        {uti_rect(5, 5, 1, 1), 10, 10, uti_rect(10, 10, 14, 14)},
        {uti_rect(0, 0, 20, 30), -5, 7, uti_rect(-5, 7, 15, 37)},
        {uti_rect(3, 4, 3, 4), 0, 0, uti_rect(0, 0, 0, 0)},
        // Extreme corners wrap like 32-bit values instead of overflowing.
        {uti_rect(INT_MIN, 0, INT_MAX, 0), 0, 0, uti_rect(0, 0, -1, 0)},
    };
    for (Case c : cases) {
        c.r.moveto(c.x, c.y);
        expectrect(c.r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    }
}

TEST(UtiRect, DeflateInflateClearAndCopy) {
    uti_rect r(10, 20, 30, 40);
    expectrect(r.deflate(2), 12, 22, 28, 38);
    expectrect(r.inflate(2), 8, 18, 32, 42);
    expectrect(r.deflate(-2), 8, 18, 32, 42);
    expectrect(r, 10, 20, 30, 40); // a new rectangle; the original stays
    expectrect(uti_rect(INT_MIN, 0, 0, 0).inflate(1), INT_MAX, -1, 1, 1);
    // Inflating by INT_MIN gives INT_MIN on all edges, since 0 - INT_MIN wraps back to INT_MIN.
    expectrect(uti_rect(0, 0, 0, 0).inflate(INT_MIN), INT_MIN, INT_MIN, INT_MIN, INT_MIN);
    uti_rect copy;
    copy = r;
    expectrect(copy, 10, 20, 30, 40);
    EXPECT_EQ(copy.clear(), 0);
    expectrect(copy, 0, 0, 0, 0);
}

} // namespace
