#pragma once
#include <memory>

#include "gui/gui_fancywindow.h"

class closure_gamesummarywin;
class game_gameresult;
class game_playerfile;
class gui_fancylistbox;

// Every game stored in a player file, the newest first: its date, its game name and its score.
class title_allgamesdlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\allgames.sre";

    title_allgamesdlg();
    ~title_allgamesdlg() override;

    // Loads the window file and centres the dialog, and makes the game summary window, view
    // only. 0, or the loader's negative result.
    int init() override;
    // Lists the record's games (none without a record) and puts the dialog up, modal, sliding
    // in. The record must outlive the dialog's showing. 0; -1 without a GUI desktop.
    int show(game_playerfile* record);
    // OK slides the dialog out; a double click on a game opens its summary. 0.
    int oncommand(gui_window* sender, int code, int data) override;
    // Once the summary has closed, this dialog is the modal window again.
    int postdraw() override;

    game_playerfile* getrecord() const { return m_record; }
    // IDC_LIST when it is a list box, else null.
    gui_fancylistbox* getlist() const;
    // The game of the selected row, or null (no row, or a row that names no game of the record).
    const game_gameresult* getselectedgame() const;
    // The summary window the games open in; null before init or without the application.
    closure_gamesummarywin* getsummary() const { return m_summary.get(); }

private:
    void fill();

    game_playerfile* m_record = nullptr;
    std::unique_ptr<closure_gamesummarywin> m_summary;
    bool m_summaryshown = false;
};
