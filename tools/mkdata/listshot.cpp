// The list boxes, icon lists and text boxes in their states (empty, partly filled, scrolled,
// typing, masked, inactive) in dialogs of the title archive's style, drawn by the window system
// on the headless 800 x 600 display with the scroll bars screens get, as PNG:
// gui_listshot OUT.png [ZOOM [GAME_DIR]]. GAME_DIR (default: the build's game folder) holds
// "title.brx", "system.fnt" and "widgets.s16" as the authoring tool made them; ZOOM (1 to 4)
// magnifies the top-left part of the sheet pixel for pixel.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_fancyiconlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_module.h"
#include "gui/gui_window_labeltext.h"
#include "gui/gui_window_textbox.h"
#include "platform/video/png_writer.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/controlpictures.h"
#include "tools/mkdata/screens.h"
#include "tools/mkdata/theme/powerups.h"

namespace {

// The size of the display and of the desktop window that fills it.
constexpr int kw = 800, kh = 600;

// Installed by main() as the log hook to drop what is logged; this tool's own messages go straight
// to stderr.
void quiet(const char*) {}

// Makes a window in a style from the title archive, or returns null when the style does not load.
// The archive is named by a relative path, so main() changes to the game folder before any window
// is made.
std::unique_ptr<gui_fancywindow> styled(const char* style, const uti_rect& outer) {
    auto w = std::make_unique<gui_fancywindow>();
    w->init();
    fio_file pack((std::string("title.brx|") + style).c_str());
    if (w->loadstyle(&pack) != 0) return nullptr;
    w->setclientrect(outer);
    return w;
}

// A desktop with two dialogs on it, and the means to put controls on them. The unique_ptrs own
// these three windows, while the desktop is handed plain pointers to the dialogs. Check ok()
// before using anything else: with a style missing, the windows are not linked and root() may have
// nothing to refer to.
class sheet {
public:
    explicit sheet(ScreenWorkshop& shop) : shop_(shop) {
        desktop_ = styled("desktop.win", uti_rect(0, 0, kw, kh));
        behind_ = styled("dialog.win", uti_rect(600, 16, 784, 584));
        front_ = styled("dialog.win", uti_rect(16, 16, 592, 584));
        if (!desktop_ || !behind_ || !front_) return;
        desktop_->setclientoffset(0, 0);
        // The dialog behind is added first, which leaves front_ as the later child.
        desktop_->addchild(behind_.get());
        desktop_->addchild(front_.get());
    }
    ~sheet() {
        // Members are destroyed in reverse order, so both dialogs go before the desktop. Unlinking
        // them here keeps the desktop from holding pointers to windows that are gone.
        if (desktop_) desktop_->removeallchildren();
    }
    bool ok() const { return desktop_ && behind_ && front_; }
    gui_window& root() { return *desktop_; }
    gui_window* behind() { return behind_.get(); }

