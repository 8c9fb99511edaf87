#pragma once
#include <cstdint>
#include <vector>
#include "game/game_powerupdrag.h"
#include "gui/gui_fancyiconlist.h"

class game_ball_images;
class game_grid;
class game_player;
class game_rules;

// The powerups a shop offers, each with its price (price mode) or how many are left (count
// mode). Icons can be dragged onto a grid window, bought by the first player of the list's grid;
// a list without a grid (the adventure's buying dialog) cannot be dragged from.
class game_powerupiconlist : public gui_fancyiconlist, public game_powerupdragsource {
public:
    static constexpr uint32_t selectedcolour = 0x0000FF00; // pure green
    static constexpr int iconoffset = 5;
    static constexpr int labelinset = 3;

    game_powerupiconlist();
    ~game_powerupiconlist() override;

    const char* gettypename() const override { return "Powerup IconList"; }
    int lbuttondown(int x, int y) override;
    bool candrag() override { return true; }
    int begindrag(gui_draganddropdata* data) override;
    int ondrop(gui_draganddropdata*) override { return 0; }
    int drawcell(int index, const uti_rect& cell) override;
    // An in-game list with nothing left to use says so, rather than stand as a black box.
    int wm_paint(int x, int y) override;
    static constexpr const char* emptytext = "No powerups";

    // The offer anew from the counts or prices: the number of icons. Nothing (0) in count mode
    // without counts.
    int rebuild();
    void setcellsize(int w, int h);
    // The kind offered at an icon; -1 outside the offer.
    int kindat(int index) const;
    int getselectedkind() const { return kindat(getselection()); }
    const std::vector<int>& getoffer() const { return offer_; }

    void setgrid(game_grid* grid) { grid_ = grid; }
    game_grid* getgrid() const { return grid_; }
    void setrules(const game_rules* rules) { rules_ = rules; }
    void setcountmode(int mode) { countmode_ = mode; }
    int getcountmode() const { return countmode_; }
    // 64 counts by kind - 100 (not owned; null: none).
    void setcounts(const int32_t* counts) { counts_ = counts; }
    void setimages(game_ball_images* images) { images_ = images; }
    // The window told of a selection made with the mouse (oncommand, code 3); null: the parent.
    void setlistener(gui_window* listener) { listener_ = listener; }
    game_ball_images* getimages() const { return images_; }

    // game_powerupdragsource: the grid's first player.
    game_player* getdragplayer() const override;

private:
    bool offers(int kind, int gametype) const;
    spr_sprite* imageof(int kind) const;

    std::vector<int> offer_; // kind - 100 of each icon, in display order
    int32_t countmode_ = 0;
    game_grid* grid_ = nullptr;
    const game_rules* rules_ = nullptr;
    const int32_t* counts_ = nullptr;
    game_ball_images* images_ = nullptr;
    gui_window* listener_ = nullptr;
};
