/*
 * Carries one fragment of a burst ball from its throw to its end. tick() changes the speed and the
 * offset from the cell, layout() turns that offset into a shrunken rectangle, and draw() stretches
 * the picture of the fragment's kind into it, so a move shows only once layout() has run again.
 */
#include "game/game_ballshrapnel.h"
#include <algorithm>
#include "engine/spr/spr_sprite.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_grid.h"

namespace {

// Added to yspeed before each move: a throw at -200 moves by -150, -100, -50 and 0, then falls.
constexpr int gravity = 50;

spr_sprite* firstcolour(const game_ball_images* images) {
    const game_ball_images::triple* t = images ? images->gettriple(game_ballkind_firstcolour) : nullptr;
    return t ? t->normal : nullptr;
}

} // namespace

int game_ballshrapnel::init(vga_manager* vga) {
    // The first colour's picture gives the size whatever kind is set; without pictures the erasers
    // are 1 by 1.
    const spr_sprite* ball = firstcolour(images);
    const int w = ball ? ball->getwidth() / 2 : 1;
    const int h = ball ? ball->getheight() / 2 : 1;
    return erasers.create(2, w, h, vga, "game_ballshrapnel");
}

void game_ballshrapnel::tick(int frames) {
    for (int i = 0; i < frames && isalive(); ++i) {
        yspeed += gravity;
        if (!grid) {
            die();
            return;
        }
        const uti_rect cell = grid->cellrect(column, row, xoffset, yoffset);
        const uti_rect& g = grid->getrect();
        // Tests the place before this step's move, so a fragment that has just left the grid dies
        // one step later.
        if (cell.left < g.left || cell.left >= g.right || cell.top < g.top || cell.top >= g.bottom) {
            die();
            return;
        }
        xoffset += xspeed;
        yoffset += yspeed;
    }
}

void game_ballshrapnel::layout() {
    if (!isalive()) return;
    game_gfxobject::layout();
    // Multiplies first because size / 40 alone would be 0 in integers: a 40 pixel cell and size 10
    // give 10 pixels.
    const int w = (rect.right - rect.left) * size / 40;
    const int h = (rect.bottom - rect.top) * size / 40;
    rect = game_centredon(rect, w, h);
}

void game_ballshrapnel::draw(int) {
    const game_ball_images::triple* t = images ? images->gettriple(kind) : nullptr;
    spr_sprite* sprite = t ? t->normal : nullptr;
    if (!sprite) return;
    sprite->setcurframe(0);
    sprite->setdrawmode(DRAWMODE_STRETCH);
    sprite->setrect(rect);
    sprite->settransparency(100);
    sprite->draw(0);
}
