#pragma once
#include <functional>
#include <vector>
#include "engine/uti/uti_string.h"
#include "gui/gui_fancywindow.h"

class game_teamlist;

// The screen behind every window of a game: the skin's background, the last chat lines of a
// network game along the top, Escape for the pause and the in-game menu, Enter for the chat
// window.
class game_desktop : public gui_fancywindow {
public:
    static constexpr int maxchatlines = 4;
    // The chat lines keep the screen's margin from its left and right edges.
    static constexpr int chatmargin = 16;

    explicit game_desktop(game_teamlist* list);
    ~game_desktop() override;

    int wm_paint(int x, int y) override;
    int layout() override { return 0; }
    uti_point getclientoffset() const override { return uti_point(0, 0); }
    // Escape: the pause and the menu, or back to the game.
    bool oncancel() override;
    // Enter: the chat window of a network game.
    bool onok() override;

    // A chat line at the bottom of the kept ones (the oldest goes after four), with its sound.
    void addchatline(const uti_string& text);
    const std::vector<uti_string>& getchatlines() const { return chat_; }
    // The band along the top: the tint sprite under the kept lines; copied to the front buffer
    // unless the chat window is open on the desktop.
    void drawchatlines();
    // The height of the band: four lines of the current font and three pixels.
    int chatbandheight() const;

    // How the in-game menu and the chat window open (the in-game state sets them). By default
    // the team list's window is opened on the desktop in front, not modal.
    void setmenuopener(std::function<void()> open) { openmenu_ = std::move(open); }
    void setchatopener(std::function<void()> open) { openchat_ = std::move(open); }

private:
    bool networkgame() const;
    void show(gui_window* w);

    game_teamlist* list_;
    std::vector<uti_string> chat_;
    std::function<void()> openmenu_;
    std::function<void()> openchat_;
};
