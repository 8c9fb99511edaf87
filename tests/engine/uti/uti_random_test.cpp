/*
 * Checks that uti_random(n) stays within 0 to n - 1 and returns 0 for bounds of zero or less.
 */
#include "engine/uti/uti_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

TEST(UtiRandom, RangeAndDegenerateBounds) {
    for (int n : {0, -1, -32768, INT_MIN}) EXPECT_EQ(uti_random(n), 0) << n;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(uti_random(1), 0);
        int v = uti_random(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
}

} // namespace
