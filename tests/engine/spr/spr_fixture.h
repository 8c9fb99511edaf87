#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/video/video_system.h"
#include "tools/lib/archive_writer.h"
#include "support/temp_folder.h"
#include "tools/lib/sprite_writer.h"

// A headless 64 x 48 display in 16-bit 5-6-5 (the game's own format), a scratch working
// directory, and every log line captured.
class SprTest : public ::testing::Test {
public:
    // A frame whose every pixel differs: (x, y) -> a colour no key matches.
    static mtools::SpriteFrame pattern(int w, int h, uint32_t seed = 0) {
        mtools::SpriteFrame f(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f.at(x, y) = colour_at(x, y, seed);
        return f;
    }
    static uint32_t colour_at(int x, int y, uint32_t seed = 0) {
        // Channels kept on 5-6-5 steps so that they survive the 16-bit surface exactly.
        const uint32_t r = ((uint32_t(x) * 8 + seed * 24 + 8) & 0xF8);
        const uint32_t g = ((uint32_t(y) * 4 + seed * 12 + 4) & 0xFC);
        const uint32_t b = ((uint32_t(x + y) * 8 + 64) & 0xF8);
        return r | g << 8 | b << 16;
    }

protected:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void capture(const char* line) { lines().push_back(line); }

    void SetUp() override {
        plat::video().reset(plat::Backend::headless);
        plat::video().config().drivers[0].modes.push_back({64, 48, 16});
        lines().clear();
        uti_setloghook(&SprTest::capture);
        dir_ = std::make_unique<mt_test::TempWorkingFolder>("mt-spr");
    }
    void TearDown() override {
        display.reset();
        uti_setloghook(nullptr);
        plat::video().reset(plat::Backend::headless);
        dir_.reset();
    }

    void open(int flags = 0, int w = 64, int h = 48, int depth = 16) {
        display = std::make_unique<vga_manager>(w, h, depth, flags, nullptr);
    }

    static bool logged(const std::string& line) {
        for (const auto& l : lines())
            if (l == line) return true;
        return false;
    }
    static int count_logged(const std::string& line) {
        int n = 0;
        for (const auto& l : lines()) n += l == line;
        return n;
    }

    static void save(const std::string& path, const mtools::Bytes& bytes) {
        ASSERT_TRUE(mtools::write_file_atomically(path, bytes)) << path;
    }
    static void save(const std::string& path, const mtools::SpriteWriter& w) { save(path, w.bytes()); }

    // Raw pixel of a surface and of the back buffer; the reference form of a colour.
    static uint32_t px(vga_surface* s, int x, int y) { return s->getsurface()->pixel(x, y); }
    uint32_t back(int x, int y) { return px(display->getbackbuffer(), x, y); }
    uint32_t raw(uint32_t colour) { return display->getbackbuffer()->convertcolor(colour); }
    void fillback(uint32_t colour) { display->getbackbuffer()->solidrect(0, 0, 63, 47, colour, nullptr); }

    std::unique_ptr<vga_manager> display;

private:
    std::unique_ptr<mt_test::TempWorkingFolder> dir_;
};
