#pragma once
// A sheet of controls in the title archive's style: its desktop, a dialog in front that holds
// the controls in their states, and one behind it whose controls show as inactive. Each control
// gets the pictures that screens give it.
#include <functional>
#include <memory>

#include "engine/fio/fio_file.h"
#include "gui/gui_fancywindow.h"
#include "tools/pictures/pictures.h"

namespace pictures {

class DialogSheet {
public:
    // The stage is open with windows and title; ok() says whether the styles loaded.
    explicit DialogSheet(Stage& stage);
    ~DialogSheet();
    DialogSheet(const DialogSheet&) = delete;
    DialogSheet& operator=(const DialogSheet&) = delete;

    bool ok() const { return desktop_ && behind_ && front_; }
    gui_window* behind() { return behind_.get(); }

    // A control of the type at the rect in the client area of parent (default: the dialog in
    // front), with its theme pictures.
    template <class T = gui_window>
    T* add(int type, const uti_rect& r, const char* text, gui_window* parent = nullptr) {
        return static_cast<T*>(place(type, r, text, parent));
    }
    // A text label at its own size.
    void label(int x, int y, const char* text, gui_window* parent = nullptr);
    // Draws the whole sheet, frames and all, and shows it.
    void show();

private:
    gui_window* place(int type, const uti_rect& r, const char* text, gui_window* parent);

    Stage& stage_;
    std::unique_ptr<gui_fancywindow> desktop_, behind_, front_;
    fio_archivenames names_;
};

// The picture of a sheet that fill puts the controls on, written to args[0] magnified by the
// ZOOM of args[1] (1 to 4, default 1): the picture's exit code.
int draw_sheet(Stage& stage, const Args& args, const std::function<void(DialogSheet&)>& fill);

} // namespace pictures
