// Screens of the title archive: one window pack over the theme's background with the named
// controls given texts, and the window system's own message box shown by the GUI manager over a
// desktop of plain controls.
#include <cstring>
#include <memory>
#include <string>

#include "engine/cns/cns_console.h"
#include "engine/fio/fio_file.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_manager.h"
#include "gui/gui_recordreader.h"
#include "gui/gui_window.h"
#include "gui/gui_window_button.h"
#include "gui/gui_window_frame.h"
#include "gui/gui_window_labeltext.h"
#include "gui/gui_window_progbar.h"
#include "tools/mkdata/theme/palette.h"
#include "tools/pictures/pictures.h"

namespace pictures {

namespace {

constexpr int kw = screen_width, kh = screen_height;

void background(vga_manager& vga) {
    for (int y = 0; y < kh; ++y) {
        // Dividing by kh - 1 makes t exactly 0 on the first row and 1 on the last, so both end
        // colours appear unmixed.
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
    // With no offset the children's coordinates count from the desktop's own corner, which here is
    // the corner of the screen.
    uti_point getclientoffset() const override { return uti_point(0, 0); }
};

// Makes a T, hands its ownership to the parent through adopt, and then lists it as a child. The
// pointer returned is only borrowed and lasts as long as the parent keeps the window.
template <typename T>
T* place(gui_window& parent, int l, int t, int r, int b, const char* text) {
    auto w = std::make_unique<T>();
    w->setrect(uti_rect(l, t, r, b));
    w->settext(text);
    T* p = static_cast<T*>(parent.adopt(std::move(w)));
    parent.addchild(p);
    return p;
}

} // namespace

int screen(Stage& stage, const Args& args) {
    const std::string& name = args[1];
    // The bar separates the archive from the file inside it; RES.RC is then opened inside that
    // pack in turn.
    fio_file archive(("title.brx|" + name).c_str());
    fio_file res("RES.RC", &archive);
    if (!res.isopen()) {
        say("title.brx has no window pack %s", name.c_str());
        return 1;
    }
    gui_recordreader r(res);
    // The first number in RES.RC tells which type of window the root is. It has to be read before
    // the tree can be loaded, since loadtree is called on that window.
    std::unique_ptr<gui_window> root = gui_createwindow(r.readint());
    if (!root) {
        say("%s has a root type the window system does not make", name.c_str());
        return 1;
    }
    root->init();
    if (const int rc = root->loadtree(&archive); rc != 0) {
        say("%s does not load (%d)", name.c_str(), rc);
        return 1;
    }
    for (size_t i = 2; i < args.size(); ++i) {
        // The split is at the first '=', so "NAME=a=b" gives the text "a=b" and "NAME=" clears it.
        // A word without '=' ends in the same message as an unknown name.
        const size_t eq = args[i].find('=');
        gui_window* c = eq != std::string::npos ? root->getchild(args[i].substr(0, eq).c_str()) : nullptr;
        if (!c) {
            say("%s has no control for %s", name.c_str(), args[i].c_str());
            return 1;
        }
        c->settext(args[i].c_str() + eq + 1);
    }
    // The background goes down first because the tree is drawn over it, and the flip must come
    // before write, which saves the frame shown last.
    background(stage.vga());
    root->drawtree(0, 0, 1);
    stage.vga().flip();
    return stage.write(args[0]);
}

int messagebox(Stage& stage, const Args& args) {
    vga_manager& vga = stage.vga();
    // input, console and gui are built in the order they lean on each other. As locals they are
    // destroyed in reverse, so the manager goes before the objects it was given pointers to.
    kjm_manager input(&vga, nullptr, nullptr);
    cns_console console(&stage.sprites(), &input);
    // The stage silenced the log already, but the console made just above hooks it again.
    quiet_log();
    gui_manager gui(&vga, &stage.sprites(), &input, nullptr, &console);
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
    // Has to be set before messagebox is called, as it runs the frames while the box waits. Each
    // run handles input, draws and flips; the third also sets the box's result, standing in for a
    // click, since nobody is there to press a button. By then the box has had three frames on the
    // display.
    gui.setframerunner([&] {
        input.refreshmouse();
        gui.process(1);
        gui.render(0, 0);
        vga.flip();
        if (++frames == 3) gui.getmsgbox()->setresult(1);
        return true;
    });
    gui.messagebox(args[1].c_str(), 0);
    return stage.write(args[0]);
}

} // namespace pictures
