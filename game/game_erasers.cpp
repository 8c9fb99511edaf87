/*
 * Wraps the eraser array with a bit mask, valid_, of the slots that hold a usable background.
 * save() sets or clears the bit of the slot it uses, and restore() and refresh() pass over slots
 * whose bit is clear. create() has to come first, since it also keeps the display and name for
 * making larger erasers later.
 */
#include "game/game_erasers.h"
#include <algorithm>

int game_erasers::create(int n, int width, int height, vga_manager* vga, const char* name) {
    vga_ = vga;
    name_ = name;
    valid_ = 0;
    // valid_ has 32 bits, one for each eraser.
    n = std::clamp(n, 0, 32);
    return array_.createarray(n, std::max(width, 1), std::max(height, 1), vga, name);
}

int game_erasers::save(vga_surface* from, const uti_rect& rect) {
    if (array_.getcount() == 0) return -1;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // All erasers are made in one size, so the first speaks for the rest.
    const spr_eraser* first = array_.get(0);
    if (first && (w > first->getwidth() || h > first->getheight())) {
        // A larger cell size (the grid was laid out anew): larger erasers, nothing held.
        create(array_.getcount(), std::max(w, first->getwidth()), std::max(h, first->getheight()), vga_, name_);
    }
    // Read before next() hands out the eraser, so that the bit belongs to the same slot.
    int index = array_.getnextindex();
    if (index < 0 || index >= array_.getcount()) index = 0;
    spr_eraser* e = array_.next();
    const uint32_t bit = 1u << index;
    if (e && from && e->save(from, rect, 0) == 0) {
        valid_ |= bit;
        return 0;
    }
    // A failed save must not leave the slot's earlier picture marked as usable.
    valid_ &= ~bit;
    return -1;
}

void game_erasers::restore() {
    for (int i = 0; i < array_.getcount(); ++i)
        if (valid_ & (1u << i)) array_.get(i)->restore();
}

void game_erasers::refresh() {
    for (int i = 0; i < array_.getcount(); ++i) {
        if (!(valid_ & (1u << i))) continue;
        spr_eraser* e = array_.get(i);
        if (e->save(e->getsource(), e->getrect(), 0) < 0) valid_ &= ~(1u << i);
    }
}

void game_erasers::forget() {
    valid_ = 0;
    array_.resetindex();
}
