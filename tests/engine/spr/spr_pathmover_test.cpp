/*
 * Drives a path mover along queued way-points and checks its position, head and point count after
 * each step. Tests queue points with addpoint(x, y, speed, mode) and then advance with step(),
 * either directly or through run(), which records the position after every step. The mover starts
 * at (0, 0) with an empty queue, so a test that needs another start sets m_x and m_y before the
 * first step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/spr/spr_pathmover.h"

namespace {

struct Pos {
    int x, y;
    bool operator==(const Pos&) const = default;
};

std::vector<Pos> run(spr_pathmover& m, int steps) {
    std::vector<Pos> out;
    for (int i = 0; i < steps; ++i) {
        m.step();
        out.push_back({m.m_x, m.m_y});
    }
    return out;
}

} // namespace

TEST(PathMover, SlideAtSeventyFivePassesEachStepThenTakesTheNextPoint) {
    spr_pathmover m;
    m.addpoint(200, 0, 75, 0);
    m.addpoint(200, 90, 75, 0);
    // The distance left is 200, 125 and then 50; 50 is below the speed of 75, so the third step
    // snaps to 200 and drops the point in that same step.
    std::vector<Pos> got = run(m, 3);
    EXPECT_EQ(got, (std::vector<Pos>{{75, 0}, {150, 0}, {200, 0}}));
    // On arrival at (200, 0) the second way-point becomes the head.
    ASSERT_NE(m.m_head, nullptr);
    EXPECT_EQ(m.m_head->y, 90);
    // The head is still counted, so one point remains although the second way-point has already
    // moved up.
    EXPECT_EQ(m.getpointcount(), 1);
    got = run(m, 2);
    EXPECT_EQ(got, (std::vector<Pos>{{200, 75}, {200, 90}}));
    EXPECT_EQ(m.m_head, nullptr);
    EXPECT_EQ(m.getpointcount(), 0);
    EXPECT_EQ(m.m_lastx, 200);
    EXPECT_EQ(m.m_lasty, 90);
}

TEST(PathMover, AxesMoveIndependentlyAndThePointLeavesOnTheStepAfterBothAreReached) {
    spr_pathmover m;
    m.addpoint(10, 100, 5, 0);
    for (int step = 1; step <= 21; ++step) {
        m.step();
        EXPECT_EQ(m.m_x, step >= 2 ? 10 : 5 * step) << "step " << step;
        EXPECT_EQ(m.m_y, std::min(5 * step, 100)) << "step " << step;
        // y moves 5 at a time and only snaps once it is closer than the speed: (100 - 95) is
        // not below 5, so y reaches 100 by moving on step 20 and the point goes on step 21.
        EXPECT_EQ(m.getpointcount(), step >= 21 ? 0 : 1) << "step " << step;
    }
}

TEST(PathMover, PointAtThePositionIsReachedOnTheFirstStep) {
    spr_pathmover m;
    m.m_x = 40;
    m.m_y = -7;
    m.addpoint(40, -7, 5, 0);
    m.step();
    EXPECT_EQ(m.getpointcount(), 0);
    EXPECT_EQ(m.m_head, nullptr);
    EXPECT_EQ((Pos{m.m_x, m.m_y}), (Pos{40, -7}));
}

TEST(PathMover, HoldModesNeverMoveNorLeaveAndModeThreeApproaches) {
    for (int mode : {1, 2}) {
        spr_pathmover m;
        m.addpoint(50, 50, 5, mode);
        run(m, 30);
        EXPECT_EQ((Pos{m.m_x, m.m_y}), (Pos{0, 0})) << "mode " << mode;
        EXPECT_EQ(m.getpointcount(), 1) << "mode " << mode;
        ASSERT_NE(m.m_head, nullptr);
        EXPECT_EQ(m.m_head->mode, mode);
    }
    // Modes other than 1 and 2 travel like mode 0: 12 units at speed 5 give 5 and 10, and the 2
    // left are snapped on the third step.
    for (int mode : {0, 3, 7, -1}) {
        spr_pathmover m;
        m.addpoint(12, 0, 5, mode);
        std::vector<Pos> got = run(m, 2);
        EXPECT_EQ(got, (std::vector<Pos>{{5, 0}, {10, 0}})) << "mode " << mode;
        ASSERT_NE(m.m_head, nullptr);
        EXPECT_EQ(m.m_head->mode, mode) << "a head still being approached keeps its mode";
        m.step();
        EXPECT_EQ(m.getpointcount(), 0) << "mode " << mode;
    }
}

TEST(PathMover, LastTargetStartsAtThePositionOfTheFirstStep) {
    spr_pathmover m;
    EXPECT_EQ(m.m_lastx, -999999);
    EXPECT_EQ(m.m_lasty, -999999);
    m.step(); // empty queue: nothing at all
    EXPECT_EQ(m.m_lastx, -999999);
    m.m_x = 3;
    m.m_y = 4;
    m.addpoint(100, 100, 10, 0);
    // The first step with a point queued replaces the -999999 marker with the position held before
    // moving.
    m.step();
    EXPECT_EQ(m.m_lastx, 3);
    EXPECT_EQ(m.m_lasty, 4);
}

TEST(PathMover, ClearDropsEveryPointAndTheHead) {
    spr_pathmover m;
    m.addpoint(1, 1, 1, 0);
    m.addpoint(2, 2, 1, 1);
    m.addpoint(3, 3, 1, 0);
    // The distance 1 is not below the speed 1, so this step moves to (1, 1) without dropping the
    // point, and clear() still has three points to remove.
    m.step();
    ASSERT_NE(m.m_head, nullptr);
    m.clear();
    EXPECT_EQ(m.getpointcount(), 0);
    EXPECT_EQ(m.m_head, nullptr);
    const Pos before{m.m_x, m.m_y};
    m.step();
    EXPECT_EQ((Pos{m.m_x, m.m_y}), before);
}
