/*
 * Builds and draws the list of powerup kinds a player can buy or use. rebuild() asks offers()
 * about each kind, keeps the accepted ones in offer_ and adds one icon to the base list for each,
 * so an icon's index is also its index in offer_. Drawing, selection and dragging all go back from
 * that index to a kind through kindat(). The grid, rules, counts and images are borrowed pointers
 * set from outside, and a change in the counts or prices alters the offer only at the next
 * rebuild().
 */
#include "game/game_powerupiconlist.h"
#include <utility>
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_manager.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridsession.h"
#include "game/game_player.h"
#include "game/game_powerup.h"
#include "game/game_powerupfactory.h"
#include "game/game_rules.h"
#include "gui/gui_draganddropdata.h"

namespace {

// Two past the last kind with a powerup, so that the Speeder and the Slower can be offered too.
constexpr int lastofferedkind = 126;
constexpr int notforsale = -1;

bool adventurelike(int gametype) {
    return gametype == game_gametype_adventure || gametype == game_gametype_customworld;
}

// "$1500", or shorter when that is wider than the room ("$1K", "$999M", the amount cut to whole
// thousands or millions), so that the cell holds it; the name under the list gives it whole.
uti_string pricelabel(spr_font& font, int32_t price, int room) {
    uti_string label;
    label.format("$%d", price);
    // A price of 2500000 becomes "$2500K" and, if that is still too wide, "$2M". A price below the
    // unit stops the loop, so 999 is never shown as "$0K".
    for (auto [unit, suffix] : {std::pair{1000, 'K'}, std::pair{1000000, 'M'}}) {
        if (font.gettextwidth(label.c_str()) <= room || price < unit) break;
        label.format("$%d%c", price / unit, suffix);
    }
    return label;
}

void drawnatural(spr_sprite* s, int x, int y) {
    if (!s || s->getframecount() == 0) return;
    // The rectangle takes the sprite's own size, so the picture is not fitted to the cell.
    s->setrect(uti_rect(x, y, x + s->getwidth(), y + s->getheight()));
    s->setcurframe(0);
    s->setdrawmode(DRAWMODE_UPPERLEFT);
    s->draw(0);
}

} // namespace

game_powerupiconlist::game_powerupiconlist() = default;

game_powerupiconlist::~game_powerupiconlist() = default;

int game_powerupiconlist::kindat(int index) const {
    if (index < 0 || index >= static_cast<int>(offer_.size())) return -1;
    return game_ballkind_firstpowerup + offer_[static_cast<size_t>(index)];
}

int game_powerupiconlist::wm_paint(int x, int y) {
    gui_fancyiconlist::wm_paint(x, y);
    // Only count mode with a grid shows the text; an empty price list stays blank.
    if (!countmode_ || !grid_ || !offer_.empty()) return 0;
    spr_font* font = m_sprites ? m_sprites->getdefaultfont() : nullptr;
    if (!font) return 0;
    const uti_rect& r = getrect();
    // Centred: a text 60 wide in a list 200 wide starts 70 from the left edge.
    const int left = x + r.left + (getwidth() - font->gettextwidth(emptytext)) / 2;
    const int top = y + r.top + (getheight() - font->getlineheight()) / 2;
    font->print(left, top, emptytext);
    return 0;
}

spr_sprite* game_powerupiconlist::imageof(int kind) const { return images_ ? images_->getimage(kind) : nullptr; }

bool game_powerupiconlist::offers(int kind, int gametype) const {
    const int slot = kind - game_ballkind_firstpowerup;
    // Reads counts_ unchecked: rebuild() returns early in count mode without counts. The game type
    // plays no part here.
    if (countmode_) return counts_[slot] != 0;
    const bool forsale = !rules_ || rules_->baseprices[slot] != notforsale;
    if (!adventurelike(gametype)) return forsale;
    // The alignment can be asked only of an object, so one is made and dropped again.
    // Adventure-like games thus leave out malevolent kinds, and also the Speeder and Slower, for
    // which the factory gives null.
    const std::unique_ptr<game_powerup> made = game_powerupfactory(kind);
    return made && made->getalignment() != game_powerupalignment_malevolent && forsale;
}

int game_powerupiconlist::rebuild() {
    // Leaves before anything is cleared, so the former offer and its icons stay.
    if (countmode_ && !counts_) return 0;
    // A list without a grid has no session to ask and takes the game type from the engine.
    const int gametype = grid_ ? grid_->getsession().gametype() : game_getengine().gametype;
    offer_.clear();
    // The base list counts, selects and scrolls by its icons: it holds one for each offer.
    clearicons();
    for (int kind = game_ballkind_firstpowerup; kind <= lastofferedkind; ++kind) {
        if (!offers(kind, gametype)) continue;
        offer_.push_back(kind - game_ballkind_firstpowerup);
        addicon(imageof(kind));
        layout();
    }
    setdirty(gui_repaintframes);
    return static_cast<int>(offer_.size());
}

void game_powerupiconlist::setcellsize(int w, int h) {
    gui_fancyiconlist::setcellsize(w, h);
    layout();
}

int game_powerupiconlist::drawcell(int index, const uti_rect& cell) {
    if (!m_display) return 0;
    // Cleared before the index is checked, so that a cell past the end of the offer is left blank.
    m_display->filledbox(cell.left, cell.top, cell.right, cell.bottom, 0, 0);
    const int kind = kindat(index);
    if (kind < 0) return 0;
    if (index == getselection()) m_display->box(cell.left, cell.top, cell.right, cell.bottom, selectedcolour);
    drawnatural(imageof(kind), cell.left + iconoffset, cell.top + iconoffset);
    spr_font* font = m_sprites ? m_sprites->getdefaultfont() : nullptr;
    if (!font) return 0;
    const int slot = kind - game_ballkind_firstpowerup;
    uti_string label;
    if (countmode_)
        label.format("x%d", counts_ ? counts_[slot] : 0);
    else if (rules_)
        label = pricelabel(*font, rules_->baseprices[slot], cell.right - cell.left - labelinset);
    else
        label = "$ERR";
    // Set against the right and bottom edges, so labels of different lengths line up on their last
    // character.
    font->print(cell.right - labelinset - font->gettextwidth(label.c_str()), cell.bottom - font->getlineheight(),
                label.c_str());
    return 0;
}

int game_powerupiconlist::lbuttondown(int x, int y) {
    // The base list handles the click first, so the selection read below is the new one.
    gui_fancyiconlist::lbuttondown(x, y);
    if (getselectedkind() >= 0) settooltip("Select a powerup.");
    // A listener that is also the parent gets no call from here.
    if (listener_ && listener_ != getparent()) listener_->oncommand(this, GUI_CMD_SELCHANGED, 0);
    return 0;
}

game_player* game_powerupiconlist::getdragplayer() const {
    if (!grid_ || grid_->players.empty()) return nullptr;
    return grid_->players.front()->asowner();
}

int game_powerupiconlist::begindrag(gui_draganddropdata* data) {
    const int kind = getselectedkind();
    // A drag needs a grid, whose first player pays, and a selected icon; otherwise -1 is returned
    // and the data stays untouched.
    if (!data || !grid_ || kind < 0) return -1;
    data->picture.setsprite(imageof(kind));
    data->payload[kindword] = kind;
    return 0;
}
