/*
 * Draws one high-score row cell by cell and keeps the portrait sprite shown in it. The list asks
 * for drawn columns, which are translated to text numbers before printing, while the portrait cell
 * goes to the drawing shared with player rows.
 */
#include "frontend/title_highscorelistitem.h"

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "frontend/game_playerfile.h"
#include "frontend/title_playerlistitem.h"

namespace {

// Which column text each drawn column shows.
enum column : int { COLUMN_RANK = 0, COLUMN_PORTRAIT = 1, COLUMN_NAME = 2, COLUMN_DATE = 3, COLUMN_SCORE = 4 };
// The numbers differ from the drawn ones because the portrait takes a column but has no text: the
// date is drawn in column 3 and read from text 1.
enum text : int { TEXT_RANK = 0, TEXT_DATE = 1, TEXT_NAME = 2, TEXT_SCORE = 3 };

} // namespace

title_highscorelistitem::~title_highscorelistitem() { freeportrait(); }

void title_highscorelistitem::freeportrait() {
    if (m_portrait && m_sprites) m_sprites->deletesprite(m_portrait);
    m_portrait = nullptr;
}

void title_highscorelistitem::loadportrait(spr_manager& sprites, const uti_string& name) {
    freeportrait();
    // Set only after freeportrait, which must give the old sprite back to the manager that loaded
    // it; the destructor later relies on this pointer too.
    m_sprites = &sprites;
    if (name.getlength() > 0) m_portrait = sprites.loadsprite(name, 0, &fio_globalarchive());
    // A player without a portrait of its own is shown as everywhere else: with the default one.
    if (!m_portrait) m_portrait = sprites.loadsprite(game_playerfile::defaultportrait, 0, &fio_globalarchive());
    freecache();
}

void title_highscorelistitem::placeportrait(const uti_rect& cell, spr_sprite* sprite) {
    title_playerlistitem::drawportrait(cell, sprite);
}

int title_highscorelistitem::drawcell(spr_manager*, spr_font* font, int col, const uti_rect& cell) {
    if (col == COLUMN_PORTRAIT) {
        placeportrait(cell, m_portrait);
        return 0;
    }
    int which = -1;
    switch (col) {
    case COLUMN_RANK: which = TEXT_RANK; break;
    case COLUMN_NAME: which = TEXT_NAME; break;
    case COLUMN_DATE: which = TEXT_DATE; break;
    case COLUMN_SCORE: which = TEXT_SCORE; break;
    default: return -1;
    }
    if (!font) return -1;
    // Half of the height left over goes above the text: in a 55 high cell a line height of 14
    // gives (55 - 14 - 1) / 2 = 20.
    const int y = cell.top + (cell.bottom - cell.top - font->getlineheight() - 1) / 2;
    font->print(cell.left, y, getcolumntext(which).c_str(), cell.right, col == COLUMN_NAME ? 1 : 0, 1);
    return 0;
}
