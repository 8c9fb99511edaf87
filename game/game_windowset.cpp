/*
 * Makes and removes the windows of a game's grids. build adds one grid window and one shop per
 * grid in the same pass, so an index means the same grid in both vectors.
 */
#include "game/game_windowset.h"
#include "game/game_grid.h"
#include "game/game_gridwindow.h"
#include "game/game_nextpiecewindow.h"
#include "game/game_player.h"
#include "game/game_powerupwindow.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"

game_windowset::game_windowset() = default;

game_windowset::~game_windowset() { clear(); }

void game_windowset::build(game_teamlist& list, vga_manager* vga, spr_manager* spr) {
    clear();
    for (int i = 0; i < list.countgrids(); ++i) {
        game_grid* grid = list.getgrid(i);
        auto window = std::make_unique<game_gridwindow>(*grid, vga, spr);
        window->init();
        auto shop = std::make_unique<game_powerupwindow>(grid);
        shop->init();
        // The grid gets a plain pointer; shops_ keeps the ownership.
        grid->setshop(shop.get());
        for (auto& p : grid->players) {
            auto* player = dynamic_cast<game_player*>(p.get());
            if (!player) continue;
            auto next = std::make_unique<game_nextpiecewindow>();
            next->init();
            // The player owns this window, so clear() leaves it alone.
            player->setnextpiecewindow(std::move(next));
        }
        grids_.push_back(std::move(window));
        shops_.push_back(std::move(shop));
    }
}

void game_windowset::clear() {
    // A grid that points to another shop by now keeps it. The pointers are reset before shops_ is
    // emptied, or the grids would be left with dangling ones.
    for (auto& shop : shops_)
        if (game_grid* grid = shop->geticonlist().getgrid(); grid && &grid->getshop() == shop.get())
            grid->setshop(nullptr);
    grids_.clear();
    shops_.clear();
}

game_gridwindow* game_windowset::getgridwindow(int i) const {
    return i >= 0 && i < count() ? grids_[size_t(i)].get() : nullptr;
}

game_powerupwindow* game_windowset::getpowerupwindow(int i) const {
    return i >= 0 && i < count() ? shops_[size_t(i)].get() : nullptr;
}
