/*
 * Checks that formatted log lines reach an installed function unchanged, whatever their length.
 * The fixture installs capture over an emptied g_lines before each test and removes it afterwards.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;
void capture(const char* line) { g_lines.push_back(line); }

struct LogCapture : ::testing::Test {
    void SetUp() override {
        g_lines.clear();
        plat::set_log_function(capture);
    }
    void TearDown() override { plat::set_log_function(nullptr); }
};

TEST_F(LogCapture, LinesArriveExactlyAsFormatted) {
    const std::string long_text(5000, 'x'); // far past any fixed first buffer
    plat::log_line("\nplat::x: %d%% done", 50);
    // Percent signs in an argument are plain text: a second round of formatting would look for
    // arguments that are not there.
    plat::log_line("%s", "100% literal %s %d");
    plat::log_line("\n%s|", long_text.c_str());
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_EQ(g_lines[0], "\nplat::x: 50% done");
    EXPECT_EQ(g_lines[1], "100% literal %s %d");
    EXPECT_EQ(g_lines[2], "\n" + long_text + "|");
}

TEST_F(LogCapture, ResettingTheFunctionStopsDelivery) {
    plat::set_log_function(nullptr);
    plat::log_line("\nplat::x: not captured");
    // With no function installed, even a null format must be accepted.
    plat::log_line(nullptr);
    EXPECT_TRUE(g_lines.empty());
}

} // namespace
