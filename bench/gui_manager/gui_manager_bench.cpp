// One frame of the window system on the headless 800 x 600 x 16 display: a desktop of 50
// windows (each a plain window with a label and a button), the mouse moving across them, the
// GUI manager's input step and drawing step. "Idle" is the steady state, where only the cursor
// is drawn; "Repaint" makes the whole desktop paint every frame, the worst case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/cns/cns_console.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_manager.h"
#include "gui/gui_window.h"
#include "gui/gui_window_button.h"
#include "gui/gui_window_labeltext.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/sprite_writer.h"

namespace {

void quiet(const char*) {}

// A font of 7 x 13 cells whose glyphs are half ink, and widgets of cursor size.
void writedata() {
    mtools::FontWriter font;
    font.sprite().add(mtools::SpriteFrame(7, 13));
    for (int c = 0x21; c < 0x7F; ++c) {
        mtools::SpriteFrame g(7, 13);
        for (int y = 2; y < 12; ++y)
            for (int x = 0; x < 6; ++x)
                if ((x + y + c) % 2) g.at(x, y) = 0x00F0F0F0;
        font.add_glyph(static_cast<unsigned char>(c), g);
    }
    font.set_space_width(4);
    font.save("system.fnt");
    mtools::SpriteWriter widgets;
    for (int i = 0; i < 9; ++i) {
        mtools::SpriteFrame f(16, 21);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x <= y * 16 / 21; ++x) f.at(x, y) = 0x00F8F8F8;
        widgets.add(f);
    }
    widgets.save("widgets.s16");
}

struct Scene {
    std::string dir;
    std::unique_ptr<vga_manager> vga;
    std::unique_ptr<kjm_manager> input;
    std::unique_ptr<spr_manager> sprites;
    std::unique_ptr<cns_console> console;
    std::unique_ptr<gui_manager> gui;
    int frame = 0;

    Scene() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mt-bench-gui-XXXXXX";
        dir = mkdtemp(tmpl.data());
        std::filesystem::current_path(dir);
        writedata();
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        plat::video().config().drivers[0].modes.push_back({800, 600, 16});
        plat::input().reset(plat::Backend::headless);
        vga = std::make_unique<vga_manager>(800, 600, 16, 0, nullptr);
        input = std::make_unique<kjm_manager>(vga.get(), nullptr, nullptr);
        sprites = std::make_unique<spr_manager>(vga.get(), nullptr, "system.fnt", 0);
        console = std::make_unique<cns_console>(sprites.get(), input.get());
        uti_setloghook(&quiet);
        gui = std::make_unique<gui_manager>(vga.get(), sprites.get(), input.get(), nullptr, console.get());
        gui_window* desktop = gui->getdesktop();
        // 10 x 5 windows of 72 x 112, 8 pixels apart.
        for (int i = 0; i < 50; ++i) {
            const int x = 8 + (i % 10) * 79, y = 8 + (i / 10) * 118;
            gui_window* w = desktop->adopt(std::make_unique<gui_window>());
            w->setrect(uti_rect(x, y, x + 72, y + 112));
            w->settext("Window");
            desktop->addchild(w);
            auto label = std::make_unique<gui_window_labeltext>();
            label->setrect(uti_rect(4, 8, 68, 24));
            label->settext("Label");
            gui_window* l = w->adopt(std::move(label));
            w->addchild(l);
            auto button = std::make_unique<gui_window_button>();
            button->setrect(uti_rect(8, 56, 64, 80));
            button->settext("OK");
            gui_window* b = w->adopt(std::move(button));
            w->addchild(b);
        }
        for (int i = 0; i < 4; ++i) step();
    }
    ~Scene() {
        gui.reset();
        console.reset();
        sprites.reset();
        input.reset();
        vga.reset();
        std::filesystem::current_path("/");
        std::filesystem::remove_all(dir);
    }

    // The mouse on a wide circle, 8 pixels further each frame.
    void step() {
        const double a = ++frame * 0.02;
        plat::input().headless()->set_cursor(int32_t(400 + 360 * std::cos(a)), int32_t(300 + 260 * std::sin(a)));
        input->refreshkeys();
        input->refreshmouse();
        gui->process(1);
        gui->render(0, 0);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void Idle(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Idle)->Unit(benchmark::kMicrosecond);

void Repaint(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.gui->getdesktop()->setdirty(1);
        s.step();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Repaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
