/*
 * Paints the chat band of a network game and turns Escape and Enter into the pause, the menu and
 * the chat window. New chat lines go into a short list that drawchatlines() renders into the back
 * buffer, both when a line arrives and when the desktop is painted. The team list supplies the
 * game type, the local grid and the windows; without it the desktop keeps chat lines but plays no
 * sound and opens nothing.
 */
#include "game/game_desktop.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_soundslot.h"
#include "game/game_teamlist.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"

game_desktop::game_desktop(game_teamlist* list) : list_(list) {}

game_desktop::~game_desktop() = default;

bool game_desktop::networkgame() const { return list_ && list_->gametype() == game_gametype_network; }

void game_desktop::show(gui_window* w) {
    if (gui_manager* gui = gui_manager::get(); w && gui) gui->opendialog(*w, false, this);
}

// Without a font the lines count as 0 high and only the 3 pixels remain.
int game_desktop::chatbandheight() const {
    const spr_font* font = getfont();
    return maxchatlines * (font ? font->getlineheight() : 0) + 3;
}

void game_desktop::addchatline(const uti_string& text) {
    chat_.push_back(text);
    while (chat_.size() > size_t(maxchatlines)) chat_.erase(chat_.begin());
    if (!list_) return;
    // The band is drawn at once: the desktop is painted only when everything on it is.
    if (networkgame()) drawchatlines();
    if (game_grid* local = list_->getlocalgrid()) list_->playsound(*local, game_soundslot_chatline);
}

void game_desktop::drawchatlines() {
    vga_manager* vga = getdisplay() ? getdisplay() : game_getengine().vga;
    if (!vga) return;
    spr_font* font = getfont();
    const uti_rect band(0, 0, vga->getscreenrect().right, chatbandheight());
    vga_clipper& clip = vga->getbackclipper();
    // Keeps the tint and the text inside the band; a push that failed must not be popped below, or
    // the clip stack would lose somebody else's entry.
    const bool pushed = clip.push(band, vga_clipper::CLIP_INTERSECT, 1) == 0;
    gui_module* module = gui_module::get();
    if (spr_sprite* tint = module ? module->gettint() : nullptr; tint && tint->getframecount() > 0) {
        tint->setrect(uti_rect(0, 0, tint->getwidth(), tint->getheight()));
        tint->setcurframe(0);
        tint->setdrawmode(DRAWMODE_UPPERLEFT);
        tint->draw(0);
    }
    if (font) {
        // A line too long for the band ends in an ellipsis at the right margin.
        const int width = band.right - 2 * chatmargin;
        // Line i sits i line heights down, so the oldest kept line is at the top.
        for (size_t i = 0; i < chat_.size(); ++i)
            font->print(chatmargin, int(i) * font->getlineheight(), font->fit(chat_[i].c_str(), width).c_str());
    }
    if (pushed) clip.pop(1);
    gui_window* chat = list_ ? list_->getchatwindow() : nullptr;
    // With the chat window open on the desktop the band stays in the back buffer, as a direct copy
    // to the front could cover that window.
    if (chat && chat->getparent() == this) return;
    // The active surface is put back after the copy, so that later drawing goes where it went
    // before.
    vga_surface* previous = vga->getactivesurface();
    vga->setactivesurface(vga->getfrontbuffer());
    vga->blt(vga->getbackbuffer(), band, band, 1);
    vga->setactivesurface(previous);
}

int game_desktop::wm_paint(int x, int y) {
    gui_fancywindow::wm_paint(x, y);
    if (!networkgame()) return 0;
    // networkgame() has already ruled out a null list_.
    const game_grid* local = list_->getlocalgrid();
    if (local && local->state != game_gridstate_netsetup && local->state != game_gridstate_waiting) drawchatlines();
    return 0;
}

bool game_desktop::oncancel() {
    // The base class goes first; what it handles must not also toggle the pause.
    if (gui_fancywindow::oncancel()) return true;
    if (!list_ || list_->hasgameended()) return true;
    gui_window* menu = list_->getmenuwindow();
    // An open menu keeps the game paused, so this Escape changes nothing here.
    if (menu && menu->getparent() == this) return true;
    const game_grid* local = list_->getlocalgrid();
    // Paused with no menu on the desktop: Escape resumes the game instead of opening the menu.
    if (local && local->state == game_gridstate_paused) {
        list_->pause(false);
        if (menu) removechild(menu);
        setdirty(gui_repaintframes);
        return true;
    }
    list_->pause(true);
    if (openmenu_)
        openmenu_();
    else
        show(menu);
    return true;
}

bool game_desktop::onok() {
    // Outside a network game the key counts as handled without the base class being asked.
    if (!networkgame() || gui_fancywindow::onok()) return true;
    gui_window* chat = list_->getchatwindow();
    gui_manager* gui = gui_manager::get();
    // A chat window that is already the modal one is not opened a second time.
    if (chat && gui && gui->getmodule().getmodal() == chat) return true;
    if (openchat_)
        openchat_();
    else
        show(chat);
    return true;
}
