/*
 * Shared behaviour of grid effects: layout turns the grid position into a screen rectangle, which
 * savebackground then hands to the erasers.
 */
#include "game/game_gfxobject.h"
#include "game/game_grid.h"

void game_gfxobject::erase() { erasers.restore(); }

void game_gfxobject::savebackground(vga_surface* from) {
    if (isalive()) erasers.save(from, rect);
}

void game_gfxobject::layout() {
    if (isalive() && grid) rect = grid->cellrect(column, row, xoffset, yoffset);
}

void game_gfxobject::setposition(int c, int r, int x, int y) {
    column = c;
    row = r;
    xoffset = x;
    yoffset = y;
}

void game_gfxobject::revive() {
    deathcountdown = 0;
    erasers.forget();
}

// A picture 40 wide on a cell from 100 to 132 starts at 96, overlapping both sides.
uti_rect game_centredon(const uti_rect& cell, int width, int height) {
    const int left = cell.left + (cell.right - cell.left - width) / 2;
    const int top = cell.top + (cell.bottom - cell.top - height) / 2;
    return uti_rect(left, top, left + width, top + height);
}
