#pragma once
#include <cstdint>

#include "engine/uti/uti_string.h"
#include "frontend/game_playerfile.h"
#include "frontend/title_allgamesdlg.h"
#include "gui/gui_fancywindow.h"

// What a player's stored games add up to.
struct title_playerstats {
    int32_t games = 0;
    float totalscore = 0;
    float average = 0;
    // The first game with the highest score sets it; with no score above 0 the date is empty.
    int32_t highscore = 0;
    uti_string highscoredate;
    // Of games equally long, the later one in the list sets it.
    int32_t hours = 0, minutes = 0, seconds = 0;
    uti_string longestdate;
};

// A player's statistics from the games stored in their player file, read afresh on every
// showing: the personal high score with its date, the average score, the longest game with its
// date and the number of games; "View all" lists every game.
class title_statsdlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\stats.sre";

    // Loads the window file (the title desktop need not) and the all-games dialog's, and
    // centres the dialog. 0, or the loader's negative result for this dialog.
    int init() override;
    // Loads the player file, sets the four labels and puts the dialog up, modal, sliding in.
    // A file that does not load counts as no games. 0; -1 without a GUI desktop.
    int show();
    // View all: the all-games dialog for the record; OK slides this one out. 0.
    int oncommand(gui_window* sender, int code, int data) override;

    static title_playerstats compute(const game_playerfile& record);

    void setplayerfilename(const uti_string& name) { m_filename = name; }
    const uti_string& getplayerfilename() const { return m_filename; }
    game_playerfile& getrecord() { return m_record; }
    title_allgamesdlg& getallgames() { return m_allgames; }

private:
    void setlabel(const char* name, const uti_string& text);

    game_playerfile m_record;
    title_allgamesdlg m_allgames;
    uti_string m_filename;
};
