/*
 * Plays an animation once over a cell, with frame as its clock. draw() picks the picture for that
 * time and moves the clock on, while tick() only compares it with the animation's length, so an
 * explosion that is not drawn does not age.
 */
#include "game/game_explosion.h"
#include <algorithm>
#include "engine/spr/spr_sprite.h"
#include "game/game_grid.h"

int game_explosion::init(vga_manager* vga) {
    const int w = sprite ? sprite->getwidth() : 1;
    const int h = sprite ? sprite->getheight() : 1;
    return erasers.create(2, 3 * w, 3 * h, vga, "game_explosion");
}

void game_explosion::tick(int) {
    if (!sprite || sprite->getframecount() == 0 || frame > sprite->getanimlength(0, -1)) die();
}

void game_explosion::layout() {
    if (!isalive()) return;
    game_gfxobject::layout();
    if (!sprite || !grid) return;
    // A picture 30 pixels wide at scale 0.5 gives 2 * 30 * 0.5 = 30; fractions are cut off.
    const int w = static_cast<int>(2 * sprite->getwidth() * grid->imagescalex);
    const int h = static_cast<int>(2 * sprite->getheight() * grid->imagescaley);
    rect = game_centredon(rect, w, h);
}

void game_explosion::draw(int frametime) {
    if (!sprite) return;
    // Passes a copy, so that frame changes only by the addition at the end.
    int time = frame;
    sprite->setcurframe(sprite->getanimframe(time, 0, 0, -1, 0));
    sprite->setdrawmode(DRAWMODE_STRETCH);
    sprite->setrect(rect);
    sprite->draw(0);
    // At least 1, so the clock still moves when the frame time is 0.
    frame += std::max(frametime, 1);
}
