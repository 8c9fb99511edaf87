#pragma once
#include <vector>

#include "engine/net/net_session.h"
#include "frontend/title_hostgamedlg.h"
#include "gui/gui_fancywindow.h"

// The sessions found with the chosen service provider ("mplayer.sre"): IDC_LIST shows each
// session's name and "current / most" players; Search looks again, Join joins the selected
// session and goes to team configuration, Host opens the host dialog, Cancel leaves the session.
class title_multiplayerdlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\mplayer.sre";
    static constexpr const char* joinfailed = "Failed to join session!";

    // Loads the layout, centres the dialog and readies the host dialog. 0, or the loader's
    // negative result.
    int init() override;
    // The network manager's search (up to its wait) into the list, then the rows.
    void search();
    void filllist();
    int oncommand(gui_window* sender, int code, int data) override;

    const std::vector<net_session>& getsessions() const { return m_sessions; }
    title_hostgamedlg& gethostdlg() { return m_host; }

private:
    void join();

    title_hostgamedlg m_host;
    std::vector<net_session> m_sessions;
};
