// Frames of the window system with a dialog of skinned controls in the theme's pictures, on the
// headless 800 x 600 x 16 display: "Idle" with the mouse resting on the dialog's panel;
// "Hover" with it resting on a fancy button, which keeps its dialog repainting; "Drag" with a
// slider's marker dragged to and fro; "HoldArrow" with a scroll bar's arrow held down.
#include <benchmark/benchmark.h>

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
#include "gui/gui_createwindow.h"
#include "gui/gui_fancyscrollbar.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_labelicon.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/controlpictures.h"
#include "tools/mkdata/theme/pictures.h"

namespace {

// Measures single frames of the window system under four kinds of mouse input. One Scene, built on
// first use and shared by the benchmarks, writes its own font and pictures to a scratch folder,
// brings up the managers and fills a dialog with controls. Each benchmark then only calls step
// with a screen position and button state, which feeds the headless mouse, processes and renders.
// Because the scene is shared, a benchmark that holds the button must release it before it
// returns.
void quiet(const char*) {}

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
    for (int i = 0; i < 9; ++i) widgets.add(mtools::SpriteFrame(16, 21, 0x00F8F8F8));
    widgets.save("widgets.s16");
}

// The managers are built in the order they are declared, since each later one takes pointers to
// earlier ones.
struct Scene {
    std::string dir;
    std::unique_ptr<vga_manager> vga;
    std::unique_ptr<kjm_manager> input;
    std::unique_ptr<spr_manager> sprites;
    std::unique_ptr<cns_console> console;
    std::unique_ptr<gui_manager> gui;
    gui_window* dialog = nullptr;
    int frame = 0;

    // Needs dialog and sprites to be set already. The rectangle is relative to the dialog, whose
    // corner is at (100, 60) on the screen, and the control is dressed last, once its size and
    // text are known.
    gui_window* add(int type, const uti_rect& r, const char* text) {
        gui_window* w = dialog->adopt(gui_createwindow(type));
        w->init();
        dialog->addchild(w);
        w->setrect(r);
        w->settext(text);
        w->layout();
        fio_archivenames names;
        std::string error;
        dress_control(*w, *sprites, dir, names, error);
        return w;
    }

    Scene() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mt-bench-fancy-XXXXXX";
        dir = mkdtemp(tmpl.data());
        // The data files are saved and loaded by bare names, so the scratch folder has to be
        // current before writedata runs.
        std::filesystem::current_path(dir);
        writedata();
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        // The mode must be in the driver's list before the vga_manager below asks for it.
        plat::video().config().drivers[0].modes.push_back({800, 600, 16});
        plat::input().reset(plat::Backend::headless);
        vga = std::make_unique<vga_manager>(800, 600, 16, 0, nullptr);
        input = std::make_unique<kjm_manager>(vga.get(), nullptr, nullptr);
        sprites = std::make_unique<spr_manager>(vga.get(), nullptr, "system.fnt", 0);
        console = std::make_unique<cns_console>(sprites.get(), input.get());
        uti_setloghook(&quiet);
        gui = std::make_unique<gui_manager>(vga.get(), sprites.get(), input.get(), nullptr, console.get());
        gui_window* desktop = gui->getdesktop();
        dialog = desktop->adopt(gui_createwindow(GUI_TYPE_INVISIBLE));
        dialog->init();
        desktop->addchild(dialog);
        dialog->setrect(uti_rect(100, 60, 700, 540));
        // The dialog's panel, then its controls.
        mtools::SpriteWriter picture;
        std::string error;
        theme::picture("panel", 600, 480, picture, error);
        picture.save("panel.s16");
        auto* panel = static_cast<gui_window_labelicon*>(add(GUI_TYPE_LABELICON, uti_rect(0, 0, 600, 480), ""));
        panel->seticonsprite(sprites->loadsprite("panel.s16", 0, nullptr));
        // Two rows of four buttons, 120 by 24 each. Button 5 is in column 1 of row 1 and covers
        // (160, 56) to (280, 80).
        for (int i = 0; i < 8; ++i)
            add(GUI_TYPE_FANCYBUTTON,
                uti_rect(16 + 144 * (i % 4), 16 + 40 * (i / 4), 136 + 144 * (i % 4), 40 + 40 * (i / 4)), "Button");
        add(GUI_TYPE_FANCYCHECKBOX, uti_rect(16, 112, 200, 136), "Full screen");
        add(GUI_TYPE_FANCYCHECKBOX, uti_rect(216, 112, 400, 136), "High detail");
        for (int i = 0; i < 2; ++i) {
            auto* s = static_cast<gui_fancyslider*>(
                add(GUI_TYPE_FANCYSLIDER_HORZ, uti_rect(16, 160 + 40 * i, 316, 177 + 40 * i), ""));
            s->setrange(0, 100);
        }
        auto* bar =
            static_cast<gui_fancyscrollbar*>(add(GUI_TYPE_FANCYSCROLLBAR_VERT, uti_rect(560, 16, 576, 456), ""));
        bar->getslider()->setrange(0, 1000);
        // A few frames with the mouse outside the dialog, so that the first paints are not timed.
        for (int i = 0; i < 4; ++i) step(0, 0, false);
    }
    // Takes the managers down in reverse order, then leaves the scratch folder before deleting it.
    ~Scene() {
        gui.reset();
        console.reset();
        sprites.reset();
        input.reset();
        vga.reset();
        std::filesystem::current_path("/");
        std::filesystem::remove_all(dir);
    }

    // One frame. The mouse state is set before the refresh calls so that this frame's processing
    // already sees it.
    void step(int x, int y, bool held) {
        plat::input().headless()->set_cursor(x, y);
        plat::input().headless()->set_mouse_button(0, held);
        input->refreshkeys();
        input->refreshmouse();
        gui->process(1);
        gui->render(0, 0);
        ++frame;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void Idle(benchmark::State& state) {
    Scene& s = scene();
    // Dialog position (300, 440), below the sliders and left of the scroll bar, so only the panel
    // is under the mouse.
    for (auto _ : state) s.step(400, 500, false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Idle)->Unit(benchmark::kMicrosecond);

void Hover(benchmark::State& state) {
    Scene& s = scene();
    // Dialog position (70, 28), inside the first button.
    for (auto _ : state) s.step(170, 88, false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Hover)->Unit(benchmark::kMicrosecond);

void Drag(benchmark::State& state) {
    Scene& s = scene();
    // Presses on the first slider, at (100, 168) in the dialog, before timing starts, so the loop
    // times only the dragging.
    s.step(200, 228, true);
    // The mouse moves 7 pixels right a frame and wraps round within x 120 to 419, about the
    // slider's span of 116 to 416 on the screen.
    for (auto _ : state) s.step(120 + (s.frame * 7) % 300, 228, true);
    s.step(200, 228, false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Drag)->Unit(benchmark::kMicrosecond);

void HoldArrow(benchmark::State& state) {
    Scene& s = scene();
    // Dialog position (568, 450), at the lower end of the scroll bar, which ends at y 456.
    for (auto _ : state) s.step(668, 510, true);
    s.step(668, 510, false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HoldArrow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
