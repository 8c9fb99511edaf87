#include "platform/core/rtrandom.h"

#include <cstdint>
#include <mutex>

namespace plat {

namespace {
std::mutex g_rtrandom_mutex;
uint32_t g_state = 1;
} // namespace

void rt_srand(unsigned seed) {
    std::lock_guard<std::mutex> lock(g_rtrandom_mutex);
    g_state = uint32_t(seed);
}

// The classic linear congruential rule in 32-bit arithmetic, bits 16..30 of the state.
int rt_rand() {
    std::lock_guard<std::mutex> lock(g_rtrandom_mutex);
    g_state = g_state * 1103515245u + 12345u;
    return int((g_state >> 16) & 0x7FFFu);
}

} // namespace plat
