#include "platform/core/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat {

namespace {

// One mutex and condition for every event keeps waiting on several events simple; the program
// has only a handful of events and waiters.
struct Shared {
    std::mutex mutex;
    std::condition_variable cond;
};

Shared& shared() {
    static Shared s;
    return s;
}

// Index of the first signalled event, consuming it; -1 when none is.
int take_first(Event* const* events, int count, bool Event::*flag) {
    for (int i = 0; i < count; ++i) {
        if (events[i]->*flag) {
            events[i]->*flag = false;
            return i;
        }
    }
    return -1;
}

} // namespace

void Event::set() {
    Shared& s = shared();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        signalled_ = true;
    }
    s.cond.notify_all();
}

void Event::reset() {
    std::lock_guard<std::mutex> lock(shared().mutex);
    signalled_ = false;
}

bool Event::wait(uint32_t timeout_ms) {
    Event* self = this;
    return wait_any(&self, 1, timeout_ms) == 0;
}

int wait_any(Event* const* events, int count, uint32_t timeout_ms) {
    if (!events || count <= 0) return wait_failed;
    for (int i = 0; i < count; ++i)
        if (!events[i]) return wait_failed;

    Shared& s = shared();
    std::unique_lock<std::mutex> lock(s.mutex);
    int got = take_first(events, count, &Event::signalled_);
    if (got >= 0) return got;
    if (timeout_ms == 0) return wait_timeout;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (timeout_ms == wait_forever) {
            s.cond.wait(lock);
        } else if (s.cond.wait_until(lock, deadline) == std::cv_status::timeout) {
            got = take_first(events, count, &Event::signalled_);
            return got >= 0 ? got : wait_timeout;
        }
        got = take_first(events, count, &Event::signalled_);
        if (got >= 0) return got;
    }
}

} // namespace plat
