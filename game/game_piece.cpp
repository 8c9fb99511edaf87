#include "game/game_piece.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>
#include "engine/uti/uti_random.h"
#include "game/CLevelBallGrid.h"
#include "game/game_ballhost.h"
#include "game/game_ballkind.h"
#include "game/game_motion.h"

namespace {

// Wide, so that the corners of a piece anywhere (its position saturates at the int32 limits)
// are found without overflow; the quotient always fits.
int floordiv1000(long long v) { return static_cast<int>(v >= 0 ? v / 1000 : -((-v + 999) / 1000)); }

} // namespace

void game_piece::setfromlevelgrid(const CLevelBallGrid& level, game_player* owner, bool witherasers) {
    create(level.width, level.height, witherasers);
    // A level grid may be larger than an array can be: take the part that fits.
    for (int c = 0; c < columns_; ++c) {
        for (int r = 0; r < rows_; ++r) {
            const CLevelBallGrid::cell* src = level.getcell(c, r);
            if (!src) continue;
            game_ball* b = getcell(c, r);
            b->kind = src->kind;
            if (!b->isempty()) b->owner = owner;
        }
    }
    x = y = targetx = targety = 0;
}

int game_piece::newrandom(game_player* owner, int colours, int singleball) {
    if (!owner) return -1;
    colours = game_clampcolours(colours);
    for (auto& b : cells_) b->clearball();
    const int cc = (columns_ - 1) / 2;
    const int cr = (rows_ - 1) / 2;
    if (game_ball* centre = getcell(cc, cr)) {
        centre->kind = uti_random(colours) + 1;
        centre->owner = owner;
    }
    int sc = cc;
    int sr = cr;
    if (uti_random(2) != 0)
        sc += uti_random(2) != 0 ? 1 : -1;
    else
        sr += uti_random(2) != 0 ? 1 : -1;
    // The colour is drawn even when the piece is too small for a second ball, so that the
    // sequence of draws does not depend on the piece's size.
    const int second = uti_random(colours) + 1;
    game_ball* b = getcell(sc, sr);
    if (b) {
        b->kind = second;
        b->owner = owner;
    }
    if (singleball != 0 && uti_random(singleball) == 1 && b) b->clearball();
    x = y = targetx = targety = 0;
    return 0;
}

int game_piece::embedpowerup(int kind, game_player* owner, int decoy, int timer) {
    kind = game_embeddedkind(kind);
    const int mc = (columns_ - 1) / 2;
    const int mr = (rows_ - 1) / 2;
    game_ball* target = nullptr;
    const int tries[4][2] = {{mc, 0}, {mc, rows_ - 1}, {0, mr}, {columns_ - 1, mr}};
    for (const auto& t : tries) {
        game_ball* b = getcell(t[0], t[1]);
        if (b && b->isempty()) {
            target = b;
            break;
        }
    }
    for (int c = 0; !target && c < columns_; ++c) {
        for (int r = 0; r < rows_; ++r) {
            game_ball* b = getcell(c, r);
            if (b->isempty()) {
                target = b;
                break;
            }
        }
    }
    if (!target) return -1;
    target->kind = kind;
    target->owner = owner;
    target->decoy = decoy;
    target->poweruptimer = timer;
    return 0;
}

int game_piece::countballs() const {
    int n = 0;
    for (const auto& b : cells_) n += !b->isempty();
    return n;
}

int game_piece::lowestrow() const {
    for (int r = rows_ - 1; r >= 0; --r)
        for (int c = 0; c < columns_; ++c)
            if (!getcell(c, r)->isempty()) return r;
    return 0;
}

bool game_piece::isfree(const game_ballarray* grid, int column, int row) const {
    if (column < 0 || column >= grid->getcolumns() || row >= grid->getrows()) return false;
    if (row < 0) return true;
    const game_ball* b = grid->getcell(column, row);
    return !b || b->ismoving() || b->isempty();
}

bool game_piece::collides(const game_ballarray* grid) const {
    if (!grid) return false;
    const int x0 = floordiv1000(x);
    const int x1 = floordiv1000(x + 999LL);
    const int y0 = floordiv1000(y);
    const int y1 = floordiv1000(y + static_cast<long long>(reach)); // ground is touched 1/10 cell early
    const int corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (const auto& k : corners) {
        for (int i = 0; i < columns_; ++i) {
            for (int j = 0; j < rows_; ++j) {
                if (!getcell(i, j)->isempty() && !isfree(grid, k[0] + i, k[1] + j)) return true;
            }
        }
    }
    return false;
}

bool game_piece::fall(const game_ballarray* grid, long long distance) {
    const auto moveby = [this](long long by) {
        y = targety = static_cast<int32_t>(std::clamp<long long>(y + by, INT32_MIN, INT32_MAX));
    };
    // Nothing to stop an empty piece; anything else stops at the floor at the latest.
    if (distance <= reach || countballs() == 0) {
        moveby(distance);
        return collides(grid);
    }
    for (long long left = distance; left > 0; left -= reach) {
        moveby(std::min<long long>(left, reach));
        if (collides(grid)) return true;
    }
    return false;
}

