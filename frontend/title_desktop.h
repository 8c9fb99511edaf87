#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/title_advendlg.h"
#include "frontend/title_configwin.h"
#include "frontend/title_creditsdlg.h"
#include "frontend/title_highscoredlg.h"
#include "frontend/title_multiplayerdlg.h"
#include "frontend/title_mussoundwin.h"
#include "frontend/title_playerdeletewin.h"
#include "frontend/title_serviceproviderdlg.h"
#include "frontend/title_statsdlg.h"
#include "frontend/title_welcomedlg.h"
#include "gui/gui_fancywindow.h"

class app_config;
class gui_fancylistbox;
class title_playerlistitem;
class state_titlescreen;

// A player file that does not read, and why, for people ("it ends early").
struct title_unreadablefile {
    std::string file, why;
};

// The title screen's desktop, from "newdesktop2.sre" of the title archive: the player list
// "IDC_LIST" (portrait and text columns) and the main buttons. It owns the dialogs it opens.
class title_desktop : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\newdesktop2.sre";
    static constexpr int portraitcolumn = 112;
    static constexpr int textcolumn = 404;
    // What a button for the chosen player says when there is none.
    static constexpr const char* makeplayer = "There is no player yet: make one with New player first.";

    explicit title_desktop(app_config& config) : m_highscores(config), m_volume(config), m_display(config) {}

    // Loads the layout and the dialogs' layouts and covers the screen. 0, or the layout's
    // negative result.
    int init() override;
    // Routes the buttons (the sender decides; the code is not looked at). 0; -1 without its
    // state.
    int oncommand(gui_window* sender, int code, int data) override;
    // Escape: the volume window while no dialog is modal. Always handled.
    bool oncancel() override;

    void setstate(state_titlescreen* state) { m_state = state; }
    // Rebuilds the player list and selects the configuration's last player.
    void refreshplayerlist();
    // The "*.plr" files the last refresh could not read (left out of the list), in name order.
    const std::vector<title_unreadablefile>& getunreadable() const { return m_unreadable; }
    gui_fancylistbox* getlist() const;
    // The selected row's player file, or empty.
    uti_string getselectedfile() const;

    title_welcomedlg& getwelcome() { return m_welcome; }
    title_playerdeletewin& getdeletewin() { return m_deletewin; }
    title_configwin& getdisplaywin() { return m_display; }
    title_serviceproviderdlg& getserviceproviderdlg() { return m_serviceprovider; }
    title_multiplayerdlg& getmultiplayerdlg() { return m_multiplayer; }

    // The sessions dialog, modal as every title dialog is (so that Escape is its Cancel),
    // centred, with a fresh search, sliding in. False when it cannot be shown (then said).
    bool showmultiplayerdlg();

private:
    // Says why a button for the chosen player does nothing.
    void refusewithoutplayer();
    // The player file into the title screen's record, edited in the player setup window.
    void editplayer(const uti_string& file);
    // That player into the title state's record, then the service-provider dialog.
    void multiplayer(const uti_string& file);
    // A fresh record with the defaults and the next free file name, edited in the player setup
    // window; its OK writes the file.
    void newplayer();
    // The single-player dialog for that player.
    void openadventure(const uti_string& file);

    title_welcomedlg m_welcome;
    title_playerdeletewin m_deletewin;
    title_statsdlg m_stats;
    title_advendlg m_adventure;
    title_creditsdlg m_credits;
    title_highscoredlg m_highscores;
    state_titlescreen* m_state = nullptr;
    title_mussoundwin m_volume;
    title_configwin m_display;
    title_serviceproviderdlg m_serviceprovider;
    title_multiplayerdlg m_multiplayer;
    std::vector<title_unreadablefile> m_unreadable;
};

// One row per readable player file of the working directory, in name order; the files that do
// not read (anything of such a name: a folder, a link that loops) go into unreadable when given.
void title_fillplayerlist(gui_fancylistbox& list, std::vector<title_unreadablefile>* unreadable = nullptr);
// The same with rows that make gives (the record is loaded into each).
void title_fillplayerlist(gui_fancylistbox& list, const std::function<std::unique_ptr<title_playerlistitem>()>& make,
                          std::vector<title_unreadablefile>* unreadable = nullptr);
