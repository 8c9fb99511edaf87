#pragma once
#include "engine/uti/uti_string.h"
#include "gui/gui_fancywindow.h"

class state_teamconfig;
class teamcfg_screen;

// The new-team dialog, from "newteam.sre": the team's name ("IDC_TEXT", preset with the
// player's team name), OK and Cancel. OK makes a team of this computer with the player's skin,
// a grid with the player's rules and the player on it.
class teamcfg_newteamwin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\newteam.sre";

    teamcfg_newteamwin(state_teamconfig& state, teamcfg_screen& screen) : m_state(state), m_screen(screen) {}

    // Loads the window file and centres the window. 0, or the window file's negative result.
    int init() override;
    int oncommand(gui_window* sender, int code, int data) override;

    // Opens the dialog on the desktop for the player file (an empty name: an empty team name).
    void showforplayer(gui_window& desktop, const uti_string& playerfile);
    // Takes the dialog off its desktop (sliding out when it can).
    void close();
    uti_string getplayerfile() const { return m_playerfile; }

private:
    // OK: the team, its grid and the player. True when all three were made.
    bool maketeam(const uti_string& teamname);

    state_teamconfig& m_state;
    teamcfg_screen& m_screen;
    uti_string m_playerfile;
};

// Opens a dialog on the desktop the one way dialogs come (gui_manager::opendialog): in front,
// modal, centred, sliding in (at once when the desktop is not the one on the screen). 0; -1
// when it cannot be shown (then said).
int teamcfg_showdialog(gui_window& desktop, gui_fancywindow& dialog);
// Takes a dialog off its desktop: it slides out, or goes at once where it cannot slide.
void teamcfg_closedialog(gui_fancywindow& dialog);
