#pragma once

namespace plat {

// The runtime's seeded generator: the 15-bit range that random tables and picks are built
// around, the same sequence for the same seed on every machine. One sequence is shared by the
// whole process and guarded by a mutex, so calls from several threads are safe (each call
// takes the next number of that one sequence). Before any rt_srand the seed is 1.
constexpr int rt_rand_max = 32767;

void rt_srand(unsigned seed);
int rt_rand(); // 0..rt_rand_max

} // namespace plat
