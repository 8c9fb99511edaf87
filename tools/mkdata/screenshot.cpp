// Draws one screen of the title archive on the headless 800 x 600 display and writes the
// frame as a PNG: gui_screenshot OUT.png PACK [GAME_DIR]. PACK names a window pack of
// "title.brx" ("msgbox.sre"); GAME_DIR (default: the build's game folder) holds the archive,
// "system.fnt" and "widgets.s16" as the authoring tool made them. The screen is drawn over
// the theme's background, as a dialog over a desktop.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_module.h"
#include "gui/gui_recordreader.h"
#include "gui/gui_window.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/theme/palette.h"

namespace {

constexpr int kw = 800, kh = 600;

void quiet(const char*) {}

void background(vga_manager& vga) {
    for (int y = 0; y < kh; ++y) {
        const float t = float(y) / (kh - 1);
        const theme::Rgb a = theme::background_top, b = theme::background_bottom;
        const theme::Rgb c{uint8_t(a.r + (b.r - a.r) * t), uint8_t(a.g + (b.g - a.g) * t),
                           uint8_t(a.b + (b.b - a.b) * t)};
        vga.hline(0, kw - 1, y, c.word());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: gui_screenshot OUT.png PACK [GAME_DIR]\n");
        return 2;
    }
    const std::string out = std::filesystem::absolute(argv[1]).string();
    const std::string dir = argc == 4 ? argv[3] : MT_GAME_DIR;
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gui_screenshot: no game folder %s\n", dir.c_str());
        return 1;
    }
    uti_setloghook(&quiet);
    plat::video().reset(plat::Backend::headless);
    std::unique_ptr<vga_manager> vga;
    try {
        vga = std::make_unique<vga_manager>(kw, kh, 16, 0, nullptr);
    } catch (const vga_initerror& e) {
        std::fprintf(stderr, "gui_screenshot: no display (%d)\n", e.code());
        return 1;
    }
    spr_manager sprites(vga.get(), nullptr, "system.fnt", 0);
    gui_module module(&sprites, nullptr, nullptr);
    fio_globalarchive().open("title.brx");
    fio_file pack((std::string("title.brx|") + argv[2]).c_str());
    fio_file res("RES.RC", &pack);
    if (!res.isopen()) {
        std::fprintf(stderr, "gui_screenshot: title.brx has no window pack %s\n", argv[2]);
        return 1;
    }
    gui_recordreader r(res);
    std::unique_ptr<gui_window> root = gui_createwindow(r.readint());
    if (!root) {
        std::fprintf(stderr, "gui_screenshot: %s has a root type the window system does not make\n", argv[2]);
        return 1;
    }
    root->init();
    const int rc = root->loadtree(&pack);
    if (rc != 0) {
        std::fprintf(stderr, "gui_screenshot: %s does not load (%d)\n", argv[2], rc);
        return 1;
    }
    background(*vga);
    root->drawtree(0, 0, 1);
    vga->flip();
    if (!plat::video().write_frame_png(out)) {
        std::fprintf(stderr, "gui_screenshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
