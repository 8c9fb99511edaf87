#pragma once
#include "gui/gui_fancywindow.h"

// The first thing a new player sees when no player file exists: OK starts a new player exactly
// as the title desktop's new-player button does; OK and Cancel slide the dialog out.
class title_welcomedlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\welcome.sre";
    // The title desktop's button that starts a new player.
    static constexpr const char* newplayerbutton = "IDC_NEWPLAYERFILE";

    // True when no "*.plr" file of the working directory (in any letter case) reads as a
    // player file: the title screen then shows this dialog.
    static bool isfirststart();

    // Loads the window file (the title desktop need not) and centres the dialog. 0, or the
    // loader's negative result.
    int init() override;
    // Puts the dialog up, modal, sliding in. 0; -1 without a GUI desktop.
    int show();
    // OK: the GUI desktop's oncommand with its new-player button (click, data 0) when it has
    // one; OK and Cancel then slide the dialog out. 0.
    int oncommand(gui_window* sender, int code, int data) override;
};
