#pragma once
#include <cstdint>

namespace plat {

constexpr uint32_t wait_forever = 0xFFFFFFFFu;
constexpr int wait_timeout = -1; // wait_any: nothing was signalled in time
constexpr int wait_failed = -2;  // wait_any: no events, or a null one

// An auto-reset event, created unsignalled. set() signals it (setting it again while it is
// signalled changes nothing); a waiter that sees it signalled consumes the signal, so one set
// releases exactly one wait. Safe to use from any thread.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // True when the event was signalled within timeout_ms (0 polls, wait_forever blocks).
    bool wait(uint32_t timeout_ms);

private:
    friend int wait_any(Event* const* events, int count, uint32_t timeout_ms);
    bool signalled_ = false;
};

// Waits until one of the events is signalled and consumes that one signal. Returns its index;
// when several are signalled the lowest index wins and the others stay signalled.
int wait_any(Event* const* events, int count, uint32_t timeout_ms);

} // namespace plat
