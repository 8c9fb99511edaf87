#pragma once
#include "gui/gui_fancywindow.h"

class title_desktop;

// The first dialog of the title screen's Multiplayer ("netconn.sre", read on every showing):
// row 0 of IDC_LIST is local multiplayer on this computer, each further row one of the network
// manager's service providers. OK on row 0 goes to team configuration at once; on a provider it
// selects it and opens the sessions dialog.
class title_serviceproviderdlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\netconn.sre";
    static constexpr const char* localrow = "No networking (Local multiplayer, 2-4 players)";

    // Empties the game's team list, loads the layout, fills the list and slides the dialog in,
    // modal. 0; negative when the layout does not load (nothing is shown).
    int show(title_desktop& desktop);
    int oncommand(gui_window* sender, int code, int data) override;

private:
    void fill();
    // Cancel slides out, OK goes at once; either way the player list is read again.
    void close(bool ok);

    title_desktop* m_desktop = nullptr;
};
