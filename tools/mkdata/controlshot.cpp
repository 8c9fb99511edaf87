// Every state of the skinned controls on a dialog panel, drawn by the window system on the
// headless 800 x 600 display with the pictures screens get, written as PNG to look at:
// gui_controlshot OUT.png [ZOOM [GAME_DIR]]. GAME_DIR (default: the build's game folder) holds
// "system.fnt" and "widgets.s16" as the authoring tool made them; ZOOM (1 to 4) magnifies the
// top-left part of the sheet pixel for pixel.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancyscrollbar.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_window_invisible.h"
#include "gui/gui_window_labelicon.h"
#include "gui/gui_window_labeltext.h"
#include "platform/video/png_writer.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/controlpictures.h"
#include "tools/mkdata/screens.h"
#include "tools/mkdata/theme/palette.h"
#include "tools/mkdata/theme/pictures.h"

namespace {

constexpr int kw = 800, kh = 600;

void quiet(const char*) {}

// The windows of the sheet, owned by its root.
class sheet {
public:
    sheet(ScreenWorkshop& shop, const uti_rect& panel) : shop_(shop) {
        root_.init();
        root_.setrect(uti_rect(0, 0, kw, kh));
        // The first window, so the rest are in front of it: the dialog's panel, and the
        // controls that show as inactive.
        back_ = add(GUI_TYPE_INVISIBLE, uti_rect(0, 0, kw, kh), "");
        mtools::SpriteWriter picture;
        std::string error;
        theme::picture("panel", panel.right - panel.left, panel.bottom - panel.top, picture, error);
        const std::string path = shop_.scratch() + "/panel.s16";
        picture.save(path);
        auto* icon = static_cast<gui_window_labelicon*>(add(GUI_TYPE_LABELICON, panel, "", back_));
        icon->seticonsprite(shop_.sprites()->loadsprite(path.c_str(), 0, nullptr));
        icon->geticon().setdrawmode(GUI_IMAGE_PLAIN);
    }
    gui_window& root() { return root_; }
    gui_window* back() { return back_; }

