/*
 * Moves a position along queued way-points, each axis on its own by the way-point's speed, so a
 * path runs diagonally until the nearer axis has arrived and straight from there. step makes the
 * first way-point the head and drops it once both axes are within reach in the same call. Callers
 * can then read the position and see from a null head that the path is done.
 */
#include "engine/spr/spr_pathmover.h"

#include <cstdlib>

namespace {

// One axis toward its target; true when the target was within reach (and is now taken).
bool approach(int32_t& v, int32_t target, int32_t speed) {
    const int64_t d = int64_t(v) - int64_t(target);
    // Strictly less: from 0 to 10 at speed 4 the steps give 4, 8 and 10. A speed of 0 never
    // arrives.
    if (std::llabs(d) < int64_t(speed)) {
        v = target;
        return true;
    }
    if (v < target)
        v = int32_t(int64_t(v) + speed);
    else if (v > target)
        v = int32_t(int64_t(v) - speed);
    return false;
}

} // namespace

void spr_pathmover::addpoint(int x, int y, int speed, int mode) {
    auto p = std::make_unique<spr_pathmoverpoint>();
    p->x = x;
    p->y = y;
    p->speed = speed;
    p->mode = mode;
    m_points.push_back(std::move(p));
}

void spr_pathmover::clear() {
    m_points.clear();
    m_head = nullptr;
}

void spr_pathmover::step(int) {
    if (m_points.empty()) return;
    if (!m_head) m_head = m_points.front().get();
    if (m_lastx == notarget && m_lasty == notarget) {
        m_lastx = m_x;
        m_lasty = m_y;
    }
    // A holding way-point stays the head until clear is called or its mode changes.
    if (m_head->mode == 1 || m_head->mode == 2) return;

    const int32_t tx = m_head->x, ty = m_head->y, s = m_head->speed;
    const bool reachx = std::llabs(int64_t(m_x) - tx) < int64_t(s);
    const bool reachy = std::llabs(int64_t(m_y) - ty) < int64_t(s);
    if (reachx && reachy) {
        m_x = tx;
        m_y = ty;
        m_lastx = tx;
        m_lasty = ty;
        // Frees the way-point, so the head is replaced at once.
        m_points.pop_front();
        m_head = m_points.empty() ? nullptr : m_points.front().get();
        return;
    }
    approach(m_x, tx, s);
    approach(m_y, ty, s);
}
