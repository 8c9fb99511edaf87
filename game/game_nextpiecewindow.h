#pragma once
#include <memory>
#include "engine/spr/spr_eraser.h"
#include "game/game_nextpieceview.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_window_labeltext.h"

class game_player;
class vga_surface;

// A player's next piece, turning once a second, with the player's name at the bottom when more
// than one player plays. The piece is erased with a copy of the body taken when the body is
// drawn, so that nothing of a turned piece stays behind.
class game_nextpiecewindow : public gui_fancywindow, public game_nextpieceview {
public:
    static constexpr double turnspersecond = 1.0;

    game_nextpiecewindow();
    ~game_nextpiecewindow() override;

    game_player* getplayer() const { return player_; }
    gui_window_labeltext& getnamelabel() { return name_; }
    // Where the piece is drawn on the screen: the body above the name.
    uti_rect getpiecerect() const;

    // gui_window
    int layout() override;
    int postdraw() override;
    int drawbody(const uti_rect& box) override;

    // game_nextpieceview
    void setplayer(game_player* player) override;
    void markdirty() override { setdirty(gui_repaintframes); }
    int loadstyle(fio_file* pack) override { return gui_fancywindow::loadstyle(pack); }
    void releaseskin() override;

private:
    void capture(const uti_rect& box);

    gui_window_labeltext name_;
    game_player* player_ = nullptr;
    std::unique_ptr<vga_surface> background_;
    spr_erasersource source_;
    uti_rect body_;
};
