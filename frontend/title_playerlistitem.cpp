/*
 * Keeps a player file's record for a list row and draws the parts rows share, the portrait and the
 * lines of text. loadrecord() has to run before the record's portrait can be drawn;
 * placeportrait() picks the sprite and leaves the drawing to drawportrait(), which needs no row.
 */
#include "frontend/title_playerlistitem.h"

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/spr/spr_spriteframe.h"
#include "gui/gui_module.h"

void title_playerlistitem::loadrecord() {
    m_record = std::make_unique<game_playerfile>();
    m_record->clear();
    m_record->load(m_filename);
    if (gui_module* m = gui_module::get(); m && m->getsprites()) m_record->loadportrait(*m->getsprites());
    freecache();
}

int title_playerlistitem::portraitmode(const uti_rect& cell, int width, int height) {
    // A sprite exactly as large as the cell still fits: 100 by 110 in such a cell is centred, 101
    // by 110 stretched.
    const bool fits = cell.right - cell.left >= width && cell.bottom - cell.top >= height;
    return fits ? DRAWMODE_CENTER : DRAWMODE_STRETCH;
}

void title_playerlistitem::placeportrait(const uti_rect& cell, spr_sprite* sprite) {
    if (!sprite && m_record) sprite = m_record->getportrait();
    drawportrait(cell, sprite);
}

void title_playerlistitem::drawportrait(const uti_rect& cell, spr_sprite* sprite) {
    if (!sprite) return;
    sprite->setrect(uti_rect(cell.left + portraitinset, cell.top + portraitinset, cell.right - portraitinset,
                             cell.bottom - portraitinset));
    sprite->setdrawmode(portraitmode(cell, sprite->getwidth(), sprite->getheight()));
    // A portrait stretched or copied later is keyed on pure green.
    if (spr_spriteframe* first = sprite->getframe(0)) first->setcolourkey(portraitkey);
    sprite->setcurframe(0);
    sprite->draw(0);
}

void title_playerlistitem::printlines(spr_font& font, const uti_rect& cell, int y, const uti_string* lines, int count) {
    const int width = cell.right - cell.left;
    for (int i = 0; i < count; ++i, y += font.getlineheight() + 1) {
        // In a cell 200 pixels wide the first line is fitted to 199 and the others to 200.
        const bool bold = i == 0;
        // Bold draws each glyph a second time a pixel to the right.
        font.print(cell.left, y, font.fit(lines[i].c_str(), width - (bold ? 1 : 0)).c_str(), cell.right, bold);
    }
}
