/*
 * Times a message line and draws it over saved backgrounds: draw arms the trailing erases, and
 * erase uses them up once life has run out.
 */
#include "game/game_messageline.h"
#include <algorithm>
#include "engine/spr/spr_font.h"

namespace {

// Frames the last backgrounds are put back after the line was last drawn.
constexpr int trailingerases = 2;

} // namespace

bool game_messageline::update(int frametime) {
    if (life > 0) {
        life -= std::max(frametime, 1);
        return true;
    }
    // The frame that uses up the life still returns true; the next three calls do too, and the
    // fourth returns false.
    return ++fadecount < fadeframes;
}

void game_messageline::setup(spr_font* linefont, int linewidth, vga_manager* vga) {
    font = linefont;
    width = std::max(linewidth, 1);
    erasers.create(erasercount, width, font ? std::max(font->getlineheight(), 1) : 1, vga, "game_messageline");
}

uti_rect game_messageline::textrect() const {
    // Capped at the width the erasers were made for, so a longer text never asks them to save
    // more.
    const int w = font ? std::min(font->gettextwidth(text.c_str()), width) : 0;
    const int h = font ? font->getlineheight() : 0;
    return uti_rect(x, y, x + w, y + h);
}

void game_messageline::erase() {
    if (erasesleft_ <= 0) return;
    erasers.restore();
    // While the line lives the count stays at 2; afterwards two erases restore, and the second
    // also forgets.
    if (!isalive() && --erasesleft_ == 0) erasers.forget();
}

void game_messageline::forget() {
    erasers.forget();
    erasesleft_ = 0;
}

void game_messageline::save(vga_surface* from) {
    if (isalive() && font) erasers.save(from, textrect());
}

void game_messageline::refresh() {
    if (isalive()) erasers.refresh();
}

void game_messageline::draw() {
    if (!isalive() || !font) return;
    font->print(x, y, text.c_str());
    erasesleft_ = trailingerases;
}

uint32_t game_messageline::newid() {
    static uint32_t last = 0;
    if (++last == 0) ++last; // 0 stands for no line
    return last;
}