    // Makes a control on the front dialog, or on parent when given, with r measured inside that
    // dialog. T has to be the class that gui_createwindow() makes for type, since the cast at the
    // end is not checked. The control is dressed last, when its rect and text are in place.
    template <class T>
    T* add(int type, const uti_rect& r, const char* text, gui_window* parent = nullptr) {
        gui_window* dialog = parent ? parent : front_.get();
        gui_window* w = dialog->adopt(gui_createwindow(type));
        w->init();
        dialog->addchild(w);
        w->setrect(r);
        w->settext(text);
        w->layout();
        std::string error;
        // A control that cannot be dressed is reported but kept, so the rest of the sheet still
        // gets drawn.
        if (!dress_control(*w, *shop_.sprites(), shop_.scratch(), names_, error))
            std::fprintf(stderr, "gui_listshot: %s\n", error.c_str());
        return static_cast<T*>(w);
    }
    void label(int x, int y, const char* text, gui_window* parent = nullptr) {
        add<gui_window_labeltext>(GUI_TYPE_LABELTEXT, uti_rect(x, y, x + 10, y + 10), text, parent)->autosize();
    }

private:
    ScreenWorkshop& shop_;
    std::unique_ptr<gui_fancywindow> desktop_, behind_, front_;
    fio_archivenames names_;
};

struct rowtext {
    const char* name;
    const char* score;
};
const rowtext players[] = {{"Mira Calloway", "12400"},  {"Tobin Rask", "9850"},  {"Yuna Fell", "7200"},
                           {"Corwin Ashgrove", "6130"}, {"Pella Quist", "5990"}, {"Ivo Marren", "4410"}};

// Rows past the sixth use the names again with a number: row 6 is "Mira Calloway 2" and row 13 is
// "Tobin Rask 3".
gui_fancylistbox* listbox(sheet& s, const uti_rect& r, int rows, gui_window* parent = nullptr, int namewidth = 150) {
    auto* list = s.add<gui_fancylistbox>(GUI_TYPE_FANCYLISTBOX, r, "", parent);
    list->addcolumn("Player", namewidth);
    list->addcolumn("Points", 70);
    for (int i = 0; i < rows; ++i) {
        const rowtext& p = players[i % 6];
        std::string name = p.name;
        if (i >= 6) name += " " + std::to_string(i / 6 + 1);
        list->additem(name.c_str())->setcolumntext(1, p.score);
    }
    // add() laid the list out while it had no columns or rows, so it is done again now that they
    // are in.
    list->layout();
    return list;
}

void lists(sheet& s, int y) {
    s.label(16, y, "List boxes: empty, partly filled, scrolled, scrolled across");
    listbox(s, uti_rect(16, y + 24, 280, y + 144), 0);
    listbox(s, uti_rect(296, y + 24, 560, y + 144), 3)->selectitem(1);
    // 200 rows cannot fit in a height of 120 pixels, so this list has something to scroll.
    gui_fancylistbox* scrolled = listbox(s, uti_rect(16, y + 160, 280, y + 280), 200);
    scrolled->selectitem(40);
    // Columns of 260 and 70 make 330 pixels in a box 264 wide, which leaves something to scroll
    // across; the usual 150 and 70 would fit.
    gui_fancylistbox* across = listbox(s, uti_rect(296, y + 160, 560, y + 280), 5, nullptr, 260);
    across->gethorzbar().getslider()->setposition(60);
}

// Each picture goes through a file in the scratch folder because loadsprite() takes a path. One
// that cannot be saved or loaded is left out, so the result can be short or empty. The sprites
// come from the manager, and main() gives them back to it after drawing.
std::vector<spr_sprite*> powerups(spr_manager& sprites, const std::string& scratch) {
    std::vector<spr_sprite*> out;
    for (const theme::PowerupArt& p : theme::powerup_art()) {
        const std::string path = scratch + "/powerup" + std::to_string(p.kind) + ".s16";
        if (!theme::powerup_sprite(theme::SkinStyle::glossy, p.kind).save(path)) continue;
        if (spr_sprite* sprite = sprites.loadsprite(path.c_str(), 0, nullptr)) {
            sprite->setdrawmode(DRAWMODE_CENTER);
            out.push_back(sprite);
        }
    }
    return out;
}

void iconlists(sheet& s, int y, const std::vector<spr_sprite*>& icons) {
    s.label(16, y, "Icon lists: empty, partly filled, scrolled");
    const int counts[] = {0, 4, 25};
    // The lists are 170 pixels wide and start 186 apart, at 16, 202 and 388, which leaves gaps of
    // 16.
    for (int i = 0; i < 3; ++i) {
        auto* list = s.add<gui_fancyiconlist>(GUI_TYPE_FANCYICONLIST,
                                              uti_rect(16 + 186 * i, y + 24, 186 + 186 * i, y + 144), "");
        list->setcellsize(44, 44);
        // Icons repeat when there are fewer than the count asks for. The test for an empty vector
        // also keeps the remainder from dividing by zero.
        for (int k = 0; k < counts[i] && !icons.empty(); ++k) list->addicon(icons[size_t(k) % icons.size()]);
        list->layout();
        list->setselection(i == 2 ? 9 : 1);
        // The slider is moved last, so this position stands whatever the selection did to the
        // view.
        if (i == 2) list->getscrollbar().getslider()->setposition(2);
    }
}

void textboxes(sheet& s, int y) {
    s.label(16, y, "Text boxes: empty, masked, at its limit; typing, in front");
    auto box = [&](const uti_rect& r, const char* text) {
        auto* b = s.add<gui_window_textbox>(GUI_TYPE_TEXTBOX, r, text);
        b->autosize();
        return b;
    };
    box(uti_rect(16, y + 24, 280, y + 40), "");
    box(uti_rect(296, y + 24, 560, y + 40), "secret")->setmask('*');
    gui_window_textbox* full = box(uti_rect(16, y + 56, 280, y + 72), "Player One");
    // "Player One" has ten characters, so the box is exactly full.
    full->setlimit(10);
    // The last control of the dialog in front owns the caret, as the one the player pressed.
    gui_window_textbox* typing = box(uti_rect(296, y + 56, 560, y + 72), "Mira Calloway");
    // No mouse or key reaches this run, so the caret is handed to the box directly, at index 3,
    // the last letter of "Mira". Without a module the box is simply drawn without it.
    if (gui_module* m = gui_module::get()) {
        m->getcaret().owner = typing;
        m->getcaret().charindex = 3;
    }
}

// Repeats a list and a text box on the dialog behind, to show them inactive. That dialog is 184
// pixels wide, so controls from 16 to 168 keep equal margins, and the narrower name column of 80
// plus 70 fits the list's 152.
void inactive(sheet& s) {
    s.label(16, 8, "Behind the dialog", s.behind());
    listbox(s, uti_rect(16, 32, 168, 152), 4, s.behind(), 80)->selectitem(2);
    auto* b = s.add<gui_window_textbox>(GUI_TYPE_TEXTBOX, uti_rect(16, 168, 168, 184), "Blue team", s.behind());
    b->autosize();
}

// The picture keeps the frame's size, so only its top-left part, 1/zoom each way, is seen. At zoom
// 3 the pixel at 7, 4 is taken from 2, 1 of the frame.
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

// Returns 2 for wrong arguments, 1 when the folder, display, style or output fails, and 0 once the
// picture is written.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: gui_listshot OUT.png [ZOOM [GAME_DIR]]\n");
        return 2;
    }
    // Made absolute before the folder changes below; a relative name would otherwise end up in the
    // game folder.
    const std::string out = std::filesystem::absolute(argv[1]).string();
    // atoi() gives 0 for text that is no number, which the range check then refuses.
    const int zoom = argc >= 3 ? std::atoi(argv[2]) : 1;
    const std::string dir = argc == 4 ? argv[3] : MT_GAME_DIR;
    if (zoom < 1 || zoom > 4) {
        std::fprintf(stderr, "gui_listshot: ZOOM is 1 to 4\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gui_listshot: no game folder %s\n", dir.c_str());
        return 1;
    }
    uti_setloghook(&quiet);
    // The headless backend is chosen before vga_manager is built on it.
    plat::video().reset(plat::Backend::headless);
    std::unique_ptr<vga_manager> vga;
    try {
        vga = std::make_unique<vga_manager>(kw, kh, 16, 0, nullptr);
    } catch (const vga_initerror& e) {
        std::fprintf(stderr, "gui_listshot: no display (%d)\n", e.code());
        return 1;
    }
    {
        // The block makes the sheet and then the shop end before vga.reset(), since the shop was
        // given the display's pointer and the sheet refers to the shop.
        ScreenWorkshop shop(vga.get(), "system.fnt");
        fio_globalarchive().open("title.brx");
        sheet s(shop);
        if (!s.ok()) {
            std::fprintf(stderr, "gui_listshot: title.brx lacks the desktop or dialog style\n");
            return 1;
        }
        const std::vector<spr_sprite*> icons = powerups(*shop.sprites(), shop.scratch());
        lists(s, 8);
        iconlists(s, 304, icons);
        textboxes(s, 464);
        inactive(s);
        // Marks the tree for repainting before the single pass that draws it; flip() then
        // completes the frame that is saved below.
        s.root().setdirty(gui_repaintframes);
        s.root().drawtree(0, 0, 1);
        vga->flip();
        // The icon lists were given these pointers, so nothing may be drawn after this. It has to
        // happen inside the block, while the shop and its sprite manager exist.
        for (spr_sprite* icon : icons) shop.sprites()->deletesprite(icon);
    }
    // The frame is saved before the display is released. At zoom 1 it is written as it is, without
    // the copy.
    const bool ok = zoom == 1 ? plat::video().write_frame_png(out) : writezoomed(plat::video().last_frame(), zoom, out);
    vga.reset();
    if (!ok) {
        std::fprintf(stderr, "gui_listshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
