/*
 * Keeps posted messages and periodic timers behind one mutex. No thread runs the timers: peek,
 * wait and size first call due_timers_locked, which turns those that have fallen due into queued
 * messages, so timers advance only when the queue is used. The queued flag holds each timer to one
 * waiting message; it is set on entry and cleared by removed_locked when peek takes the message
 * out. post and set_timer wake the waiters, which then look at the queue and the deadlines again.
 */
#include "platform/core/message_queue.h"

#include <algorithm>
#include <chrono>

#include "platform/core/clock.h"

namespace plat {

namespace {
// True when `t` is at or after `ref` on the wrapping millisecond counter.
bool reached(uint32_t t, uint32_t ref) { return static_cast<int32_t>(t - ref) >= 0; }
} // namespace

void MessageQueue::post(uint32_t id, uint64_t wparam, int64_t lparam) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(Message{id, wparam, lparam, ticks()});
    }
    posted_.notify_all();
}

// The exit code is sign-extended, so -1 fills all 64 bits and comes back as -1 when narrowed to
// int.
void MessageQueue::post_quit(int exit_code) { post(msg_quit, static_cast<uint64_t>(static_cast<int64_t>(exit_code))); }

void MessageQueue::due_timers_locked(uint32_t now) {
    // Oldest due first, so two timers that fell due enter the queue in the order they fell due.
    std::vector<Timer*> due;
    for (Timer& t : timers_)
        if (reached(now, t.due)) due.push_back(&t);
    // Compares lateness, not due times, so the order holds across the wrap: at now = 5, a due time
    // of 0xFFFFFFFE is 7 ms late and goes before 3, which is 2 ms late.
    std::sort(due.begin(), due.end(), [now](const Timer* a, const Timer* b) { return now - a->due > now - b->due; });
    for (Timer* t : due) {
        if (!t->queued) {
            queue_.push_back(Message{msg_timer, t->id, 0, now});
            t->queued = true;
        }
        // Periods that passed while a message waited are merged into it; stay on the period grid.
        uint32_t late = now - t->due;
        // With due 100, period 10 and now 125, late is 25 and due moves by 10 * (2 + 1) to 130.
        // The division relies on set_timer keeping periods at 1 or more.
        t->due += t->period * (late / t->period + 1);
    }
}

uint32_t MessageQueue::next_due_locked(uint32_t now) const {
    uint32_t best = wait_forever;
    for (const Timer& t : timers_) {
        uint32_t in = reached(now, t.due) ? 0 : t.due - now;
        best = std::min(best, in);
    }
    return best;
}

void MessageQueue::removed_locked(const Message& m) {
    if (m.id != msg_timer) return;
    for (Timer& t : timers_)
        if (t.id == m.wparam) t.queued = false;
}

bool MessageQueue::peek(Message& out, bool remove, uint32_t only) {
    std::lock_guard<std::mutex> lock(mutex_);
    due_timers_locked(ticks());
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (only != msg_none && it->id != only) continue;
        out = *it;
        if (remove) {
            queue_.erase(it);
            removed_locked(out);
        }
        return true;
    }
    return false;
}

// Peeks again after each wait, because another thread may have taken the message that ended it.
void MessageQueue::take(Message& out) {
    while (!peek(out, true)) wait(wait_forever);
}

bool MessageQueue::wait(uint32_t timeout_ms) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        uint32_t now = ticks();
        due_timers_locked(now);
        // Looked at before the timeout, so a timeout of 0 still reports a message that is already
        // there.
        if (!queue_.empty()) return true;
        uint32_t slice = next_due_locked(now);
        if (timeout_ms != wait_forever) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
            if (left <= 0) return false;
            slice = std::min<uint32_t>(slice, static_cast<uint32_t>(std::min<long long>(left, wait_forever - 1)));
        }
        if (slice == wait_forever)
            posted_.wait(lock);
        else
            posted_.wait_for(lock, std::chrono::milliseconds(std::max<uint32_t>(slice, 1)));
    }
}

uint32_t MessageQueue::set_timer(uint32_t id, uint32_t period_ms) {
    if (id == 0) return 0;
    period_ms = std::max<uint32_t>(period_ms, 1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t due = ticks() + period_ms;
        auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
        if (it != timers_.end()) {
            it->period = period_ms;
            // queued stays as it was: a message still waiting from the old period goes on standing
            // for this timer, and no second one joins it.
            it->due = due;
        } else {
            timers_.push_back(Timer{id, period_ms, due, false});
        }
    }
    // A waiter may now have a nearer deadline.
    posted_.notify_all();
    return id;
}

bool MessageQueue::kill_timer(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    // Without this, a message already queued would still arrive after its timer was gone.
    std::erase_if(queue_, [id](const Message& m) { return m.id == msg_timer && m.wparam == id; });
    return true;
}

void MessageQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    timers_.clear();
}

size_t MessageQueue::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    due_timers_locked(ticks());
    return queue_.size();
}

MessageQueue& main_queue() {
    static MessageQueue q;
    return q;
}

} // namespace plat
