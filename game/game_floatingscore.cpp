/*
 * Shows a number rising from its cell. layout() and draw() format the value the same way, so the
 * rectangle fits the printed text.
 */
#include "game/game_floatingscore.h"
#include <cstdio>
#include "engine/spr/spr_font.h"

namespace {

// The longest int, -2147483648, takes 12 characters with its terminator and fits.
void formatvalue(char (&text)[16], int value) { std::snprintf(text, sizeof text, "%d", value); }

} // namespace

int game_floatingscore::init(vga_manager* vga) {
    // Room for five digits; game_erasers::save() makes larger erasers when given a wider
    // rectangle.
    const int w = font ? font->gettextwidth("88888") : 1;
    const int h = font ? font->getlineheight() : 1;
    return erasers.create(2, w, h, vga, "game_floatingscore");
}

void game_floatingscore::layout() {
    if (!isalive()) return;
    game_floatingobject::layout();
    if (!font) return;
    char text[16];
    formatvalue(text, value);
    // Keeps the base class's left and top, so the text starts at the cell's corner and is not
    // centred.
    rect.right = rect.left + font->gettextwidth(text);
    rect.bottom = rect.top + font->getlineheight();
}

void game_floatingscore::draw(int) {
    if (!font) return;
    char text[16];
    formatvalue(text, value);
    font->settransparency(100);
    font->print(rect.left, rect.top, text);
}
