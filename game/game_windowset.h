#pragma once
#include <memory>
#include <vector>

class game_gridwindow;
class game_powerupwindow;
class game_teamlist;
class spr_manager;
class vga_manager;

// The windows of a game's grids: a grid window and a powerup window for every grid of the team
// list, which become the grid's view and shop, and a next-piece window for every player (the
// player owns it). Made once the teams, grids and players are there and before the skins are
// applied; they must go before the grids do.
class game_windowset {
public:
    game_windowset();
    ~game_windowset();
    game_windowset(const game_windowset&) = delete;
    game_windowset& operator=(const game_windowset&) = delete;

    // Windows for every grid and player of the list (the old ones go first).
    void build(game_teamlist& list, vga_manager* vga, spr_manager* spr);
    // The grid and powerup windows go; the grids are left without a view or shop.
    void clear();

    int count() const { return static_cast<int>(grids_.size()); }
    game_gridwindow* getgridwindow(int i) const;
    game_powerupwindow* getpowerupwindow(int i) const;

private:
    std::vector<std::unique_ptr<game_gridwindow>> grids_;
    std::vector<std::unique_ptr<game_powerupwindow>> shops_;
};
