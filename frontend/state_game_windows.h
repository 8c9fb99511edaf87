#pragma once
#include <functional>
#include <memory>

#include "engine/uti/uti_string.h"

class app_application;
class game_teamlist;

// The windows a game shows besides the team list's own: the first team's score and statistics
// windows and the game desktop, placed from its skin. The in-game state reaches them only
// through this, so the desktop that places the grid windows can stand in for the plain one.
class state_game_windows {
public:
    virtual ~state_game_windows() = default;

    // Builds the windows and installs the desktop. 0; negative when the game cannot be shown
    // (reported; the game goes back).
    virtual int create(game_teamlist& list) = 0;
    // Places every window of the game from the first team's skin, after the skins were applied.
    virtual void position(game_teamlist&) {}
    virtual void destroy(game_teamlist& list) = 0;
    // True when the grid windows play the grids in their own drawing; else the state steps them.
    virtual bool stepsgrids() const = 0;
    // A chat line of a network game along the desktop's top.
    virtual void addchatline(const uti_string& line) = 0;
    // What Escape (after pausing the game) and Enter on the desktop open.
    virtual void setopeners(std::function<void()> menu, std::function<void()> chat) = 0;
};

using state_game_windowsfactory = std::function<std::unique_ptr<state_game_windows>(app_application&)>;

// The game's own windows from the teams' skins, on the skin's game desktop (Escape pauses and
// opens the menu, Enter the chat of a network game).
std::unique_ptr<state_game_windows> state_game_skinwindows(app_application& app);
