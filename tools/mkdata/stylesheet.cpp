// Draws the window styles of the title archive on the headless 800 x 600 display, each at a few
// sizes over the desktop's style, and writes the frame as a PNG: gui_stylesheet OUT.png
// [GAME_DIR]. GAME_DIR (default: the build's game folder) holds "title.brx" and "system.fnt" as
// the authoring tool made them. For looking at the styles, not run by the build.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_module.h"
#include "platform/video/video_system.h"

namespace {

constexpr int kw = 800, kh = 600;

void quiet(const char*) {}

struct Sample {
    const char* style;
    int x, y, w, h; // the whole window, frame included
};

const Sample samples[] = {
    {"dialog.win", 24, 24, 160, 104},  {"dialog.win", 208, 24, 256, 160}, {"dialog.win", 488, 24, 288, 232},
    {"msgbox.win", 24, 280, 352, 136}, {"msgbox.win", 24, 440, 208, 136}, {"dialog.win", 256, 440, 120, 136},
    {"panel.win", 400, 280, 112, 80},  {"panel.win", 536, 280, 240, 112}, {"panel.win", 400, 416, 376, 160},
};

// A window of the style whose frame fills the sample's box.
std::unique_ptr<gui_fancywindow> styled(const Sample& s) {
    auto w = std::make_unique<gui_fancywindow>();
    fio_file pack((std::string("title.brx|") + s.style).c_str());
    if (w->loadstyle(&pack) != 0) return nullptr;
    const gui_frameborders b = w->getframeborders();
    w->setrect(uti_rect(s.x + b.left, s.y + b.top, s.x + s.w - 2 * b.right, s.y + s.h - 2 * b.bottom));
    w->settext(s.style);
    w->setcaptionshown(true);
    w->setcaptionoffset(uti_point(4, 2));
    return w;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: gui_stylesheet OUT.png [GAME_DIR]\n");
        return 2;
    }
    const std::string out = std::filesystem::absolute(argv[1]).string();
    const std::string dir = argc == 3 ? argv[2] : MT_GAME_DIR;
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gui_stylesheet: no game folder %s\n", dir.c_str());
        return 1;
    }
    uti_setloghook(&quiet);
    plat::video().reset(plat::Backend::headless);
    std::unique_ptr<vga_manager> vga;
    try {
        vga = std::make_unique<vga_manager>(kw, kh, 16, 0, nullptr);
    } catch (const vga_initerror& e) {
        std::fprintf(stderr, "gui_stylesheet: no display (%d)\n", e.code());
        return 1;
    }
    spr_manager sprites(vga.get(), nullptr, "system.fnt", 0);
    gui_module module(&sprites, nullptr, nullptr);
    fio_globalarchive().open("title.brx");

    gui_fancywindow desktop;
    fio_file pack("title.brx|desktop.win");
    if (desktop.loadstyle(&pack) != 0) {
        std::fprintf(stderr, "gui_stylesheet: title.brx has no desktop style\n");
        return 1;
    }
    desktop.setrect(uti_rect(0, 0, kw, kh));
    desktop.setclientoffset(0, 0);
    std::vector<std::unique_ptr<gui_fancywindow>> windows;
    for (const Sample& s : samples) {
        windows.push_back(styled(s));
        if (!windows.back()) {
            std::fprintf(stderr, "gui_stylesheet: title.brx has no style %s\n", s.style);
            return 1;
        }
        desktop.addchild(windows.back().get());
    }
    desktop.drawtree(0, 0, 1);
    vga->flip();
    desktop.removeallchildren();
    if (!plat::video().write_frame_png(out)) {
        std::fprintf(stderr, "gui_stylesheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
