#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/clock.h"

namespace plat {

// A periodic timer that runs its tick on a thread of its own, one tick at a time, every
// `period` milliseconds of plat::ticks(). A tick that overruns delays the next one instead of
// letting ticks pile up. On the system clock it keeps real time; on a FakeClock its ticks fall
// due as that clock moves, and each move returns once the tick due has run (ClockWaiter), so
// that what the tick does is the same on every run however loaded the machine.
class PeriodicTimer {
public:
    static constexpr uint32_t max_period_ms = 1000000;

    PeriodicTimer() = default;
    ~PeriodicTimer() { stop(); }
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // False when the period is outside 1..max_period_ms, the timer already runs or its thread
    // cannot start.
    bool start(uint32_t period_ms, std::function<void()> tick);
    // Ends the timer and waits until a running tick has returned. Callers must not hold
    // anything the tick waits for. Called from the tick itself it only ends the timer (which
    // must then not be destroyed from its own tick).
    void stop();
    bool running() const { return running_.load(); }
    // True once stop() was called: a long tick can end early.
    bool stopping() const { return stopping_.load(); }

    // Makes the next start() fail as if the thread could not be created (tests).
    static void fail_next_start();

private:
    // Ticks from `next` (a time of plat::ticks()) on.
    void run(uint32_t period_ms, uint32_t next);

    std::mutex mutex_; // guards thread_ and tick_
    std::thread thread_;
    std::function<void()> tick_;
    ClockWaiter waiter_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
};

} // namespace plat
