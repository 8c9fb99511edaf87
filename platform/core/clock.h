#pragma once
#include <cstdint>

namespace plat {

// A millisecond counter that wraps at 2^32 like a system tick counter.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t now_ms() = 0;
};

// Milliseconds from the current clock (the monotonic system clock unless a test set another).
uint32_t ticks();

// Replaces the clock for the whole process; nullptr restores the system clock.
void set_clock(Clock* clock);

// A clock that moves only when told, for tests and headless runs.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 1) : now_(start) {}
    uint32_t now_ms() override { return now_; }
    void set(uint32_t ms) { now_ = ms; }
    void advance(uint32_t ms) { now_ += ms; }

private:
    uint32_t now_;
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

} // namespace plat
