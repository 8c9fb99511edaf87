/*
 * Checks how a sprite picks frames by time, adds up delays and works out its bounds. The fixture
 * binds one sprite to an open display, and each test has make() write a small file and load it
 * through the normal loader. getanimframe() answers a frame and also moves the caller's time on,
 * so the tests check both results. Ranges name their first and last frame, both included.
 */
#include <vector>

#include "engine/spr/spr_sprite.h"
#include "spr_fixture.h"

using mtools::SpriteFrame;
using mtools::SpriteWriter;

namespace {

class SpriteAnim : public SprTest {
protected:
    void SetUp() override {
        SprTest::SetUp();
        open();
        sprite.setvga(display.get());
    }
    void TearDown() override {
        // The sprite was given the display's pointer in SetUp, so it is reset before the base
        // fixture takes its things down.
        sprite.reset();
        SprTest::TearDown();
    }
    // Frames of the given sizes, delays and offsets.
    void make(const std::vector<std::vector<int>>& frames) {
        // Each inner list is width, height, delay, x offset, y offset; numbers left off the end
        // count as 0, but the two sizes are required.
        SpriteWriter w;
        for (const auto& v : frames) {
            SpriteFrame f = pattern(v[0], v[1]);
            f.delay = v.size() > 2 ? v[2] : 0;
            f.xoffset = v.size() > 3 ? v[3] : 0;
            f.yoffset = v.size() > 4 ? v[4] : 0;
            w.add(f);
        }
        save("anim.s16", w);
        // A failed load ends only make(), not the test that called it. Calling make() again
        // replaces the file and loads into the same sprite.
        ASSERT_EQ(sprite.load("anim.s16", 0, nullptr), 0);
    }
    spr_sprite sprite;
};

} // namespace

TEST_F(SpriteAnim, TimeSelectsFramesByTheirDelays) {
    make({{2, 2, 10}, {2, 2, 10}, {2, 2, 10}});
    struct Case {
        int time, step, first, last, wrap;
        int frame, after;
    };
    // A frame lasts up to and including its delay: time 10 is still frame 0 and 11 is frame 1.
    // Without wrap the last frame holds while time runs on, 500 to 503; with wrap, 35 becomes 35 %
    // 30 = 5. Delays count from the start of the range, so time 12 in frames 1 to 2 passes the
    // first 10 and gives frame 2.
    const Case cases[] = {
        {0, 1, 0, 2, 0, 0, 1},
        {10, 1, 0, 2, 0, 0, 11},
        {11, 1, 0, 2, 0, 1, 12},
        {20, 1, 0, 2, 0, 1, 21},
        {21, 1, 0, 2, 0, 2, 22},
        {500, 3, 0, 2, 0, 2, 503},
        {-7, 1, 0, 2, 0, 0, -6},
        {35, 0, 0, 2, 1, 0, 5},
        {12, 1, 1, 2, 0, 2, 13},
        // Out-of-range ends: last becomes the last frame, first becomes 0.
        {15, 1, 0, -1, 0, 1, 16},
        {15, 1, 0, 99, 0, 1, 16},
        {15, 1, -3, 2, 0, 1, 16},
        {15, 1, 7, 2, 0, 1, 16},
        // first == last answers that frame and leaves the time alone.
        {12, 5, 2, 2, 0, 2, 12},
        {12, 5, 1, 1, 1, 1, 12},
    };
    for (const Case& c : cases) {
        // A copy, because getanimframe() changes its first argument.
        int t = c.time;
        EXPECT_EQ(sprite.getanimframe(t, c.step, c.first, c.last, c.wrap), c.frame)
            << "time " << c.time << " first " << c.first << " last " << c.last << " wrap " << c.wrap;
        EXPECT_EQ(t, c.after) << "time " << c.time << " first " << c.first << " last " << c.last;
    }
}

TEST_F(SpriteAnim, WrapTakesTheTimeModuloTheDelaysOfTheRange) {
    make({{2, 2, 5}, {2, 2, 5}, {2, 2, 100}});
    // Frames 0 and 1 last 10 together, so 12 wraps to 2, inside frame 0, and the step of 4 is
    // added after wrapping. Likewise 17 wraps to 7, inside frame 1, and ends at 8.
    int t = 12;
    EXPECT_EQ(sprite.getanimframe(t, 4, 0, 1, 1), 0);
    EXPECT_EQ(t, 2 + 4);
    t = 17;
    EXPECT_EQ(sprite.getanimframe(t, 1, 0, 1, 1), 1);
    EXPECT_EQ(t, 8);
    EXPECT_EQ(sprite.getanimlength(0, 1), 10);
    // An end out of range stands for the last frame here too: 5 + 5 + 100, then 5 + 100.
    EXPECT_EQ(sprite.getanimlength(0, -1), 110);
    EXPECT_EQ(sprite.getanimlength(1, 40), 105);
}

TEST_F(SpriteAnim, ZeroDelaysHoldTheFirstFrameAndTheTime) {
    make({{2, 2, 0}, {2, 2, 0}});
    // The range adds up to 0, which cannot serve as a divisor for the wrap.
    int t = 33;
    EXPECT_EQ(sprite.getanimframe(t, 10, 0, 1, 1), 0);
    EXPECT_EQ(t, 33);
    // A zero delay later in the range stops there.
    make({{2, 2, 4}, {2, 2, 0}, {2, 2, 4}});
    // Frame 0 uses up 4 of the 9, then frame 1 with its zero delay is the answer, and the step is
    // not added.
    t = 9;
    EXPECT_EQ(sprite.getanimframe(t, 1, 0, 2, 0), 1);
    EXPECT_EQ(t, 9);
}

TEST_F(SpriteAnim, BoundsAreTheLargestFramePlusOneAndTheOffsetExtremes) {
    make({{10, 10, 0, -3, 4}, {20, 5, 0, 2, -6}});
    EXPECT_EQ(sprite.getwidth(), 21);
    EXPECT_EQ(sprite.getheight(), 11);
    EXPECT_EQ(sprite.getminxoffset(), -3);
    EXPECT_EQ(sprite.getminyoffset(), -6);
    EXPECT_EQ(sprite.getmaxabsxoffset(), 3);
    EXPECT_EQ(sprite.getmaxabsyoffset(), 6);
    int w = 0, h = 0, ax = 0, ay = 0, mx = 0, my = 0;
    // Measures frame 1 alone: 20 + 1, 5 + 1, and the sizes of its offsets 2 and -6.
    sprite.calcbounds(1, 1, &w, &h, &ax, &ay, &mx, &my);
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(ax, 2);
    EXPECT_EQ(ay, 6);
    EXPECT_EQ(mx, 0) << "the smallest offset starts from 0";
    EXPECT_EQ(my, -6);
    EXPECT_EQ(sprite.getwidth(), 21) << "outputs leave the sprite's own bounds alone";

    EXPECT_FALSE(sprite.deleteframe(2)) << "the index equal to the count is no frame";
    EXPECT_FALSE(sprite.deleteframe(-1));
    EXPECT_TRUE(sprite.deleteframe(1));
    // Deleting a frame refreshes the bounds by itself; the remaining y offset of 4 leaves the
    // minimum at its starting 0.
    EXPECT_EQ(sprite.getwidth(), 11);
    EXPECT_EQ(sprite.getminyoffset(), 0);
    sprite.deleteframes();
    EXPECT_EQ(sprite.getframecount(), 0);
    sprite.calcbounds();
    // With no frames the largest width is 0, and the added one remains.
    EXPECT_EQ(sprite.getwidth(), 1);
}
