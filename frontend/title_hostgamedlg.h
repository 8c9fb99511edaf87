#pragma once
#include "engine/uti/uti_string.h"
#include "gui/gui_fancywindow.h"

// A new network session ("hostgame.sre", read on every showing): its name in IDC_NAME and the
// most players it takes in IDC_PLAYERS. OK hosts it and goes to team configuration.
class title_hostgamedlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\hostgame.sre";
    static constexpr const char* presetplayers = "64";

    // Loads the layout, presets the two boxes (the name after the player of the title screen)
    // and slides the dialog in, modal. 0; negative when the layout does not load.
    int show();
    int oncommand(gui_window* sender, int code, int data) override;

    // The text as a decimal number: leading blanks and a sign, then digits up to the first
    // other character; 0 without digits. Held within int.
    static int readplayers(const uti_string& text);
};
