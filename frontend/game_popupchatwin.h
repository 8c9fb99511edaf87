#pragma once
#include <functional>

#include "gui/gui_fancywindow.h"

// The line a player of a network game types for everyone, from "popup_chat.sre", near the top
// left of the screen. OK sends "computer: text" to every player and shows it on this machine.
class game_popupchatwin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\popup_chat.sre";
    static constexpr int left = 20, top = 10;

    // How a finished line goes out and where it is shown.
    using sender = std::function<void(const uti_string& line)>;

    game_popupchatwin(sender send, sender show);

    // Loads the window file and puts the window at (20, 10) keeping its size. 0; negative when
    // the file does not load.
    int init() override;
    // In front, modal, with an empty line that has the caret. 0; -1 when it cannot be shown
    // (then said).
    int open();
    int oncommand(gui_window*, int, int) override { return 0; }
    bool oncancel() override;
    bool onok() override;

    // "name: text".
    static uti_string chatline(const uti_string& computer, const uti_string& text);

private:
    void close();

    sender m_send;
    sender m_show;
};
