#pragma once
#include "gui/gui_msgbox_interface.h"
#include "gui/gui_window.h"
#include "gui/gui_window_button.h"
#include "gui/gui_window_labelicon.h"
#include "gui/gui_window_labeltext.h"

// The window system's own message box, built in code: the message beside the widget sprite's
// message icon and one OK button, modal, across the middle of the screen; a message too wide
// for it goes on more lines, and they make it taller. It paints as a plain window. OK answers
// 1.
class gui_window_msgbox : public gui_window, public gui_msgbox_interface {
public:
    static constexpr int buttonwidth = 50, buttonheight = 30;

    gui_window_msgbox();

    // How wide a line of the message may be to show whole on a screen that wide.
    static int textwidth(int screenwidth);

    int gettype() const override { return GUI_TYPE_MSGBOX; }
    const char* gettypename() const override { return "Message Box"; }
    int oncommand(gui_window* sender, int code, int data) override;
    int show(const uti_string& text, int style) override;

    gui_window_button& okbutton() { return m_ok; }
    gui_window_labeltext& label() { return m_label; }
    gui_window_labelicon& icon() { return m_icon; }

private:
    gui_window_button m_ok;
    gui_window_button m_second; // sized and captioned, never shown
    gui_window_labeltext m_label;
    gui_window_labelicon m_icon;
};
