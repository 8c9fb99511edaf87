/*
 * Pins the sequence behind rt_srand and rt_rand: the seed fixes it, its values span 0 to 32767,
 * and threads draw from the same one. Each test seeds first, since the state outlives a test.
 */
#include "platform/core/rtrandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

std::vector<int> draw(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(plat::rt_rand());
    return v;
}

TEST(RtRandom, SameSeedSameSequence) {
    // The classic rule's well-known opening for seed 1.
    plat::rt_srand(1);
    EXPECT_EQ(draw(10), (std::vector<int>{16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086}));

    for (unsigned seed : {0u, 2u, 12345u, 0xFFFFFFFFu}) {
        plat::rt_srand(seed);
        std::vector<int> a = draw(1000);
        plat::rt_srand(seed);
        EXPECT_EQ(draw(1000), a) << "seed " << seed;
    }
    plat::rt_srand(7);
    std::vector<int> seven = draw(20);
    plat::rt_srand(8);
    EXPECT_NE(draw(20), seven);
}

TEST(RtRandom, CoversTheWholeFifteenBitRange) {
    plat::rt_srand(42);
    // 262144 draws over 32768 values average eight each, so both ends should turn up; the fixed
    // seed makes the outcome repeatable.
    std::vector<int> v = draw(1 << 18);
    EXPECT_EQ(*std::min_element(v.begin(), v.end()), 0);
    EXPECT_EQ(*std::max_element(v.begin(), v.end()), plat::rt_rand_max);
    EXPECT_EQ(plat::rt_rand_max, 32767);
}

// Two threads share one sequence: together they take exactly the numbers one thread would.
TEST(RtRandom, ThreadsShareOneSequence) {
    const int n = 20000;
    plat::rt_srand(99);
    std::vector<int> expected = draw(2 * n);
    plat::rt_srand(99);
    std::vector<int> a, b;
    std::thread t1([&] { a = draw(n); });
    std::thread t2([&] { b = draw(n); });
    t1.join();
    t2.join();
    a.insert(a.end(), b.begin(), b.end());
    // How the threads interleave varies from run to run, so only the sorted numbers can be
    // compared; a draw lost or repeated would show.
    std::sort(a.begin(), a.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(a, expected);
}

} // namespace
