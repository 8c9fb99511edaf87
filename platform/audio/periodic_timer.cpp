#include "platform/audio/periodic_timer.h"

#include <chrono>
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
    try {
        thread_ = std::thread(&PeriodicTimer::run, this, period_ms);
    } catch (const std::system_error&) {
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
        if (!thread_.joinable()) return;
        if (thread_.get_id() == std::this_thread::get_id()) return; // the tick itself: the thread ends once it returns
        t = std::move(thread_);
    }
    cond_.notify_all();
    t.join();
}

void PeriodicTimer::run(uint32_t period_ms) {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(period_ms);
    auto next = clock::now() + period;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        cond_.wait_until(lock, next, [this] { return stopping_.load(); });
        if (stopping_.load()) return;
        lock.unlock();
        tick_();
        lock.lock();
        next += period;
        auto now = clock::now();
        if (next <= now) next = now + period;
    }
}

} // namespace plat
