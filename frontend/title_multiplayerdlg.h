#pragma once
#include <vector>

#include "engine/net/net_session.h"
#include "frontend/title_hostgamedlg.h"
#include "gui/gui_fancywindow.h"

// The sessions found with the chosen service provider ("mplayer.sre"): IDC_LIST shows each
// session's name and "current / most" players; Search looks again, Join joins the selected
// session and goes to team configuration, Host opens the host dialog, Cancel leaves the session.
// A search holds up the frame loop for seconds: the caption over the list says so meanwhile.
class title_multiplayerdlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\mplayer.sre";
    static constexpr const char* joinfailed = "Failed to join session!";
    // A session hosted by a copy of another version: after its name in the list, and the box
    // when a join is refused for it.
    static constexpr const char* otherversion = " (another version of the game)";
    static constexpr const char* joinotherversion = "Failed to join session!\nIt is of another version of the game.";
    static constexpr const char* searching = "Searching for games...";
    static constexpr const char* nothingfound = "No games found.";
    // Join with nothing to join.
    static constexpr const char* nogame = "There is no game to join: Search again, or Host one.";
    static constexpr const char* choosegame = "Choose a game in the list first.";

    // Loads the layout, centres the dialog and readies the host dialog. 0, or the loader's
    // negative result.
    int init() override;
    // The network manager's search (up to its wait) into the list, then the rows. The caption
    // says that it searches, on the screen at once when the dialog is up, then what it found.
    void search();
    // The search once the dialog has come in and been drawn still, saying so until then.
    void searchwhenshown();
    bool issearchpending() const { return m_searchpending; }
    void filllist();
    int oncommand(gui_window* sender, int code, int data) override;
    int update() override;
    int postdraw() override;

    const std::vector<net_session>& getsessions() const { return m_sessions; }
    title_hostgamedlg& gethostdlg() { return m_host; }

private:
    void join();
    void setcaption(const uti_string& text);
    // Draws the screen and shows it, when the dialog stands on the GUI desktop.
    void showscreennow();

    title_hostgamedlg m_host;
    std::vector<net_session> m_sessions;
    uti_string m_foundcaption;
    bool m_searchpending = false;
    bool m_searchdrawn = false;
};
