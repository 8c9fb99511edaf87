#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace plat {

// Window message kinds. Our own numbering; only the frame and the window layer read them.
enum MessageId : uint32_t {
    msg_none = 0,
    msg_create = 1,
    msg_destroy = 2,
    msg_move = 3,
    msg_size = 4,
    msg_activate = 5, // wparam: non-zero when the window became active
    msg_close = 6,
    msg_quit = 7,  // wparam: the exit code
    msg_timer = 8, // wparam: the timer id
    // Sent, never posted, while the pointer is over the window: the procedure picks the cursor.
    // lparam: the hit-test code of the pointer's place (1, the client area, is all a window of
    // this platform has).
    msg_setcursor = 9,
};

struct Message {
    uint32_t id = msg_none;
    uint64_t wparam = 0;
    int64_t lparam = 0;
    uint32_t time = 0; // plat::ticks() when it was posted (or, for a timer, when it fell due)
};

// The main window's message queue. Messages are handed out oldest first. Timers run on
// plat::ticks(); a timer that falls due enters the queue as one timer message, and while that
// message waits, further periods of the same timer add nothing (so a stalled frame never finds
// a backlog of ticks). Posting is safe from any thread; reading is for the main thread.
class MessageQueue {
public:
    // Appends a message.
    void post(uint32_t id, uint64_t wparam = 0, int64_t lparam = 0);
    // Appends a quit message carrying the exit code.
    void post_quit(int exit_code);

    // The oldest waiting message, of kind `only` when that is not msg_none. With remove it
    // leaves the queue. False when none waits.
    bool peek(Message& out, bool remove, uint32_t only = msg_none);
    // Takes the oldest message, waiting as long as it takes.
    void take(Message& out);
    // Waits until a message is waiting or timeout_ms has passed on the real clock; true when one
    // is waiting. wait_forever waits without a bound.
    static constexpr uint32_t wait_forever = 0xFFFFFFFFu;
    bool wait(uint32_t timeout_ms);

    // Starts (or restarts with a new period) the timer `id`, first due period_ms from now.
    // Returns id, or 0 for id 0 (which names no timer).
    uint32_t set_timer(uint32_t id, uint32_t period_ms);
    // Stops the timer and drops its waiting message. False when no such timer runs.
    bool kill_timer(uint32_t id);

    // Drops every message and timer.
    void clear();
    // Messages waiting, timers that fell due included.
    size_t size();

private:
    struct Timer {
        uint32_t id;
        uint32_t period;
        uint32_t due;
        bool queued;
    };
    void due_timers_locked(uint32_t now);
    // Milliseconds until the next timer falls due (0 when one is due), or wait_forever.
    uint32_t next_due_locked(uint32_t now) const;
    void removed_locked(const Message& m);

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Message> queue_;
    std::vector<Timer> timers_;
};

// The queue of the program's one window.
MessageQueue& main_queue();

} // namespace plat
