/*
 * Paints one grid and registers itself as that grid's view, so the model's step can reach drawing
 * and effects through it. frame() repaints if a repaint is still owed and then steps the grid. A
 * drawing pass lays everything out, then works upwards from balls to falling pieces, effects and
 * message lines, saving what lies under the effects and lines just before they are drawn; erase()
 * starts again from the top. Backgrounds come either from a separate background surface or from
 * pixels saved off the target, and every save and erase has to agree on which.
 */
#include "game/game_gridpainter.h"
#include <algorithm>
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"
#include "game/game_ball_images.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_piece.h"
#include "game/game_powerupshop.h"

namespace {

// Values of a player's state that matter to drawing: erase() takes away the piece in both states,
// while draw() paints it only when falling, so a landed piece is removed and not put back as a
// piece.
constexpr int playerfalling = 1;
constexpr int playerlanded = 2;

// Draws on a surface and puts the display's active surface back afterwards.
class drawingon {
public:
    // A null display or target leaves the active surface as it is, so callers need no check of
    // their own.
    drawingon(vga_manager* vga, vga_surface* target) : vga_(vga), previous_(vga ? vga->getactivesurface() : nullptr) {
        if (vga_ && target) vga_->setactivesurface(target);
    }
    ~drawingon() {
        if (vga_ && previous_) vga_->setactivesurface(previous_);
    }
    // A copy would put the old surface back a second time, possibly in the middle of someone
    // else's drawing.
    drawingon(const drawingon&) = delete;
    drawingon& operator=(const drawingon&) = delete;

private:
    vga_manager* vga_;
    vga_surface* previous_;
};

// Drawing on the back buffer stays inside a rectangle while this lives, as inside a window.
class clippedto {
public:
    // The clipper belongs to the back buffer, so drawing on another target is not clipped at all.
    clippedto(vga_manager* vga, vga_surface* target, const uti_rect& r) {
        if (!vga || target != vga->getbackbuffer()) return;
        clipper_ = &vga->getbackclipper();
        clipper_->push(r, vga_clipper::CLIP_INTERSECT, 1);
    }
    ~clippedto() {
        if (clipper_) clipper_->pop(1);
    }
    clippedto(const clippedto&) = delete;
    clippedto& operator=(const clippedto&) = delete;

private:
    // Stays null when nothing was pushed, which keeps the destructor from popping a rectangle that
    // belongs to an outer scope.
    vga_clipper* clipper_ = nullptr;
};

// Right and bottom edges are exclusive: rectangles that merely touch, one ending at x 32 and the
// next starting there, do not intersect.
bool intersects(const uti_rect& a, const uti_rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// The grid is held by reference and used again in the destructor, so it must outlive the painter.
game_gridpainter::game_gridpainter(game_grid& grid, vga_manager* vga, spr_manager* spr)
    : grid_(grid), vga_(vga), spr_(spr), gfx_(&grid, vga, spr) {
    grid_.setview(this);
}

game_gridpainter::~game_gridpainter() {
    // Another painter may have become the view in the meantime; only our own registration is
    // withdrawn.
    if (&grid_.getview() == this) grid_.setview(nullptr);
    if (captured_) captured_->release();
}

// The ball and effect pictures are handed on to the grid and the effects here, while the font and
// the intro and game-over pictures are read from the stored skin at each use. A changed skin
// therefore has to come through this method.
void game_gridpainter::setskin(const game_gridskin& skin) {
    skin_ = skin;
    grid_.images = skin.images;
    gfx_.explosionimages = skin.explosions;
    gfx_.fakeimage = skin.fake;
    gfx_.sparkleimage = skin.sparkle;
    grid_.setrect(grid_.getrect()); // the image scales follow the pictures
}

void game_gridpainter::setrect(const uti_rect& r) {
    grid_.setrect(r);
    // The window follows the grid's rectangle until setwindowrect() gives it one of its own; from
    // then on moving the grid leaves it alone.
    if (!ownwindowrect_) windowrect_ = r;
    markdirty();
}

void game_gridpainter::setwindowrect(const uti_rect& r) {
    windowrect_ = r;
    ownwindowrect_ = true;
}

vga_surface* game_gridpainter::gettarget() const {
    if (target_) return target_;
    return vga_ ? vga_->getbackbuffer() : nullptr;
}

// Returns 0 once the copy has become the background, and -1 without a target, when no part of the
// grid is on the screen, or when creating or filling the surface fails.
int game_gridpainter::capturebackground() {
    vga_surface* from = gettarget();
    if (!from) return -1;
    // Only what is on the screen can be copied.
    const uti_rect& g = grid_.getrect();
    const uti_rect& screen = vga_->getscreenrect();
    // A grid from x -10 to 310 on a screen starting at 0 gives a copy 310 wide whose left edge is
    // 0. That clipped corner, not the grid's, is passed on as the background's position, so the
    // copy lines up with the screen.
    const uti_rect r(std::max(g.left, screen.left), std::max(g.top, screen.top), std::min(g.right, screen.right),
                     std::min(g.bottom, screen.bottom));
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return -1;
    if (!captured_) captured_ = std::make_unique<vga_surface>();
    captured_->release();
    if (captured_->create(vga_->getdirectdraw(), w, h, 0, "game_gridpainter: background") < 0) return -1;
    {
        drawingon on(vga_, captured_.get());
        if (vga_->blt(from, r, uti_rect(0, 0, w, h), 1) < 0) return -1;
    }
    setbackground(captured_.get(), r.left, r.top);
    return 0;
}

// The surface is kept by pointer and not owned, so the caller must keep it alive while it is set.
// x and y are where its upper left pixel lies on the target; a null surface goes back to saving
// pixels from the target.
void game_gridpainter::setbackground(vga_surface* surface, int x, int y) {
    background_.surface = surface;
    background_.x = x;
    background_.y = y;
    backgroundrect_ = surface ? uti_rect(x, y, x + surface->getwidth(), y + surface->getheight()) : uti_rect();
}

bool game_gridpainter::backgroundlost() const { return background_.surface && background_.surface->islost(); }

// Goes together with source(): with a background surface the erasers are asked for rectangles only
// and erase() supplies the surface to restore from. Changing one without the other would leave
// erasers with nothing to put back.
int game_gridpainter::saveflags() const { return background_.surface ? SPR_ERASER_RECTONLY : 0; }

const spr_erasersource* game_gridpainter::source() const { return background_.surface ? &background_ : nullptr; }

spr_font* game_gridpainter::textfont() const {
    if (skin_.font) return skin_.font;
    return spr_ ? spr_->getdefaultfont() : nullptr;
}

// ---- repainting ----

void game_gridpainter::repaint() {
    if (!candraw()) return;
    vga_surface* bg = background_.surface;
    // The background has to be on the target before savebackgrounds() reads from it. Without a
    // background surface, whatever is already there is taken as the background.
    if (bg) {
        drawingon on(vga_, gettarget());
        const uti_rect src(0, 0, bg->getwidth(), bg->getheight());
        const uti_rect dst(background_.x, background_.y, background_.x + src.right, background_.y + src.bottom);
        vga_->blt(bg, src, dst, 1);
    }
    savebackgrounds();
}

void game_gridpainter::savebackgrounds() {
    if (!candraw()) return;
    // Only where the frames draw: a piece coming in from above the grid would otherwise be
    // drawn over the window's frame, where no eraser of the grid's reaches to take it away.
    clippedto inside(vga_, gettarget(), windowrect_);
    drawingon on(vga_, gettarget());
    vga_surface* from = gettarget();
    // Layout comes before the save, since the positions decide which part of the background is
    // kept.
    grid_.layout();
    grid_.savebackgrounds(from, saveflags(), backgroundarea());
    const bool finished = grid_.state == game_gridstate_finished;
    for (auto& p : grid_.players) {
        if (finished) break;
        game_piece& piece = p->getcurrentpiece();
        piece.layoutongrid(grid_);
        piece.savebackgrounds(from, saveflags(), backgroundarea());
    }
    gfx_.layoutall();
    gfx_.saveallfull(from);
    // What the lines saved lies under the fresh paint; they save again when next drawn.
    for (auto& line : grid_.messagelines) line->forget();
    // Drawn only after every save above, so that no pixel of a piece ends up in a saved background
    // and comes back when something is erased.
    if (grid_.state != game_gridstate_playing) return;
    for (auto& p : grid_.players) p->getcurrentpiece().drawall(frametime_);
}

void game_gridpainter::frame(int frametime) {
    // The clip is held through the step as well, so what the grid draws through its view during
    // the step also stays inside the window.
    clippedto inside(vga_, gettarget(), windowrect_);
    if (repaintframes_ > 0) {
        --repaintframes_;
        repaint();
    }
    grid_.step(frametime);
}

// ---- play ----

void game_gridpainter::erase() {
    if (!candraw()) return;
    drawingon on(vga_, gettarget());
    // Reverse of the drawing order: lines and effects saved what lay beneath them after balls and
    // pieces were drawn, so they must be lifted off first.
    for (auto& line : grid_.messagelines) line->erase();
    gfx_.eraseall();
    markunderpieces();
    grid_.eraseall(source());
    for (auto& p : grid_.players)
        if (p->state == playerfalling || p->state == playerlanded) p->getcurrentpiece().eraseongrid(grid_, source());
}

// A piece is put back from the background wherever it was, which takes away the part of a ball
// it overlapped (one it is about to land on): those balls are drawn again.
void game_gridpainter::markunderpieces() {
    for (auto& p : grid_.players) {
        if (p->state != playerfalling && p->state != playerlanded) continue;
        game_piece& piece = p->getcurrentpiece();
        for (int r = 0; r < piece.getrows(); ++r) {
            for (int c = 0; c < piece.getcolumns(); ++c) {
                const game_ball* b = piece.getcell(c, r);
                // Cells with no redraw due or without erasers are skipped, as are erasers that
                // have no source.
                if (b->redrawcount <= 0 || !b->erasers) continue;
                for (int i = 0; i < b->erasers->getcount(); ++i) {
                    const spr_eraser* e = b->erasers->get(i);
                    if (e->getsource()) markunder(e->getrect());
                }
            }
        }
    }
}

void game_gridpainter::markunder(const uti_rect& r) {
    // At least 1, so a grid whose cells have no size yet does not divide by zero.
    const int cw = std::max(grid_.cellwidth, 1);
    const int ch = std::max(grid_.cellheight, 1);
    const uti_rect& g = grid_.getrect();
    // Balls falling with an offset may lie one slot away from where their rectangle is.
    const int c0 = std::max((r.left - g.left) / cw - 1, 0);
    // With cells 32 wide and the grid at x 100, a rectangle from 170 to 202 gives columns 2 to 3,
    // widened to 1 to 4. The range only narrows the search; the test against each ball's own
    // rectangle decides.
    const int c1 = std::min((r.right - g.left) / cw + 1, grid_.getcolumns() - 1);
    const int r0 = std::max((r.top - g.top) / ch - 1, 0);
    const int r1 = std::min((r.bottom - g.top) / ch + 1, grid_.getrows() - 1);
    for (int row = r0; row <= r1; ++row) {
        for (int c = c0; c <= c1; ++c) {
            game_ball* b = grid_.getcell(c, row);
            if (b && !b->isempty() && intersects(b->screenrect, r)) b->markredraw();
        }
    }
}

void game_gridpainter::draw() {
    if (!candraw()) return;
    drawingon on(vga_, gettarget());
    vga_surface* from = gettarget();
    const int ms = frametime_;
    // Pieces, grid and effects all get their positions before the first save, which relies on
    // them.
    for (auto& p : grid_.players) p->getcurrentpiece().layoutongrid(grid_);
    grid_.layout();
    gfx_.layoutall();
    grid_.saveall(from, saveflags(), backgroundarea());
    for (auto& p : grid_.players) {
        if (p->state != playerfalling) continue;
        // A falling piece moves every frame; a piece made without erasers gets them now.
        game_piece& piece = p->getcurrentpiece();
        piece.createerasers();
        piece.markredraw();
        piece.saveall(from, saveflags(), backgroundarea());
    }
    grid_.drawall(ms);
    for (auto& p : grid_.players)
        if (p->state == playerfalling) p->getcurrentpiece().drawall(ms);
    // Effects save after the balls and pieces are drawn, so erasing an effect brings those back
    // and not the bare background. The message lines below do the same on top of the effects.
    gfx_.saveall(from);
    gfx_.refreshall();
    gfx_.drawall(ms);
    layoutlines();
    for (auto& line : grid_.messagelines) line->save(from);
    for (auto& line : grid_.messagelines) line->refresh();
    for (auto& line : grid_.messagelines) line->draw();
}

// From the bottom of the window upwards, one slot a living line; the attract line in the middle.
void game_gridpainter::layoutlines() {
    // Lines use the default font even when the skin brings its own.
    spr_font* font = spr_ ? spr_->getdefaultfont() : nullptr;
    if (!font) return;
    const uti_rect& w = windowrect_;
    const int lineheight = font->getlineheight();
    int slot = 0;
    for (auto& line : grid_.messagelines) {
        if (!line->issetup()) line->setup(font, w.right - w.left, vga_);
        // A dead line takes no slot, so the lines above it move down.
        if (!line->isalive()) continue;
        if (line.get() == grid_.attractline) {
            line->x = w.left + (w.right - w.left - line->font->gettextwidth(line->text.c_str())) / 2 + 3;
            line->y = w.top + (w.bottom - w.top - lineheight) / 2 + 3;
            continue;
        }
        // With a line height of 16 and the window's bottom at 480, the first line lies at 459 and
        // the second at 441. The attract line never gets here and so uses up no slot.
        ++slot;
        line->x = w.left + 3;
        line->y = w.bottom - 3 - slot * (lineheight + 2);
    }
}

// ---- effects ----

void game_gridpainter::addexplosion(int column, int row, int xoffset, int yoffset) {
    gfx_.addexplosion(column, row, xoffset, yoffset);
}

void game_gridpainter::addshrapnel(int column, int row, int xoffset, int yoffset, int kind) {
    gfx_.addshrapnel(column, row, xoffset, yoffset, kind);
}

void game_gridpainter::addfloatingscore(int column, int row, int xoffset, int yoffset, int value) {
    gfx_.addscore(column, row, xoffset, yoffset, value);
}

void game_gridpainter::addfake(int column, int row, int xoffset, int yoffset) {
    gfx_.addfake(column, row, xoffset, yoffset);
}

void game_gridpainter::addsparkle(int column, int row, int xoffset, int yoffset) {
    gfx_.addsparkle(column, row, xoffset, yoffset);
}

void game_gridpainter::precreatefx() { gfx_.precreate(skin_.images); }

void game_gridpainter::initerasers() { grid_.createerasers(); }

void game_gridpainter::refreshpowerupwindow() { grid_.getshop().inventorychanged(); }

// The grid ends an explosion after this many milliseconds; without pictures there is nothing to
// wait for.
int game_gridpainter::explosionlength(int kind) { return skin_.images ? skin_.images->explosionlength(kind) : 0; }

// ---- the start, the end and the waiting ----

uti_rect game_gridpainter::drawcentred(spr_sprite* sprite, int yoffset, int opacity) {
    // An empty rectangle tells the caller that nothing was drawn; drawintro() places its text by
    // it.
    if (!candraw() || !sprite || sprite->getframecount() == 0) return uti_rect();
    const uti_rect& g = grid_.getrect();
    const int gw = g.right - g.left;
    const int gh = g.bottom - g.top;
    int w = sprite->getwidth();
    int h = sprite->getheight();
    int mode = DRAWMODE_UPPERLEFT;
    if (w > gw || h > gh) {
        // Fitted into the grid keeping its proportions.
        const double scale = std::min(static_cast<double>(gw) / w, static_cast<double>(gh) / h);
        w = std::max(static_cast<int>(w * scale), 1);
        h = std::max(static_cast<int>(h * scale), 1);
        mode = DRAWMODE_STRETCH;
    }
    const int left = g.left + (gw - w) / 2;
    const int top = g.top + (gh - h) / 2 + yoffset;
    const uti_rect r(left, top, left + w, top + h);
    sprite->setcurframe(0);
    sprite->setdrawmode(mode);
    sprite->setrect(r);
    // Callers may pass more than 100: drawgameover() hands over t / 10, which goes on growing
    // after the first second.
    sprite->settransparency(std::clamp(opacity, 0, 100));
    sprite->draw(0);
    return r;
}

void game_gridpainter::printcentred(spr_font* font, const char* text, int y) {
    const uti_rect& g = grid_.getrect();
    const int x = g.left + (g.right - g.left - font->gettextwidth(text)) / 2;
    font->print(x, y, text);
}

void game_gridpainter::drawintro(int t) {
    if (!candraw()) return;
    drawingon on(vga_, gettarget());
    grid_.layout();
    grid_.drawall(frametime_);
    // For the first two seconds only the grid is shown.
    if (t < 2000) return;
    // Counts hundredths of a second, 200 for each picture, with the opacity rising for one second
    // and falling for the next. At t 2500 v is 50 and the ready picture has opacity 50; at t 4500
    // v is 250, w is 50 and the begin picture has the same.
    const int v = ((t - 2000) % 4000) / 10;
    const int w = v % 200;
    const int opacity = std::min(w < 100 ? w : 200 - w, 99);
    const uti_rect drawn = drawcentred(v < 200 ? skin_.ready : skin_.begin, 0, opacity);
    spr_font* font = textfont();
    // The text goes half a second before the begin picture has faded out.
    if (t >= 5500 || !font) return;
    const bool image = drawn.right > drawn.left;
    int y = image ? drawn.bottom + 3 : 20;
    // Rules without a name show none, not a pair of quotes.
    if (grid_.levelname.getlength() > 0) {
        uti_string text;
        text.format("\"%s\"", grid_.levelname.c_str());
        printcentred(font, text.c_str(), y);
        y += font->getlineheight() + 2;
    }
    // A level is won only on its exits, which nothing else on the screen explains.
    if (hasexit()) printcentred(font, exithint, y);
}

bool game_gridpainter::hasexit() const {
    for (int c = 0; c < grid_.getcolumns(); ++c)
        for (int r = 0; r < grid_.getrows(); ++r)
            if (const game_ball* b = grid_.getcell(c, r); b && b->kind == game_ballkind_exit) return true;
    return false;
}

void game_gridpainter::drawgameover(int t) {
    if (!candraw()) return;
    drawingon on(vga_, gettarget());
    gfx_.layoutall();
    grid_.layout();
    grid_.drawall(frametime_);
    const uti_rect& g = grid_.getrect();
    // The picture starts one grid height below the centre and rises to it in three seconds: in a
    // grid 480 high the shift is 240 at t 1500. It is fully opaque after one second, well before
    // it arrives.
    const int shift = t <= 3000 ? (3000 - t) * (g.bottom - g.top) / 3000 : 0;
    drawcentred(grid_.exitflag ? skin_.levelcomplete : skin_.gameover, shift, t / 10);
    // Drawn after the picture, so effects still running appear over it.
    gfx_.drawall(frametime_);
}

void game_gridpainter::drawwaitinglist(const std::vector<uti_string>& lines) {
    spr_font* font = textfont();
    if (!candraw() || !font) return;
    drawingon on(vga_, gettarget());
    int y = grid_.getrect().top + 20;
    for (const uti_string& line : lines) {
        printcentred(font, line.c_str(), y);
        y += font->getlineheight();
    }
}
