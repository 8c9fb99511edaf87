/*
 * Checks how the stored command line is joined and searched, and that a hook can keep exit_process
 * from ending the process.
 */
#include "platform/core/process.h"

#include <gtest/gtest.h>

TEST(CommandLine, SwitchesMatchAnywhereInAnyCase) {
    const char* argv[] = {"marbletide", "/window", "/Debug", "/PRACTICE:p00001.plr"};
    plat::set_command_line(4, const_cast<char**>(argv));
    EXPECT_EQ(plat::command_line(), "/window /Debug /PRACTICE:p00001.plr");
    EXPECT_TRUE(plat::command_line_has("/DEBUG"));
    EXPECT_TRUE(plat::command_line_has("/WINDOW"));
    EXPECT_TRUE(plat::command_line_has("/practice:"));
    EXPECT_FALSE(plat::command_line_has("/NOFPS"));
    EXPECT_FALSE(plat::command_line_has(""));
}

struct ExitCaught {
    int code;
};

TEST(ExitProcess, HookCatchesTheExit) {
    // Throwing from the hook unwinds out of exit_process, so the test regains control with the
    // code.
    plat::set_exit_hook([](int code) { throw ExitCaught{code}; });
    try {
        plat::exit_process(3);
        FAIL() << "exit_process returned";
    } catch (const ExitCaught& e) {
        EXPECT_EQ(e.code, 3);
    }
    // Left set, the hook would throw into later callers.
    plat::set_exit_hook(nullptr);
}