    // A control of the type at the rect, with its theme pictures.
    gui_window* add(int type, const uti_rect& r, const char* text, gui_window* parent = nullptr) {
        gui_window* w = root_.adopt(gui_createwindow(type));
        w->init();
        (parent ? parent : &root_)->addchild(w);
        w->setrect(r);
        w->settext(text);
        w->layout();
        std::string error;
        if (!dress_control(*w, *shop_.sprites(), shop_.scratch(), names_, error))
            std::fprintf(stderr, "gui_controlshot: %s\n", error.c_str());
        return w;
    }
    void label(int x, int y, const char* text) {
        auto* l = static_cast<gui_window_labeltext*>(add(GUI_TYPE_LABELTEXT, uti_rect(x, y, x + 10, y + 10), text));
        l->autosize();
    }

private:
    ScreenWorkshop& shop_;
    gui_window_invisible root_;
    gui_window* back_ = nullptr;
    fio_archivenames names_;
};

void buttons(sheet& s, int y) {
    s.label(32, y, "Fancy buttons: normal, under the mouse, held down, in a window behind another");
    const char* states[] = {"Normal", "Hover", "Pressed", "Inactive"};
    for (int i = 0; i < 4; ++i) {
        const uti_rect r(32 + 136 * i, y + 24, 32 + 136 * i + 120, y + 48);
        gui_window* b = s.add(GUI_TYPE_FANCYBUTTON, r, states[i], i == 3 ? s.back() : nullptr);
        if (i == 1) b->mouseover();
        if (i == 2) b->lbuttondown(2, 2);
    }
}

void checkboxes(sheet& s, int y) {
    s.label(32, y, "Check boxes: off and on, normal, under the mouse, held, inactive");
    int x = 32;
    for (int on = 0; on < 2; ++on)
        for (int state = 0; state < 4; ++state) {
            auto* box =
                static_cast<gui_fancycheckbox*>(s.add(GUI_TYPE_FANCYCHECKBOX, uti_rect(x, y + 24, x + 88, y + 48),
                                                      on ? "On" : "Off", state == 3 ? s.back() : nullptr));
            box->setstate(on);
            if (state == 1) box->getshownbutton().mouseover();
            if (state == 2) box->getshownbutton().lbuttondown(2, 2);
            x += 92;
        }
}

void sliders(sheet& s, int y) {
    s.label(32, y, "Sliders 0..10 at 0, 3, 10; upright at 7");
    const int positions[] = {0, 3, 10};
    for (int i = 0; i < 3; ++i) {
        auto* sl = static_cast<gui_fancyslider*>(
            s.add(GUI_TYPE_FANCYSLIDER_HORZ, uti_rect(32 + 184 * i, y + 24, 32 + 184 * i + 160, y + 41), ""));
        sl->setrange(0, 10);
        sl->setposition(positions[i]);
    }
    auto* v = static_cast<gui_fancyslider*>(s.add(GUI_TYPE_FANCYSLIDER_VERT, uti_rect(600, y + 8, 617, y + 128), ""));
    v->setrange(0, 10);
    v->setposition(7);
}

void scrollbars(sheet& s, int y) {
    s.label(32, y, "Scroll bars 0..20 at 0, 8, 20; the down arrow held; inactive; across at 0, 12, 20");
    const int positions[] = {0, 8, 20, 8, 8};
    for (int i = 0; i < 5; ++i) {
        auto* bar = static_cast<gui_fancyscrollbar*>(s.add(GUI_TYPE_FANCYSCROLLBAR_VERT,
                                                           uti_rect(32 + 40 * i, y + 24, 48 + 40 * i, y + 224), "",
                                                           i == 4 ? s.back() : nullptr));
        bar->getslider()->setrange(0, 20);
        bar->getslider()->setposition(positions[i]);
        if (i == 3) bar->getbottomright().lbuttondown(2, 2);
    }
    const int across[] = {0, 12, 20};
    for (int i = 0; i < 3; ++i) {
        auto* bar = static_cast<gui_fancyscrollbar*>(
            s.add(GUI_TYPE_FANCYSCROLLBAR_HORZ, uti_rect(260, y + 24 + 40 * i, 560, y + 40 + 40 * i), ""));
        bar->getslider()->setrange(0, 20);
        bar->getslider()->setposition(across[i]);
    }
}

void background(vga_manager& vga) {
    for (int y = 0; y < kh; ++y) {
        const float t = float(y) / (kh - 1);
        const theme::Rgb a = theme::background_top, b = theme::background_bottom;
        const theme::Rgb c{uint8_t(a.r + (b.r - a.r) * t), uint8_t(a.g + (b.g - a.g) * t),
                           uint8_t(a.b + (b.b - a.b) * t)};
        vga.hline(0, kw - 1, y, c.word());
    }
}

bool writezoomed(const plat::Image& frame, int zoom, const std::string& path) {
    plat::Image z;
    z.width = frame.width;
    z.height = frame.height;
    z.argb.resize(size_t(z.width) * size_t(z.height));
    for (int y = 0; y < z.height; ++y)
        for (int x = 0; x < z.width; ++x)
            z.argb[size_t(y) * size_t(z.width) + size_t(x)] = frame.at(x / zoom, y / zoom);
    return plat::PngWriter::write(z, path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: gui_controlshot OUT.png [ZOOM [GAME_DIR]]\n");
        return 2;
    }
    const std::string out = std::filesystem::absolute(argv[1]).string();
    const int zoom = argc >= 3 ? std::atoi(argv[2]) : 1;
    const std::string dir = argc == 4 ? argv[3] : MT_GAME_DIR;
    if (zoom < 1 || zoom > 4) {
        std::fprintf(stderr, "gui_controlshot: ZOOM is 1 to 4\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gui_controlshot: no game folder %s\n", dir.c_str());
        return 1;
    }
    uti_setloghook(&quiet);
    plat::video().reset(plat::Backend::headless);
    std::unique_ptr<vga_manager> vga;
    try {
        vga = std::make_unique<vga_manager>(kw, kh, 16, 0, nullptr);
    } catch (const vga_initerror& e) {
        std::fprintf(stderr, "gui_controlshot: no display (%d)\n", e.code());
        return 1;
    }
    {
        ScreenWorkshop shop(vga.get(), "system.fnt");
        sheet s(shop, uti_rect(16, 12, 784, 588));
        buttons(s, 24);
        checkboxes(s, 96);
        sliders(s, 168);
        scrollbars(s, 320);
        background(*vga);
        s.root().setdirty(gui_repaintframes);
        s.root().drawtree(0, 0, 1);
        vga->flip();
    }
    const bool ok = zoom == 1 ? plat::video().write_frame_png(out) : writezoomed(plat::video().last_frame(), zoom, out);
    vga.reset();
    if (!ok) {
        std::fprintf(stderr, "gui_controlshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
