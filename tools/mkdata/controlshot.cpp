// Every state of the skinned controls in dialogs of the title archive's style, drawn by the
// window system on the headless 800 x 600 display with the pictures screens get, as PNG:
// gui_controlshot OUT.png [ZOOM [GAME_DIR]]. GAME_DIR (default: the build's game folder) holds
// "title.brx", "system.fnt" and "widgets.s16" as the authoring tool made them; ZOOM (1 to 4) magnifies the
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
#include "gui/gui_fancywindow.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancyscrollbar.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_window_labeltext.h"
#include "platform/video/png_writer.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/controlpictures.h"
#include "tools/mkdata/screens.h"

namespace {

constexpr int kw = 800, kh = 600;

// Installed by main as the log hook, it drops each message it is handed.
void quiet(const char*) {}

// A window of the style in the title archive whose frame fills the outer box.
std::unique_ptr<gui_fancywindow> styled(const char* style, const uti_rect& outer) {
    auto w = std::make_unique<gui_fancywindow>();
    w->init();
    fio_file pack((std::string("title.brx|") + style).c_str());
    // A nonzero result means the style did not load. The null returned here reaches main through
    // sheet::ok(), so callers must test it before using the window.
    if (w->loadstyle(&pack) != 0) return nullptr;
    w->setclientrect(outer);
    return w;
}

// The sheet: the desktop, a dialog in front with the controls in each state, and one behind
// it whose controls show as inactive.
class sheet {
public:
    // If a style is missing, the constructor returns before any dialog is linked and ok() turns
    // false. root() dereferences the desktop, so ok() has to be checked first. The front dialog is
    // added last, which puts it above the other one.
    explicit sheet(ScreenWorkshop& shop) : shop_(shop) {
        desktop_ = styled("desktop.win", uti_rect(0, 0, kw, kh));
        behind_ = styled("dialog.win", uti_rect(600, 16, 784, 584));
        front_ = styled("dialog.win", uti_rect(16, 16, 592, 584));
        if (!desktop_ || !behind_ || !front_) return;
        desktop_->setclientoffset(0, 0);
        desktop_->addchild(behind_.get());
        desktop_->addchild(front_.get());
    }
    // The desktop holds plain pointers to dialogs that belong to behind_ and front_. Members are
    // destroyed in reverse order, dialogs before desktop, so without this unlinking the desktop
    // would be destroyed with dead children in its list.
    ~sheet() {
        if (desktop_) desktop_->removeallchildren();
    }
    bool ok() const { return desktop_ && behind_ && front_; }
    gui_window& root() { return *desktop_; }
    gui_window* behind() { return behind_.get(); }

