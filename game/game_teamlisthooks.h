#pragma once
#include <cstdint>
#include <memory>
#include "engine/uti/uti_string.h"
#include "gui/gui_window.h"

class game_gameresult;

// The windows that exist once per game and belong to the team list: the in-game menu, the game
// summary and the chat window.
struct game_gamewindows {
    std::unique_ptr<gui_window> menu;
    std::unique_ptr<gui_window> summary;
    std::unique_ptr<gui_window> chat;
};

// What the team list needs of the application around a game: its flags and settings, the
// current adventure, the game's own windows, the hand-off at the end of a game and the way back
// to the title screen. The front end implements it; the default is a practice game on its own
// whose end is only logged.
class game_teamlisthooks {
public:
    virtual ~game_teamlisthooks() = default;

    // The application runs the arcade demonstration.
    virtual bool arcade() { return false; }
    virtual bool highdetail() { return true; }
    // The configured effect volume, 0..100; negative keeps the sound manager's.
    virtual int effectvolume() { return -1; }
    // The current saved adventure's 64 powerup counts; false without one.
    virtual bool getadventureinventory(int32_t (&)[64]) { return false; }
    virtual void setlevelwon(bool) {}

    // The menu, summary and chat windows, each made and initialised (null: none).
    virtual game_gamewindows makewindows() { return {}; }

    // The end of a game. Each local player's result goes into its player file (a path that is
    // never empty), before anything shows it. A network game then goes to the results screen.
    // Otherwise the adventure (adventure and custom world games) takes the local grid's live
    // inventory, with the player's score as its funds, before the result is kept, and the
    // summary window shows the game.
    virtual void showresults() {}
    virtual void storeadventure(const int32_t (&)[64], int) {}
    virtual void appendresult(const uti_string&, const game_gameresult&) {}
    virtual void showsummary(gui_window*, const uti_string&, const uti_string&, const game_gameresult&, bool) {}

    // A team's skin could not be applied: the text is shown in a message box.
    virtual void reportskinfailure(const uti_string&) {}
    // Back to the title screen (after a skin that cannot be applied, or a game without a local
    // player at its end).
    virtual void gototitle() {}
};
