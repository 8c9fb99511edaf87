#include "platform/core/clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace plat {

namespace {
std::atomic<Clock*> g_clock{nullptr};
}

// The waiters and the moves of the fake clock meet here.
struct ClockSteps {
    std::mutex mutex;
    // Held shared while a thread reads the installed clock, whole while set_clock replaces it:
    // the clock's owner may destroy it once set_clock has returned. Readers never wait on one
    // another.
    std::shared_mutex reading;
    std::condition_variable changed;
    std::vector<ClockWaiter*> waiters;
    uint64_t clocks = 0; // set_clock calls so far

    static ClockSteps& get() {
        // Never destroyed: waiters may outlive the statics.
        static ClockSteps* s = new ClockSteps;
        return *s;
    }
    // Wakes the waiters, then holds while one of them has work due on the clock. A thread
    // waiting on itself would wait for ever, so the mover's own waiter never holds it.
    void moved(FakeClock& clock) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.notify_all();
        changed.wait(lock, [&] {
            const uint32_t now = clock.now_ms();
            return std::none_of(waiters.begin(), waiters.end(), [&](const ClockWaiter* w) { return w->holds(now); });
        });
    }
};

namespace {

bool reached(uint32_t now, uint32_t due) { return int32_t(now - due) >= 0; }

FakeClock* installed_fake() { return dynamic_cast<FakeClock*>(g_clock.load(std::memory_order_acquire)); }

uint32_t system_ticks() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return static_cast<uint32_t>(ms);
}

// With the steps' lock or the reading lock held: set_clock cannot take the clock away (and its
// owner destroy it) between finding it and reading it.
uint32_t ticks_locked() {
    if (Clock* c = g_clock.load(std::memory_order_acquire)) return c->now_ms();
    return system_ticks();
}

} // namespace

uint32_t ticks() {
    if (!g_clock.load(std::memory_order_acquire)) return system_ticks();
    std::shared_lock<std::shared_mutex> lock(ClockSteps::get().reading);
    return ticks_locked();
}

void set_clock(Clock* clock) {
    ClockSteps& s = ClockSteps::get();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        std::unique_lock<std::shared_mutex> replacing(s.reading);
        g_clock.store(clock, std::memory_order_release);
        ++s.clocks;
    }
    s.changed.notify_all();
}

void FakeClock::set(uint32_t ms) {
    now_.store(ms);
    if (installed_fake() == this) ClockSteps::get().moved(*this);
}

void FakeClock::advance(uint32_t ms) { set(now_.load() + ms); }

void sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

ClockWaiter::ClockWaiter() {
    ClockSteps& s = ClockSteps::get();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.waiters.push_back(this);
}

ClockWaiter::~ClockWaiter() {
    ClockSteps& s = ClockSteps::get();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        std::erase(s.waiters, this);
    }
    s.changed.notify_all();
}

void ClockWaiter::begin() {
    ClockSteps& s = ClockSteps::get();
    std::lock_guard<std::mutex> lock(s.mutex);
    active_ = true;
    waiting_ = false;
    thread_ = std::thread::id();
    clocks_ = s.clocks;
}

uint32_t ClockWaiter::now() {
    ClockSteps& s = ClockSteps::get();
    std::lock_guard<std::mutex> lock(s.mutex);
    clocks_ = s.clocks;
    return ticks_locked();
}

void ClockWaiter::end() {
    ClockSteps& s = ClockSteps::get();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        active_ = false;
    }
    s.changed.notify_all();
}

bool ClockWaiter::holds(uint32_t now) const {
    if (!active_ || thread_ == std::this_thread::get_id()) return false;
    return !waiting_ || reached(now, due_);
}

bool ClockWaiter::wait_until(uint32_t due) {
    ClockSteps& s = ClockSteps::get();
    std::unique_lock<std::mutex> lock(s.mutex);
    thread_ = std::this_thread::get_id();
    waiting_ = true;
    due_ = due;
    s.changed.notify_all(); // a move may be holding for this thread
    for (;;) {
        if (!active_) break;
        const uint32_t now = ticks_locked();
        if (reached(now, due) || s.clocks != clocks_) break;
        if (installed_fake())
            s.changed.wait(lock);
        else
            s.changed.wait_for(lock, std::chrono::milliseconds(uint32_t(due - now)));
    }
    waiting_ = false;
    return active_;
}

} // namespace plat
