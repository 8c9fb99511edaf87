#pragma once
#include "game/game_teamlisthooks.h"

class app_application;

// What the application gives the team list during a game: its flags and volumes, the menu and
// chat windows, and where the end of the game leads: the results screen after a network game,
// else the game summary (back to the screen the game came from when it cannot be shown), which
// says so when the game's result could not be added to the player file; an adventure's level
// hands what the player earned and used back to the adventure.
class app_gamehooks : public game_teamlisthooks {
public:
    explicit app_gamehooks(app_application& app) : m_app(app) {}

    bool arcade() override;
    bool highdetail() override;
    int effectvolume() override;
    void setlevelwon(bool won) override;
    game_gamewindows makewindows() override;
    void showresults() override;
    // The current adventure takes the counts as its powerups and the funds.
    void storeadventure(const int32_t (&counts)[64], int funds) override;
    void showsummary(gui_window* summary, const uti_string& name, const uti_string& playerfile,
                     const game_gameresult& result, bool local) override;
    void appendresult(const uti_string& playerfile, const game_gameresult& result) override;
    void gototitle() override;

private:
    void back(const char* why);

    app_application& m_app;
    // Why the last result could not be added to its player file (empty: it was), and the file.
    uti_string m_notstored;
    uti_string m_notstoredfile;
};
