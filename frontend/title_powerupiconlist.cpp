/*
 * Fills an icon list with powerup kinds and draws their cells. rebuild() picks the kinds, by their
 * counts in count mode and through forsale() otherwise, and m_offer records them in the order the
 * icons are added, so that kindat() can turn an icon's index back into a kind. The rules and
 * counts are only pointed to, so a changed count alters a label at the next draw, but the set of
 * icons only at the next rebuild().
 */
#include "frontend/title_powerupiconlist.h"

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_manager.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_powerup.h"
#include "game/game_powerupfactory.h"
#include "game/game_rules.h"

// Prices are stored from firstkind on: kind 105 reads baseprices[5]. A kind outside the table
// gives -1 as well, which forsale() takes as not for sale when there are rules.
int title_powerupiconlist::priceof(int kind) const {
    if (!m_rules || kind < firstkind || kind - firstkind >= game_rules::pricekinds) return -1;
    return m_rules->baseprices[kind - firstkind];
}

bool title_powerupiconlist::forsale(int kind) const {
    const std::unique_ptr<game_powerup> p = game_powerupfactory(kind);
    if (!p || p->getalignment() == game_powerupalignment_malevolent) return false;
    return !m_rules || priceof(kind) != -1;
}

int title_powerupiconlist::rebuild() {
    // This leaves before the clearing, so an earlier offer and its icons stay as they were
    // although 0 is returned.
    if (m_countmode && !m_counts) return 0;
    m_offer.clear();
    clearicons();
    for (int kind = firstkind; kind <= lastkind; ++kind) {
        const bool offered = m_countmode ? m_counts[kind - firstkind] != 0 : forsale(kind);
        if (!offered) continue;
        m_offer.push_back(kind - firstkind);
        addicon(imageof(kind));
        layout();
    }
    scrolltoselection();
    setdirty(gui_repaintframes);
    return int(m_offer.size());
}

int title_powerupiconlist::kindat(int index) const {
    if (index < 0 || index >= int(m_offer.size())) return -1;
    return firstkind + m_offer[size_t(index)];
}

// Kinds 108 and 123 are shown with the picture of a ball kind; the others take their powerup
// image.
spr_sprite* title_powerupiconlist::imageof(int kind) const {
    if (!m_images) return nullptr;
    if (kind == 108) return m_images->getimage(game_ballkind_wildcard);
    if (kind == 123) return m_images->getimage(game_ballkind_black);
    return m_images->getpowerup(kind);
}

int title_powerupiconlist::drawcell(int index, const uti_rect& cell) {
    vga_manager* vga = getdisplay();
    if (!vga) return 0;
    vga->solidrect(cell.left, cell.top, cell.right, cell.bottom, 0);
    if (index == getselection() && index < int(m_offer.size()))
        vga->box(cell.left, cell.top, cell.right, cell.bottom, selectedcolour);
    const int kind = kindat(index);
    if (kind < 0) return 0;
    if (spr_sprite* icon = imageof(kind); icon && icon->getframecount() > 0) {
        icon->setcurframe(0);
        icon->setrect(uti_rect(cell.left + iconoffset, cell.top + iconoffset, cell.left + iconoffset + icon->getwidth(),
                               cell.top + iconoffset + icon->getheight()));
        icon->setdrawmode(1);
        icon->draw(0);
    }
    uti_string label;
    if (m_countmode)
        label.format("x%d", m_counts ? m_counts[kind - firstkind] : 0);
    else if (m_rules)
        label.format("$%d", priceof(kind));
    else
        label = "$ERR";
    if (spr_font* font = getfont()) {
        // The label is aligned to the right: with the cell's right edge at 100 and a text 20 wide,
        // it starts at 100 - 3 - 20 = 77.
        const int w = font->gettextwidth(label.c_str());
        font->print(cell.right - labelinset - w, cell.bottom - font->getlineheight(), label.c_str());
    }
    return 0;
}
