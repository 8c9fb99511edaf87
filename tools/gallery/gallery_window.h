#pragma once
#include <memory>
#include <string>

#include "engine/kjm/kjm_control.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_window_msgbox.h"
#include "gui/kjm_bindkeydlg.h"

class cns_console;
class gui_fancycheckbox;
class gui_fancyscrollbar;
class gui_fancyslider;
class gui_manager;
class gui_window_progbar;
class kjm_manager;

// The gallery's screen: the window of "gallery.sre" with every control, and what each does
// when used. A plain button shows the window system's message box, one fancy button slides a
// window out and in again, the other opens the key-binding dialog; the check boxes, sliders and
// scroll bars report their state; the status line says what happened last; Quit (or Escape)
// ends the program.
class gallery_window : public gui_fancywindow {
public:
    // The pack of the title archive it is loaded from.
    static const char* const packname; // "gallery.sre"

    gallery_window(gui_manager* gui, kjm_manager* input, cns_console* console);
    ~gallery_window() override;

    // Reads the pack of the title archive, sets the controls up and has the GUI manager show
    // its message box in the theme's colours. 0, or -1 with the reason.
    int open(std::string& why);

    int oncommand(gui_window* sender, int code, int data) override;

    const kjm_control& getbinding() const { return m_binding; }

private:
    template <typename T>
    T* find(const char* name, std::string& why);
    // Plain controls paint in their colour sets, which window files cannot carry: they take
    // the theme's panel colours here.
    void colourplain(gui_window& w);
    void slide();
    void bound();
    void checked();
    void slid(gui_window* sender);
    void scrolled();
    void status(const uti_string& text);

    gui_manager* m_gui;
    kjm_manager* m_input;
    cns_console* m_console;
    gui_window* m_message = nullptr;
    gui_window* m_slide = nullptr;
    gui_window* m_bind = nullptr;
    gui_window* m_quit = nullptr;
    gui_fancywindow* m_slidewin = nullptr;
    gui_fancycheckbox* m_sound = nullptr;
    gui_fancycheckbox* m_music = nullptr;
    gui_fancyslider* m_hslider = nullptr;
    gui_fancyslider* m_vslider = nullptr;
    gui_fancyscrollbar* m_hscroll = nullptr;
    gui_fancyscrollbar* m_vscroll = nullptr;
    gui_window_progbar* m_progress = nullptr;
    gui_window* m_checked = nullptr;
    gui_window* m_level = nullptr;
    gui_window* m_scrolled = nullptr;
    gui_window* m_status = nullptr;
    kjm_control m_binding{"Gallery action", KJM_KEYBOARD, 0, KJM_BUTTON, 57};
    // The binding as the dialog found it (Escape keeps it).
    kjm_control m_before = m_binding;
    kjm_bindkeydlg m_bindkey;
    std::unique_ptr<gui_window_msgbox> m_msgbox;
};
