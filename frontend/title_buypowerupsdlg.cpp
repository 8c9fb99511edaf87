/*
 * Trades powerups by editing two things in place: the count array handed to show and the funds of
 * the application's current adventure. init loads the window and the icon images, and show then
 * points both lists at the caller's counts and rules, which are kept as bare pointers and must
 * stay valid while the shop is up. Clicks arrive in oncommand, which moves the funds first and the
 * count only if that succeeded, then calls refresh to redraw from the new values. Counts and
 * prices are both indexed by the kind less game_ballkind_firstpowerup.
 */
#include "frontend/title_buypowerupsdlg.h"

#include <algorithm>

#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/game_advlimits.h"
#include "frontend/app_dialog.h"
#include "frontend/title_dialogs.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_player.h"
#include "game/game_powerupiconlist.h"
#include "game/game_powerupnames.h"
#include "game/game_rules.h"
#include "gui/gui_module.h"

namespace {

bool buypowerupsdlgis(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

// A missing label is passed over, so a window file that lacks one still gives a working shop.
void setlabel(gui_window* w, const uti_string& text) {
    if (!w) return;
    w->settext(text);
    w->setdirty(gui_repaintframes);
}

// The texts name the limits they stand for.
static_assert(game_mostpowerups == 999 && game_player::maxscore == 999999999);

} // namespace

// Constructor and destructor are defined here because the header only declares game_ball_images,
// and the unique_ptr holding it needs the complete type.
title_buypowerupsdlg::title_buypowerupsdlg() = default;

title_buypowerupsdlg::~title_buypowerupsdlg() = default;

std::unique_ptr<gui_window> title_buypowerupsdlg::makewindow(int type) {
    if (type == GUI_TYPE_FANCYICONLIST) return std::make_unique<game_powerupiconlist>();
    return nullptr;
}

// Null when the window file has no such list. The cast relies on makewindow, which has icon lists
// built as game_powerupiconlist; callers test the result.
game_powerupiconlist* title_buypowerupsdlg::getforsale() const {
    return dynamic_cast<game_powerupiconlist*>(getchild("IDC_POWERUPSFORSALE"));
}

game_powerupiconlist* title_buypowerupsdlg::getyours() const {
    return dynamic_cast<game_powerupiconlist*>(getchild("IDC_YOURPOWERUPS"));
}

int title_buypowerupsdlg::priceof(int kind) const {
    // The price table starts at the first powerup: that kind is slot 0, and a kind below it gives
    // a negative slot, which is answered with -1.
    const int slot = kind - game_ballkind_firstpowerup;
    if (!m_rules || slot < 0 || slot >= game_rules::pricekinds) return -1;
    return m_rules->baseprices[slot];
}

int title_buypowerupsdlg::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile, nullptr, &title_buypowerupsdlg::makewindow);
    if (rc != 0) uti_log(3, "\ntitle_buypowerupsdlg::init: %s does not load (%d).", windowfile, rc);
    center();
    game_powerupiconlist* forsale = getforsale();
    game_powerupiconlist* yours = getyours();
    if (forsale) forsale->setcountmode(0);
    if (yours) yours->setcountmode(1);
    fillmanagers();
    m_images = std::make_unique<game_ball_images>();
    m_images->init(getspritemanager());
    if (m_images->loadfromskin(skinfile) != 0) uti_log(3, "\ntitle_buypowerupsdlg::init: %s does not load.", skinfile);
    // The first powerup's sprite sets the cell size for both lists: 32 by 32 pixels gives cells of
    // 52 by 52, and without a sprite the cells are just the margin, 20 by 20.
    spr_sprite* first = m_images->getpowerup(game_ballkind_firstpowerup);
    const int w = (first ? first->getwidth() : 0) + cellmargin, h = (first ? first->getheight() : 0) + cellmargin;
    for (game_powerupiconlist* list : {forsale, yours}) {
        if (!list) continue;
        list->setimages(m_images.get());
        list->setcellsize(w, h);
    }
    // The player's list is not built here because it has no counts until show passes them; refresh
    // builds it then.
    if (forsale) forsale->rebuild();
    // A positive result is logged above but does not fail init; only a negative one is handed on.
    return rc < 0 ? rc : 0;
}

void title_buypowerupsdlg::show(int32_t* counts, const game_rules* rules) {
    m_counts = counts;
    m_rules = rules;
    if (game_powerupiconlist* yours = getyours()) {
        yours->setcounts(counts);
        yours->setrules(rules);
    }
    if (game_powerupiconlist* forsale = getforsale()) {
        forsale->setrules(rules);
        forsale->rebuild();
    }
    // Clears the message a refused Buy or Sell may have left from the previous visit.
    say("");
    refresh();
    // Copies the list's selection into m_selected, the kind that Buy acts on.
    if (title_opendialog(*this) == 0) selectforsale();
}

