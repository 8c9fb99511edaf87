/*
 * Shows the next piece turning over a window body that is drawn only now and then. drawbody paints
 * the body, notes its rectangle and has capture copy it from the back buffer. postdraw then uses
 * that copy to wipe the piece's old places before it turns, saves and draws the piece anew. If
 * there is no copy postdraw draws nothing, so each path that invalidates the copy also clears
 * source_.
 */
#include "game/game_nextpiecewindow.h"
#include <algorithm>
#include "engine/d3d/d3d_manager.h"
#include "engine/spr/spr_font.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_clipper.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_gridwindow.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"

namespace {

// The team list's count goes first, as it covers more than this grid; without a list the grid's
// own players count, and without a grid the result is 0.
int countplayers(const game_player* player) {
    const game_grid* grid = player ? player->grid : nullptr;
    const game_teamlist* list = grid && grid->team ? grid->team->getlist() : nullptr;
    if (list) return list->countplayers();
    return grid ? static_cast<int>(grid->players.size()) : 0;
}

vga_manager* displayof(const gui_window& w) { return w.getdisplay() ? w.getdisplay() : game_getengine().vga; }

} // namespace

game_nextpiecewindow::game_nextpiecewindow() = default;

game_nextpiecewindow::~game_nextpiecewindow() {
    uti_log(4, "game_gridwindow::~game_gridwindow: destroying next piece window.");
    if (background_) background_->release();
}

void game_nextpiecewindow::setplayer(game_player* player) {
    player_ = player;
    // The font must be set before layout, which measures the name with it.
    name_.setfont(getfont());
    layout();
    // The parent test keeps the label from being added a second time when another player is bound.
    if (countplayers(player) > 1 && name_.getparent() != this) addchild(&name_);
    setdirty(gui_repaintframes);
}

int game_nextpiecewindow::layout() {
    spr_font* font = name_.getfont();
    // A name longer than the window ends in "..." rather than at its edge.
    const uti_string name = player_ ? player_->getname() : uti_string("???");
    // Without a font or a width there is nothing to fit to, and the name is taken whole.
    name_.settext(font && getwidth() > 0 ? font->fit(name.c_str(), getwidth()) : name);
    name_.autosize();
    const int line = font ? font->getlineheight() : 0;
    const int w = name_.getwidth(), h = name_.getheight();
    // The label's size is read after autosize. In a window 200 high with a line of 16 its top
    // comes to 184.
    name_.setrect(uti_rect(0, getheight() - line, w, getheight() - line + h));
    return 0;
}

uti_rect game_nextpiecewindow::getpiecerect() const {
    uti_rect r = body_;
    if (name_.getparent() == this) {
        const spr_font* font = name_.getfont();
        // The body reaches below the window's rectangle by the frame's border; the name stands
        // at the rectangle's bottom.
        const int above = std::min(r.bottom - (font ? font->getlineheight() : 0), body_.top + name_.getrect().top);
        // With the body at 10..214, a line of 16 and the label's top at 184, the smaller of 198
        // and 194 ends the piece's rectangle at 194. The maximum keeps a very low body from giving
        // a negative height.
        r.bottom = std::max(r.top, above);
    }
    return r;
}

void game_nextpiecewindow::capture(const uti_rect& box) {
    vga_manager* vga = displayof(*this);
    // Cleared first, so that every early return below leaves no source and postdraw does not draw.
    source_ = spr_erasersource();
    if (!vga) return;
    const uti_rect& s = vga->getscreenrect();
    // Only the part of the body on the screen can be copied from the back buffer.
    const uti_rect r(std::max(box.left, s.left), std::max(box.top, s.top), std::min(box.right, s.right),
                     std::min(box.bottom, s.bottom));
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (!background_) background_ = std::make_unique<vga_surface>();
    background_->release();
    if (background_->create(vga->getdirectdraw(), w, h, 0, "game_nextpiecewindow: background") < 0) return;
    vga_surface* previous = vga->getactivesurface();
    // The active surface is where blt writes, so the background takes that place for the copy, and
    // the former one returns even if the copy fails.
    vga->setactivesurface(background_.get());
    const int rc = vga->blt(vga->getbackbuffer(), r, uti_rect(0, 0, w, h), 1);
    vga->setactivesurface(previous);
    if (rc < 0) return;
    // Set only once the copy has succeeded. The position is the clipped corner on the screen,
    // which ties places on the screen to places in the copy.
    source_.surface = background_.get();
    source_.x = r.left;
    source_.y = r.top;
}

