#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/uti/uti_string.h"
#include "frontend/MtdHighScoreEntry.h"
#include "frontend/app_msgbox.h"
#include "game/game_gameresult.h"
#include "gui/gui_fancywindow.h"

class app_application;
class fsm_state;
class game_playerfile;
class gui_fancylistbox;

// The statistics of one finished game of one player: a list of items and values, a line when
// the score makes the high-score list, and the ways on (back, try again, or OK when only
// looking). When the game is the newest one of a player file, its name and comment can be
// edited and are saved into that file on closing, and its score enters the high scores; each
// game of a file enters them once however often it is shown. What cannot be stored (the
// result, the edits, the high score) is said in a box over the window.
class closure_gamesummarywin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\colstats.sre";
    // The rows of the list, in order; the separators show a single blank.
    enum row : int {
        row_comment = 0,
        row_name = 1,
        row_date,
        row_duration,
        row_count = 27,
    };
    // The columns of a window file that names none.
    static constexpr int itemwidth = 192;
    static constexpr int valuewidth = 140;

    explicit closure_gamesummarywin(app_application& app);
    ~closure_gamesummarywin() override;

    // Loads the window file, centres it and shows the buttons for the game type: OK alone when
    // only looking (and after a network game), else Go back and Try again. 0, or the loader's
    // negative result.
    virtual int setup(bool viewonly);
    // Fills the window for the game and slides it in on the GUI desktop. From file: the newest
    // result of the player file at path, with the given result's scenario name (a file that
    // does not load, or holds no game, shows the given result as if not from file). Unstored:
    // the given result is this player's game, which its player file at path could not take;
    // nothing is edited, but its score may still enter the high scores. 0; -1 without a result
    // or a GUI desktop, or when its window file did not load (then said, and nothing placed).
    int setgame(const uti_string& name, const uti_string& path, const game_gameresult* result, bool fromfile,
                bool unstored = false);
    // The buttons close the window (saving an edited game and its high score), then lead on;
    // the text box edits the selected row. 0.
    int oncommand(gui_window* sender, int code, int data) override;
    // Shows the boxes told to it once the window has come in.
    int update() override;

    // A box over the window once it is in (the first at once when it is in already).
    void tell(const uti_string& text);
    // "<why> The game is not kept in the player's statistics." for a result that could not be
    // added to its player file (why: the sentence that names the file and the reason).
    static uti_string notstoredtext(const uti_string& why);

    void setstate(fsm_state* state) { m_state = state; }
    fsm_state* getstate() const { return m_state; }
    // The 1-based high-score place of the game shown, or 0.
    int getplace() const { return m_place; }
    const MtdHighScoreEntry& getentry() const { return m_entry; }
    bool isfromfile() const { return m_fromfile; }
    const game_gameresult* getresult() const { return m_result; }
    gui_fancylistbox* getlist() const;

    // "You have placed %d, with a score of %d!"
    static uti_string placedtext(int place, int score);
    // The line over the buttons of a level just played: won, or lost and why (cause: a
    // game_endcause), and for a level of a map that the map goes back to its start; empty for
    // the other kinds of game.
    static uti_string outcometext(int gametype, bool won, int cause);
    // The item and value of each row for a result, in order.
    static void describe(const game_gameresult& result, uti_string items[row_count], uti_string values[row_count]);

private:
    void fillstats();
    void wholerows(gui_fancylistbox& list);
    void showselection();
    // The edits go into the result; from file, into the player file and the high scores.
    void store();
    void close();
    // The game's identity among every game shown in this run of the program.
    std::string gamekey() const;

    app_application& m_app;
    MtdHighScoreEntry m_entry;
    std::unique_ptr<game_playerfile> m_file;
    fsm_state* m_state = nullptr;
    game_gameresult* m_result = nullptr;
    // A given result is copied: the caller's may go while the window is up.
    game_gameresult m_given;
    bool m_fromfile = false;
    // Only the game just played has an outcome to tell: not one looked at, nor a network game.
    bool m_justplayed = false;
    // The player's own game, which its file could not take: only its high score is kept.
    bool m_unstored = false;
    uti_string m_path;
    int m_place = 0;
    app_notices m_tell;
};
