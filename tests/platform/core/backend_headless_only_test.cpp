// Built with the backend choice of a build configured without SDL2 (MT_HEADLESS_ONLY), which
// has the headless backend alone.
#include "platform/core/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Asked for a window, the program refuses and says why and what to do; asked for no window, it
// runs. Before, such a build ran headless where a window was asked for, and nobody saw it.
TEST(HeadlessOnlyBuild, AWindowAskedForIsRefusedWithWhatToInstall) {
    ASSERT_FALSE(plat::backend_built(plat::Backend::sdl));
    ASSERT_TRUE(plat::backend_built(plat::Backend::headless));
    // ctest runs the suites headless; the program's default is what a person starting it gets.
    unsetenv("MARBLETIDE_PLATFORM");
    EXPECT_EQ(plat::backend(), plat::Backend::sdl) << "a window by default";
    const std::string why = plat::backend_refusal();
    EXPECT_NE(why.find("without a display"), std::string::npos) << why;
    EXPECT_NE(why.find("libsdl2-dev"), std::string::npos) << why;
    EXPECT_NE(why.find("MARBLETIDE_PLATFORM=headless"), std::string::npos) << why;
    plat::set_backend(plat::Backend::headless);
    EXPECT_EQ(plat::backend_refusal(), "");
    plat::set_backend(plat::Backend::sdl);
    EXPECT_EQ(plat::backend_refusal(), why);
}

} // namespace
