#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_module.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/sprite_writer.h"

// A scratch folder under $TMPDIR made the working directory, removed afterwards.
class GuiTempDir {
public:
    GuiTempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mt-gui-XXXXXX";
        path_ = mkdtemp(tmpl.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~GuiTempDir() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path old_;
};

// Pictures with predictable pixels: a font of solid 5 x 8 blocks in 6 x 10 cells (space 4)
// and a widget sprite whose frame i is a solid block of its own size and colour.
namespace guitest {

constexpr uint32_t ink = 0x00F0F0F0;
constexpr int glyphw = 6, glyphh = 10, spacew = 4;

// Colours on 5-6-5 steps, so they survive the 16-bit display exactly.
constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

inline uint32_t widgetcolour(int frame) { return rgb(8 + 24 * frame, 252 - 20 * frame, 64 + 16 * frame); }
inline int widgetw(int frame) { return 8 + frame; }
inline int widgeth(int frame) { return 6 + 2 * frame; }

inline mtools::FontWriter font() {
    mtools::FontWriter f;
    mtools::SpriteFrame blank(glyphw, glyphh);
    f.sprite().add(blank); // the default frame
    for (int c = 0x21; c < 0x7F; ++c) {
        mtools::SpriteFrame g(glyphw, glyphh);
        for (int y = 1; y < 9; ++y)
            for (int x = 0; x < 5; ++x) g.at(x, y) = ink;
        f.add_glyph(static_cast<unsigned char>(c), g);
    }
    f.set_space_width(spacew);
    return f;
}

inline mtools::SpriteWriter widgets() {
    mtools::SpriteWriter w;
    for (int i = 0; i < 9; ++i) w.add(mtools::SpriteFrame(widgetw(i), widgeth(i), widgetcolour(i)));
    return w;
}

} // namespace guitest

// A headless display, input, the sprite manager with the test font and widgets, and the window
// system's module; every log line captured.
class GuiTest : public ::testing::Test {
protected:
    static constexpr int screenw = 320, screenh = 240;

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
        uti_setloghook(&GuiTest::capture);
        dir = std::make_unique<GuiTempDir>();
        ASSERT_TRUE(guitest::font().save("system.fnt"));
        ASSERT_TRUE(guitest::widgets().save("widgets.s16"));
        display = std::make_unique<vga_manager>(screenw, screenh, 16, 0, nullptr);
        input = std::make_unique<kjm_manager>(display.get(), nullptr, nullptr);
        sprites = std::make_unique<spr_manager>(display.get(), nullptr, "system.fnt", 0);
        ASSERT_TRUE(sprites->isdefaultfontloaded());
        module = std::make_unique<gui_module>(sprites.get(), input.get(), nullptr);
        ASSERT_NE(module->getwidgets(), nullptr);
        clear(0);
    }
    void TearDown() override {
        module.reset();
        sprites.reset();
        input.reset();
        display.reset();
        dir.reset();
        uti_setloghook(nullptr);
        plat::input().reset(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
    }

    static plat::HeadlessInput& src() { return *plat::input().headless(); }

    // Raw pixels of the back buffer and the raw form of a colour.
    uint32_t px(int x, int y) { return display->getbackbuffer()->getsurface()->pixel(x, y); }
    uint32_t raw(uint32_t colour) { return display->getbackbuffer()->convertcolor(colour); }
    bool is(int x, int y, uint32_t colour) { return px(x, y) == raw(colour); }
    void clear(uint32_t colour) {
        display->getbackbuffer()->solidrect(0, 0, screenw - 1, screenh - 1, colour, nullptr);
    }
    // Pixels of a colour inside an inclusive rectangle.
    int count(int l, int t, int r, int b, uint32_t colour) {
        int n = 0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) n += is(x, y, colour);
        return n;
    }
    static bool logged(const std::string& line) {
        for (const auto& l : lines())
            if (l == line) return true;
        return false;
    }

    std::unique_ptr<GuiTempDir> dir;
    std::unique_ptr<vga_manager> display;
    std::unique_ptr<kjm_manager> input;
    std::unique_ptr<spr_manager> sprites;
    std::unique_ptr<gui_module> module;
};

#include "engine/cns/cns_console.h"
#include "gui/gui_manager.h"

// The window system as the application frame starts it: the manager with its own module,
// desktop and message box, over a console. Frames run the way the main loop runs them.
class GuiManagerTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        module.reset(); // the manager makes its own
        console = std::make_unique<cns_console>(sprites.get(), input.get());
        uti_setloghook(&GuiTest::capture); // the console took the log
        gui = std::make_unique<gui_manager>(display.get(), sprites.get(), input.get(), nullptr, console.get());
        gui->setframerunner([this] {
            ++nestedframes;
            if (onframe) onframe(nestedframes);
            frame();
            return true;
        });
    }
    void TearDown() override {
        gui.reset();
        console.reset();
        GuiTest::TearDown();
    }

    // One frame: read the devices, route, draw, present.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            input->refreshkeys();
            input->refreshmouse();
            gui->process(1);
            gui->render(0, 0);
            display->flip();
        }
    }
    void mouse(int x, int y) { src().set_cursor(x, y); }
    void button(bool down) { src().set_mouse_button(0, down); }
    // Press and release at a point, a frame each.
    void click(int x, int y) {
        mouse(x, y);
        button(true);
        frame();
        button(false);
        frame();
    }
    gui_window& desktop() { return *gui->getdesktop(); }
    gui_module& gm() { return gui->getmodule(); }

    std::unique_ptr<cns_console> console;
    std::unique_ptr<gui_manager> gui;
    int nestedframes = 0;
    std::function<void(int)> onframe;
};
