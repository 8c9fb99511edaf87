/*
 * Joins a grid's painter to a window, so that the window's painting and the game's frame work on
 * one rectangle. drawbody paints the body, gives its box to the grid, copies the background when
 * the old copy no longer fits and repaints the grid; postdraw runs one frame of the game, clipped
 * to the client area and kept off a modal window. captured_ and capturedrect_ record which box the
 * copy belongs to. The remaining hooks pass the grid's requests to other windows, and a drop to
 * the player who dragged it.
 */
#include "game/game_gridwindow.h"
#include <algorithm>
#include "engine/d3d/d3d_manager.h"
#include "engine/tim/tim_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_motion.h"
#include "game/game_nextpieceview.h"
#include "game/game_player.h"
#include "game/game_powerup.h"
#include "game/game_powerupdrag.h"
#include "game/game_powerupfactory.h"
#include "game/game_powerupshop.h"
#include "game/game_powerupwindow.h"
#include "game/game_statwindow.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_draganddropdata.h"
#include "gui/gui_manager.h"

namespace {

bool samerect(const uti_rect& a, const uti_rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

game_teamlist* listof(const game_grid& grid) { return grid.team ? grid.team->getlist() : nullptr; }

// The window's rectangle on the screen, its parents' client origins added.
uti_rect onscreen(const gui_window& w) {
    uti_rect r = w.getrect();
    // Each ancestor adds its own position and client offset: a left of 10 in a topmost parent at
    // 100 with an offset of 4 becomes 114.
    for (const gui_window* p = w.getparent(); p; p = p->getparent()) {
        const uti_point o = p->getclientoffset();
        const int dx = p->getrect().left + o.x, dy = p->getrect().top + o.y;
        r = uti_rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    }
    return r;
}

// The display's clip stack and the 3D viewport held to a rectangle while this lives.
class clipscope {
public:
    clipscope(vga_manager* vga, const uti_rect& r, int mode) : vga_(vga) {
        // Only a push that returned 0 is popped later, which keeps the stack balanced. A null
        // display makes the scope do nothing, so callers switch a clip off through this argument.
        if (vga_) pushed_ = vga_->getbackclipper().push(r, mode, 1) == 0;
    }
    ~clipscope() {
        if (pushed_) vga_->getbackclipper().pop(1);
    }
    clipscope(const clipscope&) = delete;
    clipscope& operator=(const clipscope&) = delete;

private:
    vga_manager* vga_;
    bool pushed_ = false;
};

d3d_manager* device() {
    d3d_manager* d3d = game_getengine().d3d;
    return d3d && d3d->isinitialised() ? d3d : nullptr;
}

// The modal window's rectangle on the screen with its frame, while one is up over the grid's
// window (the in-game menu, a message box, a player's control sets); false when none is. A
// network game goes on under it, as a game does before its start, and neither the grids' drawing
// nor their windows' repainting may cover it.
bool modalarea(const gui_window& grid, uti_rect& outer) {
    gui_manager* gui = gui_manager::get();
    const gui_window* modal = gui ? gui->getmodule().getmodal() : nullptr;
    if (!modal || !modal->getparent() || modal->ishidden()) return false;
    for (const gui_window* w = &grid; w; w = w->getparent())
        if (w == modal) return false; // the grid is inside it, not under it
    const uti_rect m = onscreen(*modal);
    // A window paints its right and bottom edges too.
    outer = uti_rect(m.left - modal->getmarginleft(), m.top - modal->getmargintop(),
                     m.right + 1 + modal->getmarginright(), m.bottom + 1 + modal->getmarginbottom());
    return true;
}

} // namespace

game_gridwindow::game_gridwindow(game_grid& grid, vga_manager* vga, spr_manager* spr)
    : game_gridpainter(grid, vga, spr), shown_(grid) {}

game_gridwindow::~game_gridwindow() { uti_log(4, "game_gridwindow::~game_gridwindow: destroying gridwindow."); }

int game_gridwindow::frametime() { return game_framelength(game_getengine().timer); }

int game_gridwindow::playerscount() const {
    const game_teamlist* list = listof(shown_);
    return list ? list->countplayers() : static_cast<int>(shown_.players.size());
}

uti_rect game_gridwindow::getclientrect() const {
    const uti_rect r = onscreen(*this);
    const gui_frameborders b = getframeborders();
    return uti_rect(r.left, r.top, r.right + b.right, r.bottom + b.bottom);
}

void game_gridwindow::captureerasebg() {
    capturebackground();
    captured_ = true;
    capturedrect_ = shown_.getrect();
    if (shown_.players.size() > 1 && shown_.team)
        title_.settext(shown_.team->getname());
    else if (shown_.players.size() == 1)
        title_.settext(shown_.players.front()->getname());
    // The font must be set before autosize measures the text, and layout then takes the measured
    // size for the title's rectangle.
    title_.setfont(getfont());
    title_.autosize();
    layout();
    if (playerscount() > 1 && title_.getparent() != this) addchild(&title_);
}

int game_gridwindow::columnat(int x) const {
    for (int c = 0; c < shown_.getcolumns(); ++c) {
        const uti_rect r = shown_.cellrect(c, 0, 0, 0);
        // The left edge is excluded and the right one included: with a cell from 100 to 132, x =
        // 132 belongs to it and x = 100 does not. An x beside the grid falls through to column 0.
        if (r.left < x && x <= r.right) return c;
    }
    return 0;
}

int game_gridwindow::layout() {
    // The body, which reaches one right and one bottom border past the rectangle, keeps to the
    // grid's size, centred where the window was placed.
    const gui_frameborders b = getframeborders();
    uti_rect r = getrect();
    const int pw = shown_.pixelwidth(), ph = shown_.pixelheight();
    // The body is only ever shrunk. With pw = 200, a right border of 4 and a rectangle from 100 to
    // 340, the excess is 44, so left becomes 122 and right 318; the body is then exactly 200 wide
    // and a second call changes nothing.
    if (pw > 0 && r.right - r.left + b.right > pw) {
        r.left += (r.right - r.left + b.right - pw) / 2;
        r.right = r.left + pw - b.right;
    }
    if (ph > 0 && r.bottom - r.top + b.bottom > ph) {
        r.top += (r.bottom - r.top + b.bottom - ph) / 2;
        r.bottom = r.top + ph - b.bottom;
    }
    setrect(r);
    title_.setrect(uti_rect(0, 0, title_.getwidth(), title_.getheight()));
    return 0;
}

int game_gridwindow::wm_paint(int x, int y) {
    uti_rect outer;
    vga_manager* vga = getdisplay() ? getdisplay() : game_getengine().vga;
    // The scope takes outer by reference and reads it in its constructor, after modalarea has
    // filled it, so the order in which the arguments are evaluated does not matter.
    clipscope besidemodal(modalarea(*this, outer) ? vga : nullptr, outer, vga_clipper::CLIP_EXCLUDE);
    return gui_fancywindow::wm_paint(x, y);
}

int game_gridwindow::drawbody(const uti_rect& box) {
    gui_fancywindow::drawbody(box);
    if (!samerect(shown_.getrect(), box)) game_gridpainter::setrect(box);
    // The order matters here: the body is painted first so that the copy holds a fresh background,
    // and the grid has its rectangle before the copy is taken from under it. The copy is renewed
    // on the first draw, when the box has moved or changed size, and when the display lost it.
    if (!captured_ || !samerect(capturedrect_, box) || backgroundlost()) captureerasebg();
    repaint();
    return 0;
}

int game_gridwindow::postdraw() {
    vga_manager* vga = getdisplay() ? getdisplay() : game_getengine().vga;
    const uti_rect client = getclientrect();
    {
        clipscope inside(vga, client, vga_clipper::CLIP_INTERSECT);
        d3d_manager* d3d = device();
        if (d3d) d3d->setviewport(client.left, client.top, client.right, client.bottom);
        // The grid draws nothing over the in-game menu, nor over a box or dialog up over the game.
        uti_rect outer;
        clipscope besidemodal(modalarea(*this, outer) ? vga : nullptr, outer, vga_clipper::CLIP_EXCLUDE);
        frame(frametime());
        // The title lies over the grid, which puts its background back under moving balls.
        if (title_.getparent() == this && !title_.ishidden()) {
            const uti_rect at = onscreen(*this);
            const uti_point o = getclientoffset();
            title_.wm_paint(at.left + o.x, at.top + o.y);
        }
    }
    // The block above has ended, so both clips are already popped; the viewport is not part of the
    // scope and has to be set back to the whole screen by hand.
    if (d3d_manager* d3d = device(); d3d && vga) {
        const uti_rect& s = vga->getscreenrect();
        d3d->setviewport(s.left, s.top, s.right, s.bottom);
    }
    return 0;
}

int game_gridwindow::ondrop(gui_draganddropdata* data) {
    if (!data) return 0;
    const auto* source = dynamic_cast<game_powerupdragsource*>(data->source);
    game_player* player = source ? source->getdragplayer() : nullptr;
    if (!player) return 0;
    if (player->remote) {
        // The refusal goes to the grid of the player whose powerup was dragged, not to the grid it
        // was dropped on.
        if (player->grid) player->grid->addmessageline(refusal);
        return 0;
    }
    // The column is taken at the middle of the dragged picture: a drop at 100 with a picture 32
    // wide looks up 116. A negative width counts as 0.
    const int x = data->dropx + std::max(data->picture.getwidth(), 0) / 2;
    std::unique_ptr<game_powerup> powerup =
        game_powerupchosen(data->payload[game_powerupdragsource::kindword], player->grid);
    if (!powerup) return 0;
    // The powerup is chosen with the player's own grid but aimed at this window's grid by its
    // guid. The object is deleted on return.
    player->usepowerup(*powerup, shown_.guid, 0, columnat(x), 0);
    return 0;
}

int game_gridwindow::loadstyle(fio_file* pack) { return gui_fancywindow::loadstyle(pack); }

void game_gridwindow::releaseskin() {
    // The window leaves its parent before its sprites are released, so it is not painted there
    // without them. Clearing captured_ makes the next drawbody copy the background again.
    if (gui_window* parent = getparent()) parent->removechild(this);
    getimages().releasesprites();
    getsecondimages().releasesprites();
    captured_ = false;
}

void game_gridwindow::markdirty() {
    game_gridpainter::markdirty();
    setdirty(gui_repaintframes);
}

void game_gridwindow::redrawdesktop() {
    game_gridpainter::redrawdesktop();
    gui_manager* gui = gui_manager::get();
    if (gui && gui->getdesktop()) gui->getdesktop()->setdirty(gui_repaintframes);
}

void game_gridwindow::showgamewindows(bool on) {
    game_teamlist* list = listof(shown_);
    gui_window* desktop = list ? list->getgamedesktop() : nullptr;
    std::vector<gui_window*> windows{dynamic_cast<gui_window*>(&shown_.getshop())};
    for (auto& p : shown_.players) windows.push_back(dynamic_cast<gui_window*>(p->getnextpieceview()));
    for (gui_window* w : windows) {
        // A shop or next-piece view that is not a window is null here and skipped. Windows already
        // on the desktop are left alone, so showing them twice adds nothing.
        if (!w) continue;
        if (!on) {
            if (gui_window* parent = w->getparent()) parent->removechild(w);
        } else if (desktop && w->getparent() != desktop) {
            desktop->addchild(w);
            w->setdirty(gui_repaintframes);
        }
    }
}

void game_gridwindow::resetstats() {
    game_teamlist* list = listof(shown_);
    if (auto* stats = dynamic_cast<game_statwindow*>(list ? list->getstatwindow() : nullptr)) stats->clear();
}

void game_gridwindow::setinventorymode(int mode) {
    if (auto* shop = dynamic_cast<game_powerupwindow*>(&shown_.getshop())) shop->setinventorymode(mode);
}
