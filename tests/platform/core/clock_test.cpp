/*
 * Checks that a scoped fake clock replaces the system one until its scope ends, and that ticks
 * wrap: 0xFFFFFFF0 plus 0x20 reads 0x10.
 */
#include "platform/core/clock.h"

#include <gtest/gtest.h>

TEST(Clock, FakeClockReplacesTheSystemClockAndWraps) {
    plat::FakeClock fake(0xFFFFFFF0u);
    {
        plat::ScopedClock scope(fake);
        EXPECT_EQ(plat::ticks(), 0xFFFFFFF0u);
        fake.advance(0x20);
        EXPECT_EQ(plat::ticks(), 0x10u);
    }
    // Back on the system clock, which moves forward.
    uint32_t a = plat::ticks();
    plat::sleep_ms(5);
    EXPECT_GE(uint32_t(plat::ticks() - a), 4u);
}
