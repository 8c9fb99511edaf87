/*
 * Turns successive clock readings into a clamped frame time and keeps the frame counts behind the
 * fps figures. tick and countframe belong to the frame loop, while onsecond answers the window
 * timer and closes the second that countframe has been filling. The constructor sets that timer
 * only when it has a window, and the destructor removes it again.
 */
#include "engine/tim/tim_manager.h"

#include "platform/core/clock.h"
#include "platform/core/message_queue.h"

namespace {
constexpr int32_t maxframetime = 100;
constexpr uint32_t maxtotalframes = 2000000;

// Counters wrap instead of overflowing.
int32_t inc(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }
} // namespace

tim_manager::tim_manager(plat::MessageQueue* window, float targetframetime)
    : m_targetframetime(targetframetime), m_window(window) {
    if (m_window) m_timerid = m_window->set_timer(timerid, 1000);
}

tim_manager::~tim_manager() {
    if (m_window && m_timerid) m_window->kill_timer(m_timerid);
}

void tim_manager::tick() {
    uint32_t now = plat::ticks();
    // 0 stands for no tick yet, so the first tick compares now with itself and measures 0.
    m_previoustick = m_previoustick == 0 ? now : m_currenttick;
    m_currenttick = now;
    // The difference survives the counter's wrap; a clock that stepped back gives 0, not a
    // negative time that would run game clocks backwards.
    int32_t t = static_cast<int32_t>(m_currenttick - m_previoustick);
    // A stall of 5000 ms counts as 100.
    if (t > maxframetime) t = maxframetime;
    if (t < 0) t = 0;
    m_frametime = t;
}

void tim_manager::onsecond() {
    m_fps = m_framesthissecond;
    m_secondscounted = inc(m_secondscounted);
    m_framesthissecond = 0;
    m_averagefps =
        m_secondscounted != 0 ? static_cast<float>(m_totalframes) / static_cast<float>(m_secondscounted) : 0.0f;
}

void tim_manager::countframe() {
    m_framesthissecond = inc(m_framesthissecond);
    if (++m_totalframes > maxtotalframes) m_totalframes = 0;
}

void tim_manager::reset() {
    m_frametime = 0;
    m_previoustick = m_currenttick = 0;
    m_averagefps = 0.0f;
    m_framesthissecond = m_fps = 0;
    m_totalframes = 0;
    m_secondscounted = 0;
}
