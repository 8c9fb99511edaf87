#pragma once
#include "gui/gui_fancywindow.h"

class game_playerfile;

// Every game stored in a player file, the newest first: its date, its game name and its score.
class title_allgamesdlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\allgames.sre";

    // Loads the window file and centres the dialog. 0, or the loader's negative result.
    int init() override;
    // Lists the record's games (none without a record) and puts the dialog up, modal, sliding
    // in. The record must outlive the dialog's showing. 0; -1 without a GUI desktop.
    int show(game_playerfile* record);
    // OK slides the dialog out. 0.
    int oncommand(gui_window* sender, int code, int data) override;

    game_playerfile* getrecord() const { return m_record; }

private:
    void fill();

    game_playerfile* m_record = nullptr;
};
