#pragma once
#include "engine/uti/uti_string.h"
#include "frontend/game_playerfile.h"
#include "gui/gui_fancywindow.h"

// The save-game dialog ("savegame.sre"): the player's saved adventures in IDC_LIST, newest
// first, and a description in IDC_DESC. OK stores the current adventure under that
// description (replacing a saved one of the same description) in the player file; when the
// file cannot be written, a message names it and why, and the dialog stays. A file that cannot
// be read, or may not be written, is said as the dialog opens.
class title_savegamedlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\savegame.sre";

    // Loads the window file (not centred here). 0, or the window file's negative result.
    int init() override;
    // Lists the saved adventures of that player file and opens the dialog with the caret in
    // an empty description.
    void show(const uti_string& playerfile);
    int oncommand(gui_window* sender, int code, int data) override;

    game_playerfile& getplayer() { return m_player; }

private:
    // The current adventure into the record under that description, and the record into the
    // player file. False when the file could not be written; the record is then as the file.
    bool storeadventure(const uti_string& text);

    game_playerfile m_player;
    uti_string m_playerfile;
    // What the last failed store said: the file and why.
    uti_string m_notsaved;
};

// The saved adventures of a player file into a list, the newest first: the saved name (the
// date), the description in column 1, the index in the record's list as the row's data.
class gui_fancylistbox;
void title_listadventures(gui_fancylistbox& list, const game_playerfile& player);
// Today as month/day/two-digit year, "MM/DD/YY".
uti_string title_today();
