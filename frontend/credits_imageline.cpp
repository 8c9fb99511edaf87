/*
 * Centres a heading picture between the two edges; a line without a sprite draws nothing but still
 * takes up its spacing.
 */
#include "frontend/credits_imageline.h"

#include "engine/spr/spr_manager.h"

credits_imageline::~credits_imageline() {
    if (m_sprite) m_sprites.deletesprite(m_sprite);
}

void credits_imageline::draw(int left, int y, int right) {
    if (!m_sprite) return;
    // Between 100 and 500, a picture 200 wide starts at 200.
    const int x = left + (right - m_sprite->getwidth() - left) / 2;
    m_sprite->setrect(uti_rect(x, y, x + m_sprite->getwidth(), y + m_sprite->getheight()));
    m_sprite->setcurframe(0);
    m_sprite->draw(0);
}

int credits_imageline::getheight() const { return (m_sprite ? m_sprite->getheight() : 0) + spacing; }
