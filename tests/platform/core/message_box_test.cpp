#include "platform/core/message_box.h"
#include "platform/core/process.h"

#include <gtest/gtest.h>


namespace {

TEST(MessageBox, HeadlessWritesTheBoxToStderr) {
    plat::set_backend(plat::Backend::headless);
    ::testing::internal::CaptureStderr();
    bool shown = plat::message_box("Kite Foundry Opal Toolbox", "There was an error, 100% sure.",
                                   plat::MessageKind::error);
    plat::message_box(nullptr, nullptr, plat::MessageKind::information);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shown);
    EXPECT_EQ(err, "[error] Kite Foundry Opal Toolbox: There was an error, 100% sure.\n[information] : \n");
}

} // namespace
