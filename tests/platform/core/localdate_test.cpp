/*
 * Checks the date text and the seconds count against the system's own time, and that each can be
 * fixed and released again. The date is released when its guard leaves scope, the seconds by an
 * explicit call.
 */
#include "platform/core/localdate.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>

namespace {

TEST(LocalDate, IsTwoDigitMonthDayYearOfToday) {
    std::string d = plat::local_date();
    ASSERT_EQ(d.size(), 8u) << d;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(d[i]))) << d;
    EXPECT_EQ(d[2], '/');
    EXPECT_EQ(d[5], '/');
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_mon counts from 0 and tm_year from 1900, so August 2002 is 7 and 102, and gives 8 and 2.
    EXPECT_EQ(std::stoi(d.substr(0, 2)), tm.tm_mon + 1);
    EXPECT_EQ(std::stoi(d.substr(6, 2)), tm.tm_year % 100);
}

TEST(LocalDate, ScopedDateOverridesAndRestores) {
    std::string real = plat::local_date();
    {
        plat::ScopedDate fixed("08/15/02");
        EXPECT_EQ(plat::local_date(), "08/15/02");
    }
    // The day may have turned meanwhile; the fixed text is gone either way.
    EXPECT_NE(plat::local_date(), "08/15/02");
    EXPECT_EQ(plat::local_date().size(), real.size());
}

TEST(LocalDate, TimeSecondsCanBeFixedAndRestored) {
    const int64_t before = int64_t(std::time(nullptr));
    EXPECT_GE(plat::time_seconds(), before);
    plat::set_time_seconds(1029369600);
    EXPECT_EQ(plat::time_seconds(), 1029369600);
    // A value of -1 is no time but the request to follow the system clock again.
    plat::set_time_seconds(-1);
    EXPECT_GE(plat::time_seconds(), before);
}

} // namespace