int game_nextpiecewindow::drawbody(const uti_rect& box) {
    try {
        gui_fancywindow::drawbody(box);
        body_ = box;
        // The copy is taken after the body is painted and before postdraw adds the piece, so it
        // holds the bare body.
        capture(box);
        if (player_) player_->nextpiece.markredraw();
        return 0;
    } catch (...) {
        return -1;
    }
}

int game_nextpiecewindow::postdraw() {
    if (!player_) return -1;
    const game_grid* grid = player_->grid;
    // Leaves before anything is erased or turned, so the angle stands still during a pause.
    if (player_->state == game_playerstate_finished || (grid && grid->state == game_gridstate_paused)) return 0;
    vga_manager* vga = displayof(*this);
    if (!vga || !source_.surface) return 0;
    game_piece& piece = player_->nextpiece;
    const int ms = game_gridwindow::frametime();
    vga_surface* back = vga->getbackbuffer();
    vga_surface* previous = vga->getactivesurface();
    vga->setactivesurface(back);
    // Balls are drawn, and their places saved, only where the background was captured and
    // clear of the name below: what lies outside could not be put back.
    const uti_rect piecerect = getpiecerect();
    // The overlap of the captured area and the piece's rectangle: a copy from x 20 to 120 and a
    // rectangle from 10 to 100 leave 20 to 100.
    const uti_rect within(std::max(source_.x, piecerect.left), std::max(source_.y, piecerect.top),
                          std::min(source_.x + source_.surface->getwidth(), piecerect.right),
                          std::min(source_.y + source_.surface->getheight(), piecerect.bottom));
    piece.createerasers();
    piece.markredraw();
    // The old places are wiped before the piece is turned and laid out again, and before new
    // places are saved.
    piece.eraseall(&source_);
    // A frame of 14 ms is 14 x 360 = 5040 thousandths of a degree: 5 degrees now, and 40
    // thousandths carried on, which make up a further degree after 25 such frames.
    piece.turnangle(turnspersecond, true, ms);
    piece.fitturning(piecerect);
    piece.layout();
    // Each place is saved with the next eraser in turn, so that the picture this page of the
    // flip chain showed two frames ago is put back too; saving both at the newest place left
    // every other place of the turning piece behind.
    piece.saveall(back, SPR_ERASER_RECTONLY, &within);
    // The result is kept because only a push that worked may be popped.
    const bool clipped = vga->getbackclipper().push(within, vga_clipper::CLIP_INTERSECT, 1) == 0;
    d3d_manager* d3d = game_getengine().d3d;
    if (d3d && !d3d->isinitialised()) d3d = nullptr;
    // Drawing through Direct3D is held to the same rectangle by the viewport, which goes back to
    // the whole screen afterwards for whatever is drawn next.
    if (d3d) d3d->setviewport(within.left, within.top, within.right, within.bottom);
    piece.drawall(ms);
    if (d3d) {
        const uti_rect& s = vga->getscreenrect();
        d3d->setviewport(s.left, s.top, s.right, s.bottom);
    }
    if (clipped) vga->getbackclipper().pop(1);
    vga->setactivesurface(previous);
    return 0;
}

void game_nextpiecewindow::releaseskin() {
    getimages().releasesprites();
    getsecondimages().releasesprites();
    // The source points at the background surface, so it is cleared before that is released; the
    // piece appears again after the next drawbody.
    source_ = spr_erasersource();
    if (background_) background_->release();
}
