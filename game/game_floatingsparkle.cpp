/*
 * Lets a twinkling picture drift upwards while swaying and fading. step() changes life and wobble,
 * layout() adds the wobble to the centred rectangle, and draw() derives the opacity from the life
 * left.
 */
#include "game/game_floatingsparkle.h"
#include <algorithm>
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_random.h"

int game_floatingsparkle::init(vga_manager* vga) {
    return erasers.create(2, sprite ? sprite->getwidth() : 1, sprite ? sprite->getheight() : 1, vga,
                          "game_floatingsparkle");
}

void game_floatingsparkle::layout() {
    if (!isalive()) return;
    game_floatingobject::layout();
    if (sprite) rect = game_centredon(rect, sprite->getwidth(), sprite->getheight());
    // wobble is the whole shift so far, so it is added to a freshly centred rectangle each time.
    rect.left += wobble;
    rect.right += wobble;
}

void game_floatingsparkle::step() {
    game_floatingobject::step();
    wobble += direction == 0 ? 1 : -1;
    // The turn takes effect from the next step, as this one has already moved.
    if (uti_random(10) == 5) direction = direction == 0 ? 1 : 0;
}

void game_floatingsparkle::draw(int) {
    if (!sprite || sprite->getframecount() == 0) return;
    sprite->setcurframe(uti_random(sprite->getframecount()));
    sprite->setdrawmode(DRAWMODE_UPPERLEFT);
    sprite->setrect(rect);
    // Life 50 gives 100 percent and life 20 gives 40; the clamp keeps other lives within 0 to 100.
    sprite->settransparency(std::clamp(2 * life, 0, 100));
    sprite->draw(0);
}