int game_piece::place(game_ballarray* grid) {
    if (!grid) return -1;
    game_ballhost* host = grid->gethost();
    bool over = false;
    const int c0 = x / 1000; // truncation, unlike the collision test
    const int r0 = y / 1000;
    for (int i = 0; i < columns_; ++i) {
        for (int j = 0; j < rows_; ++j) {
            game_ball* src = getcell(i, j);
            if (src->isempty()) continue;
            if (y < 0) over = true; // once per piece, however many balls stick out
            const int c = c0 + i;
            int r = r0 + j;
            game_ball* dst = grid->getcell(c, r);
            while (dst && !dst->isempty()) dst = grid->getcell(c, --r); // onto the stack; lost when it reaches the top
            if (!dst) continue;
            dst->copyball(*src);
            dst->xoffset = 0;
            dst->yoffset = -1; // gravity lets it land and settle
            dst->column = c;
            dst->row = r;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    if (game_ball* n = grid->getcell(c + dc, r + dr)) n->markredraw();
            if (host) {
                if (dst->kind == game_ballkind_black)
                    host->countball(game_ballkind_pwrblocker);
                else if (dst->kind == game_ballkind_wildcard)
                    host->countball(game_ballkind_pwrwildcard);
                else if (game_iscolour(dst->kind))
                    host->countball(dst->kind);
                host->cellplaced(*dst);
            }
        }
    }
    if (host) host->placefinished();
    for (auto& b : cells_) b->clearball();
    grid->settleflag = 1;
    // Last: ending the game empties the players' pieces, this one among them.
    if (over && host) host->piecestuckout();
    return 0;
}

void game_piece::rotate() {
    // (i, j) -> (R - 1 - j, i): the same turn as around the centre cell for odd squares, and it
    // keeps every ball inside the turned array for any other size.
    const int oc = columns_;
    const int orows = rows_;
    std::vector<std::unique_ptr<game_ball>> turned(cells_.size());
    for (int j = 0; j < orows; ++j) {
        for (int i = 0; i < oc; ++i) {
            const int ni = orows - 1 - j;
            const int nj = i;
            auto& cell = cells_[static_cast<size_t>(i) + static_cast<size_t>(j) * oc];
            cell->column = ni;
            cell->row = nj;
            cell->markredraw();
            turned[static_cast<size_t>(ni) + static_cast<size_t>(nj) * orows] = std::move(cell);
        }
    }
    cells_ = std::move(turned);
    columns_ = orows;
    rows_ = oc;
}

void game_piece::slide(int speed, int frametime) {
    markredraw();
    const long long distance = static_cast<long long>(targetx) - x;
    const long long step = static_cast<long long>(speed) * std::max(frametime, 1) + sliderest;
    sliderest = 0;
    if (distance == 0) return;
    if (std::llabs(distance) <= step) {
        // Stopped on the target: the rest of the frame's step is kept for a slide that goes on.
        sliderest = static_cast<int32_t>(std::min<long long>(step - std::llabs(distance), INT32_MAX));
        x = targetx;
    } else {
        x += static_cast<int32_t>(distance > 0 ? step : -step);
    }
}

int game_piece::turnangle(double turnspersecond, bool wrap, int frametime) {
    // ms x turns x 360 is the frame's turn in 1/1000 degree.
    const double turned = std::clamp(std::round(frametime * turnspersecond * 360), -1e15, 1e15);
    const long long whole = game_carry(static_cast<long long>(turned), 1000, anglerest);
    angle = static_cast<int32_t>(std::clamp<long long>(angle + whole, INT32_MIN, INT32_MAX));
    if (wrap) {
        angle %= 360;
        if (angle < 0) angle += 360;
    }
    return angle;
}

void game_piece::copyfrompiece(const game_piece& other) {
    if (&other == this) return;
    copyfrom(other);
    timebase = other.timebase;
    dropping = other.dropping;
    targetx = other.targetx;
    x = other.x;
    y = other.y;
    // The parts of a unit the position fell short of go with it.
    fallrest = other.fallrest;
    sliderest = other.sliderest;
}

void game_piece::layoutongrid(const game_ballarray& grid) {
    images = grid.images;
    const uti_rect& g = grid.getrect();
    uti_rect r;
    r.left = g.left + game_unitstopixels(x, grid.cellwidth);
    r.top = g.top + game_unitstopixels(y, grid.cellheight);
    r.right = r.left + columns_ * grid.cellwidth;
    r.bottom = r.top + rows_ * grid.cellheight;
    setrect(r);
    layout();
}

void game_piece::fitturning(const uti_rect& box) {
    const int w = std::abs(box.right - box.left), h = std::abs(box.bottom - box.top);
    // The farthest ball's middle from the piece's, squared, in half cells.
    long long far = 0;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            if (getcell(c, r)->isempty()) continue;
            const long long dx = 2LL * c - (columns_ - 1), dy = 2LL * r - (rows_ - 1);
            far = std::max(far, dx * dx + dy * dy);
        }
    // A ball of side s whose middle turns at d s from the box's middle stays inside while
    // (2 d + 1) s fits the box's shorter side: square cells, since a turn carries a width into
    // a height. A pixel each side is kept for the rounding of a turned place.
    const double across = std::sqrt(static_cast<double>(far)) + 1;
    int side = std::max(static_cast<int>((std::min(w, h) - 2) / across), 0);
    // Never larger than the pictures, which are drawn from a cell's corner.
    if (columns_ > 0 && rows_ > 0 && pixelwidth() > 0)
        side = std::min({side, pixelwidth() / columns_, pixelheight() / rows_});
    const int left = std::min(box.left, box.right) + (w - side * columns_) / 2;
    const int top = std::min(box.top, box.bottom) + (h - side * rows_) / 2;
    setrect(uti_rect(left, top, left + side * columns_, top + side * rows_));
}

void game_piece::eraseongrid(const game_ballarray& grid, const spr_erasersource* source) {
    layoutongrid(grid);
    eraseall(source);
}

void game_piece::saveongrid(const game_ballarray& grid, vga_surface* from, int flags) {
    layoutongrid(grid);
    saveall(from, flags);
}

void game_piece::drawongrid(const game_ballarray& grid, int frametime) {
    layoutongrid(grid);
    drawall(frametime);
}
