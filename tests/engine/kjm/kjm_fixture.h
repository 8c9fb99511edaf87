/*
 * Test base that puts video and input on their headless backends and collects the log. A test may
 * script devices or failures first, then calls open() to build the display and the manager, and
 * frame() whenever the devices are to be read.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/kjm/kjm_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"

// A 64 x 48 headless display, scripted input, and every log line captured.
class KjmTest : public ::testing::Test {
protected:
    static constexpr int screenw = 64, screenh = 48;

    // Static because the log hook is a plain function without an object; SetUp empties it between
    // tests.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void capture(const char* line) { lines().push_back(line); }

    void SetUp() override {
        plat::video().reset(plat::Backend::headless);
        plat::video().config().drivers[0].modes.push_back({screenw, screenh, 16});
        plat::input().reset(plat::Backend::headless);
        lines().clear();
        uti_setloghook(&KjmTest::capture);
    }
    // The manager goes before the display it was built on, and both before the hook is removed, so
    // their last log lines are still captured.
    void TearDown() override {
        kjm.reset();
        display.reset();
        uti_setloghook(nullptr);
        plat::input().reset(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
    }

    // Clears the log between the two constructors, so that only the manager's start-up lines
    // remain.
    void open(bool fullscreen) {
        display = std::make_unique<vga_manager>(screenw, screenh, 16, fullscreen ? VGA_FULLSCREEN : 0, nullptr);
        lines().clear();
        kjm = std::make_unique<kjm_manager>(display.get(), nullptr, nullptr);
    }
    static plat::HeadlessInput& src() { return *plat::input().headless(); }
    void frame() {
        kjm->refreshkeys();
        kjm->refreshmouse();
        kjm->refreshjoysticks();
    }
    static bool logged(const std::string& line) {
        for (const auto& l : lines())
            if (l == line) return true;
        return false;
    }
    // Joined without separators, so comparing it also catches an extra, missing or reordered line.
    static std::string logtext() {
        std::string all;
        for (const auto& l : lines()) all += l;
        return all;
    }

    std::unique_ptr<vga_manager> display;
    std::unique_ptr<kjm_manager> kjm;
};
