#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

namespace plat {

// A millisecond counter that wraps at 2^32 like a system tick counter.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t now_ms() = 0;
};

// Milliseconds from the current clock (the monotonic system clock unless a test set another).
// Safe from any thread while clocks are installed and removed.
uint32_t ticks();

// Replaces the clock for the whole process; nullptr restores the system clock.
void set_clock(Clock* clock);

// A clock that moves only when told, for tests and headless runs. While it is the installed
// clock, each move returns only once the threads waiting on it (ClockWaiter) whose time has
// come have done what falls due and wait again.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 1) : now_(start) {}
    uint32_t now_ms() override { return now_.load(); }
    void set(uint32_t ms);
    void advance(uint32_t ms);

private:
    std::atomic<uint32_t> now_;
};

// Installs a clock for the lifetime of a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { set_clock(&c); }
    ~ScopedClock() { set_clock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// Sleeps on the real clock (a fake clock is not advanced).
void sleep_ms(uint32_t ms);

// How a thread of its own waits for times of plat::ticks(), such as a periodic timer's. On the
// system clock it waits in real time. On a FakeClock it wakes as that clock moves, and the move
// waits for it: from the moment its time has come until it waits again (or ends), every move of
// the clock holds. So what such a thread does happens at fixed points of the fake time, however
// fast or loaded the machine is, and a headless run stays a function of its script.
class ClockWaiter {
public:
    ClockWaiter();
    ~ClockWaiter();
    ClockWaiter(const ClockWaiter&) = delete;
    ClockWaiter& operator=(const ClockWaiter&) = delete;

    // Called before the waiting thread starts: moves of a FakeClock hold until it first waits.
    void begin();
    // ticks(), for computing due times: a wait for one ends at once when the clock was replaced
    // after it was read (the time belongs to the clock before).
    uint32_t now();
    // Waits until ticks() reaches `due` (at most 2^31 ms ahead, computed from now()), the
    // installed clock was replaced since that now() (or begin()), or end() was called; false
    // after end().
    bool wait_until(uint32_t due);
    // Ends the wait in progress and every later one until the next begin(); from any thread.
    // The clock no longer waits for this thread.
    void end();

private:
    friend struct ClockSteps;
    // Whether a move of the clock to `now` has to wait for this thread (under the steps' lock).
    bool holds(uint32_t now) const;

    bool active_ = false;
    bool waiting_ = false;
    uint32_t due_ = 0;
    uint64_t clocks_ = 0; // clock replacements seen when the last due time was read
    std::thread::id thread_;
};

} // namespace plat
