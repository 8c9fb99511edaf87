#include <gtest/gtest.h>

#include <random>

#include "platform/video/region.h"

using plat::Rect;
using plat::Region;

// Random sequences of union, difference and intersection against a pixel bitmap; the pieces
// must stay disjoint (their area equals the number of covered pixels).
TEST(RegionTest, MatchesABitmapAndKeepsPiecesDisjoint) {
    constexpr int W = 40, H = 30;
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        bool bits[H][W] = {};
        Region region;
        for (int step = 0; step < 8; ++step) {
            int l = int(rng() % (W + 10)) - 5, t = int(rng() % (H + 10)) - 5;
            Rect r{l, t, l + int(rng() % 25) - 2, t + int(rng() % 20) - 2}; // sometimes empty
            int op = step == 0 ? 0 : int(rng() % 3);
            if (op == 0) region.unite(r);
            if (op == 1) region.subtract(r);
            if (op == 2) region.intersect(r);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    bool in = r.contains(x, y);
                    bits[y][x] = op == 0 ? bits[y][x] || in : op == 1 ? bits[y][x] && !in : bits[y][x] && in;
                }
        }
        int64_t covered = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                ASSERT_EQ(region.contains(x, y), bits[y][x]) << "round " << round << " at " << x << "," << y;
                covered += bits[y][x];
            }
        // Everything lies inside the bitmap's frame only when the rectangles did; count inside.
        Region inside = region;
        inside.intersect({0, 0, W, H});
        ASSERT_EQ(inside.area(), covered) << "round " << round;
        for (const Rect& r : region.rects()) ASSERT_FALSE(r.empty());
    }
}

TEST(RegionTest, ScreenMinusARectangle) {
    Region r({0, 0, 800, 600});
    r.subtract({100, 100, 200, 150});
    EXPECT_EQ(r.area(), 800 * 600 - 100 * 50);
    EXPECT_FALSE(r.contains(100, 100));
    EXPECT_FALSE(r.contains(199, 149));
    EXPECT_TRUE(r.contains(200, 149));
    EXPECT_TRUE(r.contains(99, 100));
    r.subtract({-10, -10, 1000, 1000});
    EXPECT_TRUE(r.empty());
}
