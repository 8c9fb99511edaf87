/*
 * Builds a desktop with two dialogs on it, fills them with controls and writes the result as a
 * picture. draw_sheet runs the whole course: it makes the sheet, checks ok(), lets the caller's
 * function add controls, shows the sheet and has the stage write it. The sheet owns the three
 * windows, while the desktop just links the dialogs as children.
 */
#include "tools/pictures/dialogsheet.h"

#include <string>

#include "engine/vga/vga_manager.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_window_labeltext.h"
#include "tools/mkdata/controlpictures.h"
#include "tools/mkdata/screens.h"

namespace pictures {

namespace {

// A window of the style in the title archive whose frame fills the outer box.
std::unique_ptr<gui_fancywindow> styled(const char* style, const uti_rect& outer) {
    auto w = std::make_unique<gui_fancywindow>();
    w->init();
    fio_file pack((std::string("title.brx|") + style).c_str());
    if (w->loadstyle(&pack) != 0) return nullptr;
    w->setclientrect(outer);
    return w;
}

} // namespace

DialogSheet::DialogSheet(Stage& stage) : stage_(stage) {
    desktop_ = styled("desktop.win", uti_rect(0, 0, screen_width, screen_height));
    behind_ = styled("dialog.win", uti_rect(600, 16, 784, 584));
    front_ = styled("dialog.win", uti_rect(16, 16, 592, 584));
    // A style that did not load leaves its pointer null, so nothing is linked and the caller must
    // test ok() before adding controls.
    if (!ok()) return;
    desktop_->setclientoffset(0, 0);
    desktop_->addchild(behind_.get());
    desktop_->addchild(front_.get());
}

DialogSheet::~DialogSheet() {
    // The dialogs belong to this object's own pointers, so they are unlinked before those are
    // destroyed.
    if (desktop_) desktop_->removeallchildren();
}

// add casts the result to its T unchecked, so type must be one that creates that class.
gui_window* DialogSheet::place(int type, const uti_rect& r, const char* text, gui_window* parent) {
    gui_window* dialog = parent ? parent : front_.get();
    gui_window* w = dialog->adopt(gui_createwindow(type));
    w->init();
    dialog->addchild(w);
    w->setrect(r);
    w->settext(text);
    w->layout();
    std::string error;
    ScreenWorkshop& shop = stage_.workshop();
    // A failure is reported, but the control stays on the sheet.
    if (!dress_control(*w, *shop.sprites(), shop.scratch(), names_, error)) say("%s", error.c_str());
    return w;
}

void DialogSheet::label(int x, int y, const char* text, gui_window* parent) {
    // The 10 by 10 box just gives the position; autosize then sets the size.
    add<gui_window_labeltext>(GUI_TYPE_LABELTEXT, uti_rect(x, y, x + 10, y + 10), text, parent)->autosize();
}

void DialogSheet::show() {
    desktop_->setdirty(gui_repaintframes);
    desktop_->drawtree(0, 0, 1);
    stage_.vga().flip();
}

int draw_sheet(Stage& stage, const Args& args, const std::function<void(DialogSheet&)>& fill) {
    int zoom = 1;
    if (args.size() > 1 && !number(args[1], 1, 4, zoom)) {
        say("ZOOM is 1 to 4");
        return 2;
    }
    {
        DialogSheet s(stage);
        if (!s.ok()) {
            say("title.brx lacks the desktop or dialog style");
            return 1;
        }
        fill(s);
        s.show();
    }
    return stage.write(args[0], zoom);
}

} // namespace pictures
