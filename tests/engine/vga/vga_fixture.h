#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/video/video_system.h"

// A fresh headless display layer with 16-bit 5-6-5 desktop and a small full-screen mode, and
// every log line captured.
class VgaTest : public ::testing::Test {
protected:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void capture(const char* line) { lines().push_back(line); }

    void SetUp() override {
        plat::video().reset(plat::Backend::headless);
        plat::video().config().drivers[0].modes.push_back({64, 48, 16});
        plat::video().config().drivers[0].modes.push_back({64, 48, 32});
        plat::video().config().drivers[0].modes.push_back({32, 24, 16});
        lines().clear();
        uti_setloghook(&VgaTest::capture);
    }
    void TearDown() override {
        display.reset();
        uti_setloghook(nullptr);
        plat::video().reset(plat::Backend::headless);
    }

    // True when some log line is exactly this text.
    static bool logged(const std::string& line) {
        for (const auto& l : lines())
            if (l == line) return true;
        return false;
    }
    static std::string log_text() {
        std::string all;
        for (const auto& l : lines()) all += l;
        return all;
    }

    void open(int flags, int w = 64, int h = 48, int depth = 16) {
        display = std::make_unique<vga_manager>(w, h, depth, flags, nullptr);
    }
    // The init code the constructor failed with, or 1.
    int open_code(int flags, int w = 64, int h = 48, int depth = 16) {
        try {
            open(flags, w, h, depth);
            return 1;
        } catch (const vga_initerror& e) {
            return e.code();
        }
    }

    static uint32_t px(vga_surface& s, int x, int y) { return s.getsurface()->pixel(x, y); }
    // Counts pixels of the surface equal to a raw value.
    static int count(vga_surface& s, uint32_t raw) {
        int n = 0;
        for (int y = 0; y < s.getheight(); ++y)
            for (int x = 0; x < s.getwidth(); ++x) n += px(s, x, y) == raw;
        return n;
    }

    std::unique_ptr<vga_manager> display;
};
