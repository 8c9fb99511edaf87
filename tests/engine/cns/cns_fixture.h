#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/cns/cns_console.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/core/process.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "platform/video/surface.h"
#include "platform/video/video_system.h"
#include "support/temp_folder.h"

// What the exit hook throws: the process would have ended with this code.
struct Exited {
    int code;
};

// A 400 x 420 headless window in 16 bits, scripted keys, a sprite manager (without a font
// unless one is given), a scratch working directory, no log hook or buffer, and the console.
class CnsTest : public ::testing::Test {
protected:
    static constexpr int screenw = 400, screenh = 420;

    void SetUp() override {
        plat::video().reset(plat::Backend::headless);
        plat::input().reset(plat::Backend::headless);
        uti_setloghook(nullptr);
        uti_logfreebuffer();
        plat::set_exit_hook([](int code) { throw Exited{code}; });
        dir_ = std::make_unique<mt_test::TempWorkingFolder>("mt-cns");
        ASSERT_FALSE(dir_->path().empty());
    }
    void TearDown() override {
        console.reset();
        sprites.reset();
        kjm.reset();
        display.reset();
        uti_setloghook(nullptr);
        uti_logfreebuffer();
        plat::set_exit_hook(nullptr);
        plat::input().reset(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
        dir_.reset();
    }

    // Everything but the console.
    void managers(const char* font = "nofont.fnt") {
        display = std::make_unique<vga_manager>(screenw, screenh, 16, 0, nullptr);
        kjm = std::make_unique<kjm_manager>(display.get(), nullptr, nullptr);
        sprites = std::make_unique<spr_manager>(display.get(), nullptr, font, 0);
    }
    void start(const char* font = "nofont.fnt") {
        managers(font);
        console = std::make_unique<cns_console>(sprites.get(), kjm.get());
    }
    // A clean screen with just the prompt, as after a command.
    void fresh() {
        console->home();
        console->print("]");
    }

    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < cns_console::rows; ++i) out.push_back(console->getrow(i).c_str());
        return out;
    }
    // The rows run together: text that wrapped reads as one line.
    std::string flat() const {
        std::string all;
        for (const auto& r : rows()) all += r;
        return all;
    }
    bool onscreen(const std::string& text) const { return flat().find(text) != std::string::npos; }
    std::string dump() const {
        std::string all;
        for (const auto& r : rows()) all += "|" + r + "\n";
        return all;
    }

    static plat::HeadlessInput& src() { return *plat::input().headless(); }
    // Presses and releases a key, one console frame each.
    void key(int code, bool shift = false) {
        if (shift) src().set_key(0x2A, true);
        src().set_key(code, true);
        console->update();
        src().set_key(code, false);
        if (shift) src().set_key(0x2A, false);
        console->update();
    }
    // Types text on the US layout; the key of each character is found through the input
    // manager's own conversion.
    void type(const std::string& text) {
        for (char c : text) {
            const auto [code, shift] = keyfor(c);
            ASSERT_GT(code, 0) << "no key for '" << c << "'";
            key(code, shift);
        }
    }
    std::pair<int, bool> keyfor(char c) {
        for (bool shift : {false, true})
            for (int code = 1; code < 256; ++code)
                if (kjm->getcharfromkey(code, shift) == c) return {code, shift};
        return {0, false};
    }

    vga_surface& back() { return *display->getbackbuffer(); }
    uint32_t px(int x, int y) { return back().getsurface()->pixel(x, y); }
    uint32_t raw(uint32_t colour) { return back().convertcolor(colour); }

    std::unique_ptr<vga_manager> display;
    std::unique_ptr<kjm_manager> kjm;
    std::unique_ptr<spr_manager> sprites;
    std::unique_ptr<cns_console> console;

private:
    std::unique_ptr<mt_test::TempWorkingFolder> dir_;
};
