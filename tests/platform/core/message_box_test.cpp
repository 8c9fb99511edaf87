#include "platform/core/message_box.h"
#include "platform/core/log.h"
#include "platform/core/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(MessageBox, HeadlessWritesTheBoxToStderr) {
    plat::set_backend(plat::Backend::headless);
    ::testing::internal::CaptureStderr();
    bool shown =
        plat::message_box("Kite Foundry Opal Toolbox", "There was an error, 100% sure.", plat::MessageKind::error);
    plat::message_box(nullptr, nullptr, plat::MessageKind::information);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shown);
    EXPECT_EQ(err, "[error] Kite Foundry Opal Toolbox: There was an error, 100% sure.\n[information] : \n");
}

std::vector<std::string> g_log;
void boxcapture(const char* line) { g_log.push_back(line); }

// Without a display the real backend cannot show a box; the text must still reach the user.
TEST(MessageBox, WithoutADisplayFallsBackToStderr) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    plat::set_backend(plat::Backend::sdl);
    plat::set_log_function(boxcapture);
    ::testing::internal::CaptureStderr();
    bool shown = plat::message_box("Title", "Error loading configuration file.", plat::MessageKind::error);
    std::string err = ::testing::internal::GetCapturedStderr();
    plat::set_log_function(nullptr);
    plat::set_backend(plat::Backend::headless);
    EXPECT_FALSE(shown);
    EXPECT_NE(err.find("[error] Title: Error loading configuration file.\n"), std::string::npos) << err;
    for (const std::string& line : g_log) EXPECT_EQ(line.rfind("\nplat::message_box: no box could be shown", 0), 0u);
}

TEST(MessageBox, AHookTakesTheBoxInstead) {
    plat::set_backend(plat::Backend::headless);
    std::vector<std::string> got;
    plat::set_message_box_hook([&](const char* title, const char* text, plat::MessageKind kind) {
        got.push_back(std::string(title) + "|" + text + "|" + (kind == plat::MessageKind::error ? "e" : "?"));
    });
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(plat::message_box("T", "text", plat::MessageKind::error));
    EXPECT_TRUE(plat::message_box(nullptr, nullptr, plat::MessageKind::error));
    plat::set_message_box_hook(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(got, (std::vector<std::string>{"T|text|e", "||e"}));
}

} // namespace
