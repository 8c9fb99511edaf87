// Pictures of screens on the headless 800 x 600 display, written as PNG:
//   gui_screenshot OUT.png PACK [NAME=TEXT ...]   one window pack of "title.brx" ("msgbox.sre")
//                                                 over the theme's background, the named
//                                                 controls given those texts
//   gui_screenshot OUT.png --messagebox TEXT      the window system's own message box, shown by
//                                                 the GUI manager over a desktop of plain controls
// The game folder (default: the build's) holds "title.brx", "system.fnt" and "widgets.s16" as
// the authoring tool made them; MT_GAME_DIR names another.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/cns/cns_console.h"
#include "engine/fio/fio_file.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_recordreader.h"
#include "gui/gui_window.h"
#include "gui/gui_window_button.h"
#include "gui/gui_window_frame.h"
#include "gui/gui_window_labeltext.h"
#include "gui/gui_window_progbar.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/theme/palette.h"

namespace {

// The display is opened at this size, and the gradient and the desktop's rectangle use it too, so
// the picture is filled to its last row and column.
constexpr int kw = 800, kh = 600;

void quiet(const char*) {}

void background(vga_manager& vga) {
    for (int y = 0; y < kh; ++y) {
        // Dividing by kh - 1 makes the last row exactly the bottom colour: t is 0 on row 0 and 1
        // on row 599. A channel going from 40 to 100 is 70 on row 300 (t = 0.5008, 70.05 cut to a
        // whole number).
        const float t = float(y) / (kh - 1);
        const theme::Rgb a = theme::background_top, b = theme::background_bottom;
        const theme::Rgb c{uint8_t(a.r + (b.r - a.r) * t), uint8_t(a.g + (b.g - a.g) * t),
                           uint8_t(a.b + (b.b - a.b) * t)};
        vga.hline(0, kw - 1, y, c.word());
    }
}

// A desktop that shows the theme's background instead of black.
class backdrop : public gui_window {
public:
    int wm_paint(int, int) override {
        if (m_display) background(*m_display);
        return 0;
    }
    uti_point getclientoffset() const override { return uti_point(0, 0); }
};

// Leaves the finished picture on the display for main to write, and returns 0, or 1 after telling
// why. argv holds just the NAME=TEXT arguments here, and argc may be 0. Locals die in reverse
// order, so the window tree goes before the module and the sprites it was loaded with.
int pack(vga_manager& vga, const char* name, int argc, char** argv) {
    spr_manager sprites(&vga, nullptr, "system.fnt", 0);
    gui_module module(&sprites, nullptr, nullptr);
    // The bar joins an archive and an entry inside it: PACK "msgbox.sre" opens
    // "title.brx|msgbox.sre", and RES.RC is then looked up in that inner archive.
    fio_file archive((std::string("title.brx|") + name).c_str());
    fio_file res("RES.RC", &archive);
    if (!res.isopen()) {
        std::fprintf(stderr, "gui_screenshot: title.brx has no window pack %s\n", name);
        return 1;
    }
    gui_recordreader r(res);
    // The first integer of RES.RC chooses the type of the root window, so it has to be read before
    // there is a window to load the rest into.
    std::unique_ptr<gui_window> root = gui_createwindow(r.readint());
    if (!root) {
        std::fprintf(stderr, "gui_screenshot: %s has a root type the window system does not make\n", name);
        return 1;
    }
    root->init();
    if (const int rc = root->loadtree(&archive); rc != 0) {
        std::fprintf(stderr, "gui_screenshot: %s does not load (%d)\n", name, rc);
        return 1;
    }
    for (int i = 0; i < argc; ++i) {
        // The first "=" splits the argument, so the text may hold more of them: "A=b=c" gives
        // control A the text "b=c", and "A=" empties it. An argument without "=" ends in the same
        // error as an unknown name.
        const char* eq = std::strchr(argv[i], '=');
        gui_window* c = eq ? root->getchild(std::string(argv[i], size_t(eq - argv[i])).c_str()) : nullptr;
        if (!c) {
            std::fprintf(stderr, "gui_screenshot: %s has no control for %s\n", name, argv[i]);
            return 1;
        }
        c->settext(eq + 1);
    }
    background(vga);
    root->drawtree(0, 0, 1);
    vga.flip();
    return 0;
}

// The parent takes ownership through adopt, and addchild is a step of its own after it. The
// pointer returned is borrowed and good while the parent keeps the window.
template <typename T>
T* place(gui_window& parent, int l, int t, int r, int b, const char* text) {
    auto w = std::make_unique<T>();
    w->setrect(uti_rect(l, t, r, b));
    w->settext(text);
    T* p = static_cast<T*>(parent.adopt(std::move(w)));
    parent.addchild(p);
    return p;
}

int messagebox(vga_manager& vga, const char* text) {
    plat::input().reset(plat::Backend::headless);
    kjm_manager input(&vga, nullptr, nullptr);
    spr_manager sprites(&vga, nullptr, "system.fnt", 0);
    cns_console console(&sprites, &input);
    uti_setloghook(&quiet);
    gui_manager gui(&vga, &sprites, &input, nullptr, &console);
    auto desk = std::make_unique<backdrop>();
    desk->setrect(uti_rect(0, 0, kw, kh));
    gui_window* window = place<gui_window>(*desk, 40, 40, 440, 320, "Plain controls");
    place<gui_window_labeltext>(*window, 16, 16, 380, 32, "A text label");
    place<gui_window_frame>(*window, 16, 48, 380, 168, "A frame");
    place<gui_window_button>(*window, 32, 80, 128, 104, "A button");
    auto* bar = place<gui_window_progbar>(*window, 32, 120, 360, 144, "");
    bar->setvalue(6);
    gui.setdesktop(std::move(desk));
    int frames = 0;
    // Runs once for each frame while the message box waits. It refers to locals of this function,
    // so it must not be called after the function returns.
    gui.setframerunner([&] {
        input.refreshmouse();
        gui.process(1);
        gui.render(0, 0);
        vga.flip();
        // Nobody can press a button on a headless display, so the third frame answers the box
        // itself. The result is set after the flip, when that frame has already been shown.
        if (++frames == 3) gui.getmsgbox()->setresult(1);
        return true;
    });
    gui.messagebox(text, 0);
    return 0;
}

} // namespace

