// One paint of a list box (400 x 300, two columns, the theme's scroll bars) on the headless
// 800 x 600 x 16 display, for lists of 0, 1, a page (22) and 10,000 rows, scrolled to the top,
// the middle and the bottom: only the rows in view are drawn, so a long list paints as fast as
// a page. "Cached" rows copy their cells from surfaces drawn once, "Uncached" ones print every
// cell. The same for an icon list (cells of 44 x 44), and the cost of filling a list.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_fancyiconlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_module.h"
#include "platform/video/video_system.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/controlpictures.h"

namespace {

// Times list controls painting on one lazily built Scene, which every benchmark shares and which
// is torn down at exit. The scene writes its own font, widget and icon files into a temporary
// folder, makes that the working directory, and builds display, sprites and module on it, each
// from the one before. The paint benchmarks make, dress, fill and scroll a list outside the timed
// loop, then mark it dirty and draw it once per iteration. Fill times the insertion of rows
// instead, with the clock paused while its list is made and destroyed.
void quiet(const char*) {}

void writedata() {
    mtools::FontWriter font;
    font.sprite().add(mtools::SpriteFrame(7, 13));
    for (int c = 0x21; c < 0x7F; ++c) {
        mtools::SpriteFrame g(7, 13);
        // A checkerboard over 10 rows and 6 columns, so 30 of the 60 pixels are inked; the phase
        // flips with the character code, and the rest of the cell stays as constructed.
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
    mtools::SpriteWriter icon;
    icon.add(mtools::SpriteFrame(32, 32, 0x0040A0F0));
    icon.save("icon.s16");
}

struct Scene {
    std::string dir;
    std::unique_ptr<vga_manager> vga;
    std::unique_ptr<spr_manager> sprites;
    std::unique_ptr<gui_module> module;
    spr_sprite* icon = nullptr;

    Scene() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mt-bench-lists-XXXXXX";
        // mkdtemp replaces the X's inside tmpl itself, so it needs the writable buffer; dir then
        // keeps its own copy of the finished path.
        dir = mkdtemp(tmpl.data());
        // The data files are saved and loaded by bare name, so the folder must be current before
        // either happens.
        std::filesystem::current_path(dir);
        writedata();
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        plat::video().config().drivers[0].modes.push_back({800, 600, 16});
        vga = std::make_unique<vga_manager>(800, 600, 16, 0, nullptr);
        sprites = std::make_unique<spr_manager>(vga.get(), nullptr, "system.fnt", 0);
        module = std::make_unique<gui_module>(sprites.get(), nullptr, nullptr);
        icon = sprites->loadsprite("icon.s16", 0, nullptr);
    }
    ~Scene() {
        // Users go before what they point to: the module was given the sprite manager, and that
        // the display. The process then leaves the folder before deleting it.
        module.reset();
        sprites.reset();
        vga.reset();
        std::filesystem::current_path("/");
        std::filesystem::remove_all(dir);
    }
    void dress(gui_window& w) {
        fio_archivenames names;
        std::string error;
        dress_control(w, *sprites, dir, names, error);
    }
};

Scene& scene() {
    // Built at the first call, inside a benchmark, not before main.
    static Scene s;
    return s;
}

std::unique_ptr<gui_fancylistbox> makelist(bool cached) {
    auto list = std::make_unique<gui_fancylistbox>();
    list->init();
    list->setrect(uti_rect(100, 100, 500, 400));
    list->setcachecells(cached);
    // The columns take 220 + 120 = 340 of the 400 pixels, which leaves 60 for the scroll bar.
    list->addcolumn("Player", 220);
    list->addcolumn("Points", 120);
    scene().dress(*list);
    return list;
}

// Column 0 gets its text from additem and column 1 through the returned row; row 3 reads "Player
// number 3" and "21".
void fill(gui_fancylistbox& list, int rows) {
    for (int i = 0; i < rows; ++i)
        list.additem(("Player number " + std::to_string(i)).c_str())->setcolumntext(1, std::to_string(i * 7).c_str());
}

std::unique_ptr<gui_fancylistbox> makelist(int rows, bool cached) {
    std::unique_ptr<gui_fancylistbox> list = makelist(cached);
    fill(*list, rows);
    list->clearselection();
    return list;
}

// Where the view stands: 0 top, 1 middle, 2 bottom.
void scrollto(gui_fancyslider& slider, int where) {
    // The maximum is read here, so the list must already hold its rows.
    slider.setposition(where == 0 ? 0 : where == 1 ? slider.getmaximum() / 2 : slider.getmaximum());
}

void listpaint(benchmark::State& state, bool cached) {
    scene();
    std::unique_ptr<gui_fancylistbox> list = makelist(int(state.range(0)), cached);
    scrollto(*list->getvertbar().getslider(), int(state.range(1)));
    for (auto _ : state) {
        // Set again before each draw, so that no iteration depends on the dirty state the previous
        // one left.
        list->setdirty(1);
        list->drawtree(0, 0, 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void Cached(benchmark::State& state) { listpaint(state, true); }
void Uncached(benchmark::State& state) { listpaint(state, false); }
BENCHMARK(Cached)->ArgsProduct({{0, 1, 22, 10000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(Uncached)->ArgsProduct({{0, 1, 22, 10000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

void IconList(benchmark::State& state) {
    Scene& s = scene();
    gui_fancyiconlist list;
    list.init();
    list.setrect(uti_rect(100, 100, 500, 400));
    list.setcellsize(44, 44);
    s.dress(list);
    for (int i = 0; i < state.range(0); ++i) list.addicon(s.icon);
    // The icons are laid out before scrollto asks the slider for its range.
    list.layout();
    scrollto(*list.getscrollbar().getslider(), int(state.range(1)));
    for (auto _ : state) {
        list.setdirty(1);
        list.drawtree(0, 0, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
// 48 icons make, for example, 8 x 6 cells, or 352 x 264 pixels, which fit inside the control.
BENCHMARK(IconList)->ArgsProduct({{0, 1, 48, 10000}, {0, 2}})->Unit(benchmark::kMicrosecond);

// Adding the rows one by one, each laid out as it comes.
void Fill(benchmark::State& state) {
    scene();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<gui_fancylistbox> list = makelist(true);
        state.ResumeTiming();
        fill(*list, int(state.range(0)));
        state.PauseTiming();
        // Freed by hand while the clock stands; left to the end of the scope, the rows would be
        // destroyed in timed code.
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Fill)->Arg(22)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
