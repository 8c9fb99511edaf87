#include "platform/core/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace plat {

namespace {
std::atomic<Clock*> g_clock{nullptr};
}

uint32_t ticks() {
    if (Clock* c = g_clock.load(std::memory_order_acquire)) return c->now_ms();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return static_cast<uint32_t>(ms);
}

void set_clock(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

void sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace plat
