#pragma once
#include <cstdint>
#include <deque>
#include <memory>

// One way-point of a path: a target, the pixels moved per step on each axis and a mode
// (1 and 2 hold the mover here; every other mode approaches).
struct spr_pathmoverpoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t speed = 0;
    int32_t mode = 0;
};

// Moves a position along a queue of way-points, one step per call. Windows slide with it and
// the adventure map walks its marker with it; callers read the position after each step and
// know the path is done when no head remains.
class spr_pathmover {
public:
    static constexpr int32_t notarget = -999999;

    spr_pathmover() = default;
    spr_pathmover(const spr_pathmover&) = delete;
    spr_pathmover& operator=(const spr_pathmover&) = delete;

    void addpoint(int x, int y, int speed, int mode);
    void clear();
    void step(int unused = 0);

    int getpointcount() const { return static_cast<int>(m_points.size()); }

    // Read and set directly by callers.
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_lastx = notarget;
    int32_t m_lasty = notarget;
    // The way-point being approached (always the queue's first), null when none.
    spr_pathmoverpoint* m_head = nullptr;

private:
    std::deque<std::unique_ptr<spr_pathmoverpoint>> m_points;
};