    // A control of the type at the rect (in the dialog's client area), with its theme pictures.
    gui_window* add(int type, const uti_rect& r, const char* text, gui_window* parent = nullptr) {
        gui_window* dialog = parent ? parent : front_.get();
        gui_window* w = dialog->adopt(gui_createwindow(type));
        w->init();
        dialog->addchild(w);
        // Rect and text must be in place before dress_control below, because the pictures are made
        // at the control's size and a fancy button's caption is centred into them.
        w->setrect(r);
        w->settext(text);
        w->layout();
        std::string error;
        // A control that cannot be dressed is reported but still returned, so the rest of the
        // sheet is drawn and main's exit code does not change.
        if (!dress_control(*w, *shop_.sprites(), shop_.scratch(), names_, error))
            std::fprintf(stderr, "gui_controlshot: %s\n", error.c_str());
        return w;
    }
    void label(int x, int y, const char* text, gui_window* parent = nullptr) {
        // The 10 by 10 box only gives the label a position. autosize() sets the real size, once
        // add() has stored the text.
        auto* l =
            static_cast<gui_window_labeltext*>(add(GUI_TYPE_LABELTEXT, uti_rect(x, y, x + 10, y + 10), text, parent));
        l->autosize();
    }

private:
    ScreenWorkshop& shop_;
    std::unique_ptr<gui_fancywindow> desktop_, behind_, front_;
    // Shared by all controls of the sheet, so that controls using the same picture also share its
    // name.
    fio_archivenames names_;
};

void buttons(sheet& s, int y) {
    s.label(16, y, "Fancy buttons: normal, under the mouse, held down");
    const char* states[] = {"Normal", "Hover", "Pressed"};
    for (int i = 0; i < 3; ++i) {
        // Each button is 120 wide with a gap of 16: the second spans x 152 to 272, the third 288
        // to 408.
        gui_window* b = s.add(GUI_TYPE_FANCYBUTTON, uti_rect(16 + 136 * i, y + 24, 136 + 136 * i, y + 48), states[i]);
        // No real mouse is involved: the handlers are called directly, and no release follows, so
        // the state still holds when main draws the sheet.
        if (i == 1) b->mouseover();
        if (i == 2) b->lbuttondown(2, 2);
    }
    s.label(16, y, "Inactive", s.behind());
    s.add(GUI_TYPE_FANCYBUTTON, uti_rect(16, y + 24, 136, y + 48), "Play", s.behind());
}

void checkboxes(sheet& s, int y) {
    s.label(16, y, "Check boxes, off and on: normal, under the mouse, held");
    int x = 16;
    for (int on = 0; on < 2; ++on)
        for (int state = 0; state < 3; ++state) {
            auto* box = static_cast<gui_fancycheckbox*>(
                s.add(GUI_TYPE_FANCYCHECKBOX, uti_rect(x, y + 24, x + 80, y + 48), on ? "Music" : "Sound"));
            // The state is set before the shown button is asked for, so that the hover or press
            // lands on the button belonging to that state.
            box->setstate(on);
            if (state == 1) box->getshownbutton().mouseover();
            if (state == 2) box->getshownbutton().lbuttondown(2, 2);
            // Boxes are 80 wide with a gap of 8, so the six start at 16, 104, 192, 280, 368 and
            // 456.
            x += 88;
        }
    for (int on = 0; on < 2; ++on) {
        auto* box = static_cast<gui_fancycheckbox*>(s.add(GUI_TYPE_FANCYCHECKBOX,
                                                          uti_rect(16 + 80 * on, y + 24, 88 + 80 * on, y + 48),
                                                          on ? "On" : "Off", s.behind()));
        box->setstate(on);
    }
}

void sliders(sheet& s, int y) {
    s.label(16, y, "Sliders 0..10 at 0, 3, 10; upright at 7");
    const int positions[] = {0, 3, 10};
    for (int i = 0; i < 3; ++i) {
        auto* sl = static_cast<gui_fancyslider*>(
            s.add(GUI_TYPE_FANCYSLIDER_HORZ, uti_rect(16 + 168 * i, y + 24, 16 + 168 * i + 152, y + 41), ""));
        // The range goes in before the position, so that the position is set against 0..10 and not
        // against whatever range the slider started with.
        sl->setrange(0, 10);
        sl->setposition(positions[i]);
    }
    auto* v = static_cast<gui_fancyslider*>(s.add(GUI_TYPE_FANCYSLIDER_VERT, uti_rect(528, y, 545, y + 120), ""));
    v->setrange(0, 10);
    v->setposition(7);
}

void scrollbars(sheet& s, int y) {
    s.label(16, y, "Scroll bars 0..20 at 0, 8, 20, the down arrow held; across at 0, 12, 20");
    // The fourth bar repeats position 8, so it differs from the second only by its held arrow.
    const int positions[] = {0, 8, 20, 8};
    for (int i = 0; i < 4; ++i) {
        auto* bar = static_cast<gui_fancyscrollbar*>(
            s.add(GUI_TYPE_FANCYSCROLLBAR_VERT, uti_rect(16 + 40 * i, y + 24, 32 + 40 * i, y + 224), ""));
        bar->getslider()->setrange(0, 20);
        bar->getslider()->setposition(positions[i]);
        if (i == 3) bar->getbottomright().lbuttondown(2, 2);
    }
    const int across[] = {0, 12, 20};
    for (int i = 0; i < 3; ++i) {
        // These start at x 200, clear of the upright bars, the last of which ends at 152.
        auto* bar = static_cast<gui_fancyscrollbar*>(
            s.add(GUI_TYPE_FANCYSCROLLBAR_HORZ, uti_rect(200, y + 24 + 40 * i, 540, y + 40 + 40 * i), ""));
        bar->getslider()->setrange(0, 20);
        bar->getslider()->setposition(across[i]);
    }
    auto* bar = static_cast<gui_fancyscrollbar*>(
        s.add(GUI_TYPE_FANCYSCROLLBAR_VERT, uti_rect(16, y + 24, 32, y + 224), "", s.behind()));
    bar->getslider()->setrange(0, 20);
    bar->getslider()->setposition(8);
}

// The output keeps the size of the frame, and integer division repeats each source pixel. With
// zoom 2 on 800 x 600, output columns 0 and 1 both read column 0, and the top-left 400 x 300 fills
// the picture. The zoom must be at least 1, which main has checked.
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
    // Made absolute before the working directory changes below; a relative path would otherwise
    // end up inside the game folder.
    const std::string out = std::filesystem::absolute(argv[1]).string();
    // Text that is not a number becomes 0 here and is turned down by the range check.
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
        // The inner block makes the sheet go first, then the workshop it refers to, both while the
        // display manager they draw through still exists.
        ScreenWorkshop shop(vga.get(), "system.fnt");
        fio_globalarchive().open("title.brx");
        sheet s(shop);
        if (!s.ok()) {
            std::fprintf(stderr, "gui_controlshot: title.brx lacks the desktop or dialog style\n");
            return 1;
        }
        // The rows must not overlap: the upright slider in the third row ends at 152 + 120 = 272,
        // above the scroll bars that start at 300.
        buttons(s, 8);
        checkboxes(s, 80);
        sliders(s, 152);
        scrollbars(s, 300);
        // Everything is marked for repainting, then drawn in a single pass. The flip presents the
        // frame that is read back below.
        s.root().setdirty(gui_repaintframes);
        s.root().drawtree(0, 0, 1);
        vga->flip();
    }
    // The windows are gone by now, but the last presented frame can still be read. The display
    // manager is released only after the picture is written.
    const bool ok = zoom == 1 ? plat::video().write_frame_png(out) : writezoomed(plat::video().last_frame(), zoom, out);
    vga.reset();
    if (!ok) {
        std::fprintf(stderr, "gui_controlshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
