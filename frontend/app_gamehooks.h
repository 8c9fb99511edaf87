#pragma once
#include <vector>

#include "game/game_teamlisthooks.h"

class app_application;

// A game a player file could not take: the file, and why for people ("The player file
// P00000.PLR could not be written (the disk is full).").
struct app_unstoredgame {
    uti_string playerfile;
    uti_string why;
};

// What the application gives the team list during a game: its flags and volumes, the menu and
// chat windows, and where the end of the game leads: the results screen after a network game,
// else the game summary (back to the screen the game came from when it cannot be shown); an
// adventure's level hands what the player earned and used back to the adventure. A game that a
// player file could not take is said where the game is shown, or, when neither screen can be
// shown, on the title screen.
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
    // What the game that ended could not keep, for the title screen to say.
    void tellontitle(const std::vector<app_unstoredgame>& games);

    app_application& m_app;
    // The games of the end being handed on that their player files could not take.
    std::vector<app_unstoredgame> m_unstored;
};
