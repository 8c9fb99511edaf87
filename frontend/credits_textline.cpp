/*
 * Prints one line of the roll; an empty text prints nothing but keeps the font's full height,
 * which makes a blank line.
 */
#include "frontend/credits_textline.h"

#include "engine/spr/spr_manager.h"

void credits_textline::draw(int left, int y, int right) {
    spr_font* font = m_sprites ? m_sprites->getdefaultfont() : nullptr;
    if (font && m_text.getlength() > 0) font->print(left, y, m_text.c_str(), right, 0, 1);
}

int credits_textline::getheight() const {
    const spr_font* font = m_sprites ? m_sprites->getdefaultfont() : nullptr;
    return (font ? font->getlineheight() : 0) + spacing;
}