void title_buypowerupsdlg::refresh() {
    if (game_powerupiconlist* yours = getyours(); yours && yours->rebuild() > 0)
        // The last of the last kind sold: the selection moves onto the icon now last.
        yours->scrolltoselection();
    app_application* app = app_application::get();
    uti_string funds;
    funds.format("Funds: %d", app && app->getadventure() ? app->getadventure()->getfunds() : 0);
    setlabel(getchild("IDC_LBL_FUNDS"), funds);
    // The rebuild may have changed the selected icon, so the lines describing it are written
    // again.
    selectyours();
    setdirty(gui_repaintframes);
}

void title_buypowerupsdlg::say(const char* text) {
    gui_window* line = getchild("IDC_LBL_MESSAGE");
    // A repeated message is neither logged nor painted again.
    if (!line || line->gettext() == text) return;
    if (text[0] != 0) uti_log(3, "\ntitle_buypowerupsdlg: %s", text);
    setlabel(line, text);
    // The line's old text goes only with the dialog painted under it.
    setdirty(gui_repaintframes);
}

// The -1 of an unpriced kind is raised to 0 before halving, and the division drops the odd dollar:
// a price of 75 sells for 37.
int title_buypowerupsdlg::sellprice(int kind) const { return std::max(priceof(kind), 0) / 2; }

void title_buypowerupsdlg::selectyours() {
    game_powerupiconlist* yours = getyours();
    const int kind = yours ? yours->getselectedkind() : -1;
    uti_string line, description;
    if (kind >= 0) {
        line.format("Powerup: %s, Sells for: $%d", game_powerupname(kind), sellprice(kind));
        description = game_powerupdescription(kind);
    }
    setlabel(getchild("IDC_LBL_YOURPOWERUP"), line);
    setlabel(getchild("IDC_LBL_YOURPOWERUPDESC"), description);
    // A shorter line leaves the longer one's pixels unless the dialog paints under it.
    setdirty(gui_repaintframes);
}

void title_buypowerupsdlg::selectforsale() {
    game_powerupiconlist* forsale = getforsale();
    const int kind = forsale ? forsale->getselectedkind() : -1;
    // With nothing selected, m_selected and its labels keep the last kind chosen.
    if (kind < 0) return;
    m_selected = kind;
    uti_string line;
    line.format("Powerup: %s, Cost: $%d", game_powerupname(kind), priceof(kind));
    setlabel(getchild("IDC_LBL_POWERUP"), line);
    setlabel(getchild("IDC_LBL_POWERUPDESC"), game_powerupdescription(kind));
}

int title_buypowerupsdlg::oncommand(gui_window* sender, int code, int) {
    app_application* app = app_application::get();
    game_advsavegame* adventure = app ? app->getadventure() : nullptr;
    if (buypowerupsdlgis(sender, "IDC_POWERUPSFORSALE") && code == GUI_CMD_SELCHANGED) {
        say("");
        selectforsale();
    } else if (buypowerupsdlgis(sender, "IDC_YOURPOWERUPS") && code == GUI_CMD_SELCHANGED) {
        say("");
        selectyours();
    } else if (buypowerupsdlgis(sender, "IDC_BUY") && m_selected >= 0 && adventure && m_counts) {
        const int price = priceof(m_selected);
        int32_t& count = m_counts[m_selected - game_ballkind_firstpowerup];
        if (price < 0) return 0; // not offered
        // The holding limit is tested before the funds are touched, so a purchase refused here
        // costs nothing.
        if (count >= game_mostpowerups) {
            say(holdmost);
        } else if (!adventure->addfunds(-int64_t(price))) {
            say(notenough);
        } else {
            // This writes through the reference into the caller's array, so the adventure owns the
            // powerup at once. It must follow the successful addfunds, or a refused payment would
            // still give the powerup.
            ++count;
            say("");
            refresh();
        }
    } else if (buypowerupsdlgis(sender, "IDC_SELL") && adventure && m_counts) {
        game_powerupiconlist* yours = getyours();
        const int kind = yours ? yours->getselectedkind() : -1;
        // The first test keeps the index from going negative when no icon is selected, the second
        // keeps the count from falling below zero.
        if (kind >= 0 && m_counts[kind - game_ballkind_firstpowerup] >= 1) {
            // Past the bound the sale is refused, not paid short: the powerup keeps its worth,
            // to use in a level or to sell once some funds are spent.
            if (!adventure->addfunds(sellprice(kind))) {
                say(fundsfull);
            } else {
                --m_counts[kind - game_ballkind_firstpowerup];
                say("");
                refresh();
            }
        }
    } else if (buypowerupsdlgis(sender, "IDC_OK")) {
        title_slideout(*this);
    }
    return 0;
}
