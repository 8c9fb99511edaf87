#pragma once
#include "game/game_gridpainter.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_window_labeltext.h"

class game_grid;
class game_player;

// The window a grid is shown in, and where the game advances: its post-draw step runs the
// grid's frame for the grid's state inside the window's client rectangle, so play goes at the
// display's frame rate. It captures what lies behind the grid the first time its body is drawn
// (balls are erased with it), takes powerups dragged onto it from a shop, and shows the team's
// or the player's name when more than one player plays.
//
// The window is made for its grid and is the grid's view until it goes; it must not outlive the
// grid.
class game_gridwindow : public gui_fancywindow, public game_gridpainter {
public:
    static constexpr const char* refusal = "You can't use other people's powerups.";

    game_gridwindow(game_grid& grid, vga_manager* vga, spr_manager* spr);
    ~game_gridwindow() override;

    // The window's rectangle (the grid's is the painter's, given by the body).
    using gui_window::getrect;
    using gui_window::setrect;

    game_grid& getgrid() const { return shown_; }
    gui_window_labeltext& gettitle() { return title_; }
    bool iscaptured() const { return captured_; }

    // The background behind the client area is copied, and the title names the grid's team (or
    // its only player), shown when the game has more than one player.
    void captureerasebg();
    // The column of the grid under a screen x (the first whose cells span it, else 0).
    int columnat(int x) const;
    // The client rectangle on the screen: the body inside the frame.
    uti_rect getclientrect() const;
    // Milliseconds of this frame, as the game plays them (game_framelength).
    static int frametime();

    // gui_window
    int lbuttonup(int, int) override { return 0; }
    int layout() override;
    int wm_paint(int x, int y) override;
    int postdraw() override;
    int ondrop(gui_draganddropdata* data) override;
    int drawbody(const uti_rect& box) override;

    // game_gridview
    int loadstyle(fio_file* pack) override;
    void releaseskin() override;
    void markdirty() override;
    void redrawdesktop() override;
    void showgamewindows(bool on) override;
    void resetstats() override;
    void setinventorymode(int mode) override;

private:
    int playerscount() const;

    game_grid& shown_;
    gui_window_labeltext title_;
    bool captured_ = false;
    uti_rect capturedrect_;
};
