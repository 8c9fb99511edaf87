#pragma once
#include <utility>
#include <vector>

#include "engine/uti/uti_string.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_msgbox_interface.h"

class spr_font;

// The front end's skinned message box, from the window file "msgbox.sre" of the title archive:
// the message in "IDC_LBL_1" and one OK button "IDC_OK". Installed in the GUI manager, it shows
// every message box of the program; OK answers 1. A message wider than the label is shown on
// several lines, and a message of more lines than the label holds makes the box taller, with OK
// below the text.
class app_msgbox : public gui_fancywindow, public gui_msgbox_interface {
public:
    static constexpr const char* windowfile = "~\\msgbox.sre";

    // Loads the window file and centres the window. 0; negative (the window file's result)
    // when it does not load or has no OK button: such a box could never be answered.
    int init() override;
    // The message into the label; the box takes the mouse and keys until it is answered. 0.
    int show(const uti_string& text, int style) override;
    // OK answers 1; every other command is ignored. 0.
    int oncommand(gui_window* sender, int code, int data) override;

private:
    // The rects of the window file, which every message starts from.
    uti_rect m_laidout;
    uti_rect m_labelrect;
    uti_rect m_okrect;
};

// Says the text in a box where the player is, and logs it as told by who ("<who>: told: ...").
void app_tell(const char* who, const uti_string& text);

// Texts a screen says one after another, each in its own box. A box runs frames of its own:
// the next is not begun inside them.
class app_notices {
public:
    void add(const uti_string& text) { m_waiting.push_back(text); }
    void clear() { m_waiting.clear(); }
    // The texts not yet told, which are then no longer waiting here.
    std::vector<uti_string> take() { return std::exchange(m_waiting, {}); }
    bool empty() const { return m_waiting.empty(); }
    // A box of these is up.
    bool telling() const { return m_telling; }
    // The next text told (app_tell), unless one is up already. True when one was.
    bool tellnext(const char* who);

private:
    std::vector<uti_string> m_waiting;
    bool m_telling = false;
};
