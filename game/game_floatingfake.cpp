/*
 * Shows a still picture that rises with the base class's steps. layout() replaces the cell-sized
 * rectangle by one of the picture's own size, which suits draw(), as that paints from the upper
 * left without stretching.
 */
#include "game/game_floatingfake.h"
#include "engine/spr/spr_sprite.h"

int game_floatingfake::init(vga_manager* vga) {
    return erasers.create(2, sprite ? sprite->getwidth() : 1, sprite ? sprite->getheight() : 1, vga,
                          "game_floatingfake");
}

void game_floatingfake::layout() {
    if (!isalive()) return;
    game_floatingobject::layout();
    if (sprite) rect = game_centredon(rect, sprite->getwidth(), sprite->getheight());
}

void game_floatingfake::draw(int) {
    if (!sprite) return;
    sprite->setcurframe(0);
    sprite->setdrawmode(DRAWMODE_UPPERLEFT);
    sprite->setrect(rect);
    sprite->settransparency(100);
    sprite->draw(0);
}