// Returns 0 with the picture's path on standard output, 1 when something cannot be loaded, shown
// or written, and 2 for wrong arguments.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gui_screenshot OUT.png PACK [NAME=TEXT ...] | OUT.png --messagebox TEXT\n");
        return 2;
    }
    // Made absolute before the working folder changes below; otherwise a relative OUT.png would
    // land in the game folder and not where the caller stands.
    const std::string out = std::filesystem::absolute(argv[1]).string();
    const char* env = std::getenv("MT_GAME_DIR");
    // An empty variable counts as unset and leaves the build's folder in use.
    const std::string dir = env && *env ? env : MT_GAME_DIR;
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
    fio_globalarchive().open("title.brx");
    const bool box = std::strcmp(argv[2], "--messagebox") == 0;
    // The text must be one argument, so a message with spaces needs quotes.
    if (box && argc != 4) {
        std::fprintf(stderr, "usage: gui_screenshot OUT.png --messagebox TEXT\n");
        return 2;
    }
    // The first three arguments are the program, the picture and the pack: "a.png msgbox.sre T=Hi"
    // makes argc 4 and hands pack one argument, "T=Hi".
    const int rc = box ? messagebox(*vga, argv[3]) : pack(*vga, argv[2], argc - 3, argv + 3);
    if (rc != 0) return rc;
    if (!plat::video().write_frame_png(out)) {
        std::fprintf(stderr, "gui_screenshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
