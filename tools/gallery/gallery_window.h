#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/kjm/kjm_control.h"
#include "game/game_ball_images.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_window_msgbox.h"
#include "gui/kjm_bindkeydlg.h"

class cns_console;
class gui_fancycheckbox;
class gui_fancyiconlist;
class gui_fancylistbox;
class gui_fancyscrollbar;
class gui_fancyslider;
class gui_manager;
class gui_window_progbar;
class gui_window_textbox;
class kjm_manager;
class spr_manager;

// The gallery's screen: the window of "gallery.sre" with every control, and what each does
// when used. A plain button shows the window system's message box, one fancy button slides a
// window out and in again, the other opens the key-binding dialog; the check boxes, sliders and
// scroll bars report their state; the list box lists the gallery's own controls and the icon
// list shows the balls and powerups of the default skin, each saying what was chosen; the text
// box says what it holds; the status line says what happened last; Quit (or Escape) ends the
// program.
class gallery_window : public gui_fancywindow {
public:
    // The pack of the title archive it is loaded from.
    static const char* const packname; // "gallery.sre"

    gallery_window(gui_manager* gui, kjm_manager* input, spr_manager* sprites, cns_console* console);
    ~gallery_window() override;

    // Reads the pack of the title archive, sets the controls up and has the GUI manager show
    // its message box in the theme's colours. 0, or -1 with the reason. Without the skin's
    // pictures the icon list stays empty.
    int open(std::string& why);

    int oncommand(gui_window* sender, int code, int data) override;

    const kjm_control& getbinding() const { return m_binding; }

private:
    template <typename T>
    T* find(const char* name, std::string& why);
    void slide();
    void bound();
    void checked();
    void slid(gui_window* sender);
    void filllist();
    void fillicons();
    void chose(gui_window* sender);
    void typed();
    void status(const uti_string& text);

    gui_manager* m_gui;
    kjm_manager* m_input;
    spr_manager* m_sprites;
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
    gui_fancylistbox* m_list = nullptr;
    gui_fancyiconlist* m_icons = nullptr;
    gui_window_textbox* m_textbox = nullptr;
    // The ball kind of each icon.
    std::vector<int> m_iconkinds;
    game_ball_images m_balls;
    kjm_control m_binding{"Gallery action", KJM_KEYBOARD, 0, KJM_BUTTON, 57};
    // The binding as the dialog found it (Escape keeps it).
    kjm_control m_before = m_binding;
    kjm_bindkeydlg m_bindkey;
    std::unique_ptr<gui_window_msgbox> m_msgbox;
};
