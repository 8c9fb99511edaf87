#include "platform/audio/periodic_timer.h"

#include <system_error>

namespace plat {

namespace {
std::atomic<bool> g_fail_next{false};
}

void PeriodicTimer::fail_next_start() { g_fail_next.store(true); }

bool PeriodicTimer::start(uint32_t period_ms, std::function<void()> tick) {
    if (period_ms < 1 || period_ms > max_period_ms || !tick) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_.load() || thread_.joinable()) return false;
    if (g_fail_next.exchange(false)) return false;
    tick_ = std::move(tick);
    stopping_.store(false);
    running_.store(true);
    // Before the thread exists, so that the fake clock cannot pass its first tick unseen.
    waiter_.begin();
    try {
        thread_ = std::thread(&PeriodicTimer::run, this, period_ms, waiter_.now() + period_ms);
    } catch (const std::system_error&) {
        waiter_.end();
        running_.store(false);
        tick_ = nullptr;
        return false;
    }
    return true;
}

void PeriodicTimer::stop() {
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true);
        running_.store(false);
        waiter_.end();
        if (!thread_.joinable()) return;
        if (thread_.get_id() == std::this_thread::get_id()) return; // the tick itself: the thread ends once it returns
        t = std::move(thread_);
    }
    t.join();
}

void PeriodicTimer::run(uint32_t period_ms, uint32_t next) {
    while (waiter_.wait_until(next)) {
        tick_();
        next += period_ms;
        // Behind (an overrun), or ahead by more than a period (the clock was replaced): the
        // next tick is a period from now.
        const uint32_t now = waiter_.now();
        const int32_t ahead = int32_t(next - now);
        if (ahead <= 0 || uint32_t(ahead) > period_ms) next = now + period_ms;
    }
}

} // namespace plat
