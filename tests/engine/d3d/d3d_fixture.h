/*
 * Gives a test a headless video system, a display and a 3D layer, and records what they log. SetUp
 * prepares the video modes and the log hook; the test then calls open or open3d to build the
 * objects. The log list is static, so it is shared by all tests in the program, and it is emptied
 * at set-up and after each opening.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/d3d/d3d_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/video/surface.h"
#include "platform/video/video_system.h"

// A 64 x 48 headless display (16 or 32 bits, window or full screen) and every log line.
class D3dTest : public ::testing::Test {
protected:
    static constexpr int screenw = 64, screenh = 48;

    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void capture(const char* line) { lines().push_back(line); }

    void SetUp() override {
        plat::video().reset(plat::Backend::headless);
        for (int bpp : {16, 32}) {
            plat::video().config().drivers[0].modes.push_back({screenw, screenh, bpp});
            plat::video().config().drivers[0].modes.push_back({32, 24, bpp});
        }
        lines().clear();
        uti_setloghook(&D3dTest::capture);
    }
    void TearDown() override {
        // The 3D layer goes before the display, as at shut-down.
        d3d.reset();
        display.reset();
        // Unhooked only now, so anything the two destructors log still goes to capture.
        uti_setloghook(nullptr);
        plat::video().reset(plat::Backend::headless);
    }

    // Builds the layer without initialising it. Before a second call reset d3d and then display,
    // since the assignment here would destroy the old display while the old layer still exists.
    void open(int flags = VGA_FULLSCREEN, int depth = 16) {
        display = std::make_unique<vga_manager>(screenw, screenh, depth, flags, nullptr);
        d3d = std::make_unique<d3d_manager>();
        lines().clear();
    }
    // open, then a device on the default identity.
    void open3d(int flags = VGA_FULLSCREEN, int depth = 16) {
        open(flags, depth);
        ASSERT_EQ(d3d->init(display.get(), plat::device3d_hal_guid), 0);
        ASSERT_TRUE(d3d->isinitialised());
        lines().clear();
    }

    static bool logged(const std::string& line) {
        for (const auto& l : lines())
            if (l == line) return true;
        return false;
    }
    static std::string logtext() {
        std::string all;
        for (const auto& l : lines()) all += l;
        return all;
    }

    std::unique_ptr<vga_manager> display;
    std::unique_ptr<d3d_manager> d3d;
};
