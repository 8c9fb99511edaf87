#pragma once
#include <cstdint>

#include "engine/uti/uti_string.h"
#include "gui/gui_fancywindow.h"

class gui_manager;
class kjm_control;
class kjm_manager;

// The small modal dialog that asks for the input of one binding. A control-set editor shows it
// for the selected binding; from then on the dialog watches the devices once a frame (after it
// has been painted, so not while it slides in) and writes the first input it sees into the
// binding: a key as (keyboard, 0, button, key code) and a joystick as (joystick, slot, button,
// 0..31 or the direction 100 Up, 101 Down, 102 Left, 103 Right). It then leaves the desktop and
// tells the editor (oncommand, code 7). Escape closes it the same way without touching the
// binding, so Escape itself is never bound. The mouse is never bound.
//
// Of several inputs down in one frame the last one tested stays: keys in ascending order, then
// each initialised joystick's Left, Right, Up, Down and buttons.
//
// The layout is a window file in a pack ("bind.sre" in "title.brx"), read on the first show
// only; the dialog looks up no control by name. The binding and the editor must outlive the
// shown dialog (an editor keeps it as a member); the dialog forgets the binding when it closes.
class kjm_bindkeydlg : public gui_fancywindow {
public:
    // The window file's own load stays callable beside the dialog's.
    using gui_fancywindow::load;
    kjm_bindkeydlg();
    ~kjm_bindkeydlg() override;

    // Loads the window once, then opens it as the modal dialog (gui_manager::opendialog) and
    // slides it in from a random side. 0; -1 (nothing shown) without a binding, a GUI manager
    // with a desktop or an input manager, or when its window file did not load (then told).
    int show(gui_manager* gui, kjm_manager* input, kjm_control* target, gui_window* parent, const uti_string& pack,
             const uti_string& windowfile);
    // Waits for the input (above).
    int postdraw() override;

    kjm_control* gettarget() const { return m_target; }
    gui_window* getnotify() const { return m_notify; }
    bool isloaded() const { return m_loaded != 0; }

private:
    void load(const uti_string& pack, const uti_string& windowfile);
    // Writes every input that is down into the binding; true when there was one.
    bool takekeys(kjm_control& target);
    bool takejoysticks(kjm_control& target);
    // Leaves the desktop (which ends the modality), forgets the binding and tells the editor.
    void close();

    kjm_control* m_target = nullptr;
    gui_window* m_notify = nullptr;
    kjm_manager* m_input = nullptr;
    uint8_t m_loaded = 0;
};
