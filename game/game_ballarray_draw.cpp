// The ball array on the screen: cell rectangles, turning, and the erase-save-draw passes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include "engine/spr/spr_erasearray.h"
#include "engine/spr/spr_sprite.h"
#include "game/game_ball_images.h"
#include "game/game_ballarray.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"

namespace {

constexpr int erasersperball = 2;

// sin and cos of whole degrees, made once on first use. Quarter turns are exact: sin(180
// degrees) of about 1e-16 would otherwise put a cell turned half round one pixel off.
struct trigtables {
    std::array<double, 360> sine{}, cosine{};
    trigtables() {
        const double pi = std::acos(-1.0);
        auto snap = [](double v) {
            return std::abs(v) < 1e-12 ? 0.0 : std::abs(std::abs(v) - 1) < 1e-12 ? std::copysign(1.0, v) : v;
        };
        for (int i = 0; i < 360; ++i) {
            sine[i] = snap(std::sin(i * 2 * pi / 360));
            cosine[i] = snap(std::cos(i * 2 * pi / 360));
        }
    }
};

const trigtables& trig() {
    static const trigtables t;
    return t;
}

// The first colour's picture sets the cell scale.
const spr_sprite* firstimage(const game_ball_images* images) {
    const game_ball_images::triple* t = images ? images->gettriple(game_ballkind_firstcolour) : nullptr;
    return t ? t->normal : nullptr;
}

int clamppercent(int v) { return std::clamp(v, 0, 100); }

uti_rect cut(const uti_rect& r, const uti_rect* within) {
    if (!within) return r;
    return uti_rect(std::max(r.left, within->left), std::max(r.top, within->top), std::min(r.right, within->right),
                    std::min(r.bottom, within->bottom));
}

// A rectangle wholly outside saves nothing (the eraser keeps what it had).
void savecell(spr_eraser* e, vga_surface* from, const uti_rect& rect, int flags, const uti_rect* within) {
    const uti_rect r = cut(rect, within);
    if (r.right > r.left && r.bottom > r.top) e->save(from, r, flags);
}

} // namespace

void game_ballarray::setrect(const uti_rect& r) {
    rect_ = r;
    if (columns_ <= 0 || rows_ <= 0) {
        cellwidth = cellheight = 0;
        unitwidth = unitheight = 0;
        imagescalex = imagescaley = 0;
        return;
    }
    cellwidth = static_cast<int32_t>(std::llabs(static_cast<long long>(r.right) - r.left) / columns_);
    cellheight = static_cast<int32_t>(std::llabs(static_cast<long long>(r.bottom) - r.top) / rows_);
    unitwidth = cellwidth * 0.001;
    unitheight = cellheight * 0.001;
    const spr_sprite* image = firstimage(images);
    // A picture without frames is 1 x 1; no picture at all gives no scale.
    imagescalex = image ? static_cast<float>(cellwidth) / static_cast<float>(image->getwidth()) : 0;
    imagescaley = image ? static_cast<float>(cellheight) / static_cast<float>(image->getheight()) : 0;
}

uti_rect game_ballarray::cellrect(int column, int row, int xoffset, int yoffset) const {
    uti_rect r;
    r.left = column * cellwidth + rect_.left + game_unitstopixels(xoffset, cellwidth);
    r.right = r.left + cellwidth;
    r.top = row * cellheight + rect_.top + game_unitstopixels(yoffset, cellheight);
    r.bottom = r.top + cellheight;
    if (angle == 0) return r;
    const int cx = rect_.left + std::abs(rect_.right - rect_.left) / 2 - cellwidth / 2;
    const int cy = rect_.top + std::abs(rect_.bottom - rect_.top) / 2 - cellheight / 2;
    const int dx = r.left - cx;
    const int dy = r.top - cy;
    const int a = std::abs(angle) % 360;
    const double s = trig().sine[a];
    const double c = trig().cosine[a];
    r.left = cx + static_cast<int>(c * dx - s * dy);
    r.top = cy + static_cast<int>(s * dx + c * dy);
    r.right = r.left + cellwidth;
    r.bottom = r.top + cellheight;
    return r;
}

void game_ballarray::layout() {
    const spr_sprite* image = firstimage(images);
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            game_ball* b = getcell(c, r);
            b->column = c;
            b->row = r;
            uti_rect rect = cellrect(c, r, b->xoffset, b->yoffset);
            if (image) {
                rect.right = std::min(rect.right, rect.left + image->getwidth());
                rect.bottom = std::min(rect.bottom, rect.top + image->getheight());
            }
            b->screenrect = rect;
        }
    }
}

int game_ballarray::pixelwidth() const {
    const spr_sprite* image = firstimage(images);
    return image ? columns_ * image->getwidth() : 0;
}

int game_ballarray::pixelheight() const {
    const spr_sprite* image = firstimage(images);
    return image ? rows_ * image->getheight() : 0;
}

void game_ballarray::createerasers() {
    vga_manager* vga = game_getengine().vga;
    if (!vga) return; // nothing is drawn without a display
    const uti_point size = images ? images->maxsize() : uti_point(1, 1);
    const int w = std::max(size.x, 1);
    const int h = std::max(size.y, 1);
    for (auto& b : cells_) {
        // A pair of the right size is kept: the grid asks again after making its cells.
        const spr_eraser* first = b->erasers ? b->erasers->get(0) : nullptr;
        if (first && first->getwidth() == w && first->getheight() == h) continue;
        if (!b->erasers) b->erasers = std::make_unique<spr_erasearray>();
        if (b->erasers->createarray(erasersperball, w, h, vga, "game_ball") < 0) {
            b->erasers.reset();
            b->erasersowned = 0;
            continue;
        }
        b->erasersowned = 1;
    }
}

void game_ballarray::eraseall(const spr_erasersource* source) {
    for (auto& b : cells_)
        if (b->redrawcount > 0 && b->erasers) b->erasers->restoreall(source);
}

void game_ballarray::saveall(vga_surface* from, int flags, const uti_rect* within) {
    for (auto& b : cells_) {
        if (b->redrawcount <= 0 || !b->erasers) continue;
        if (spr_eraser* e = b->erasers->next()) savecell(e, from, b->screenrect, flags, within);
    }
}

void game_ballarray::drawall(int frametime) {
    for (auto& b : cells_) {
        drawcell(*b, frametime);
        if (b->redrawcount > 0) --b->redrawcount;
    }
}

void game_ballarray::savebackgrounds(vga_surface* from, int flags, const uti_rect* within) {
    for (auto& b : cells_) {
        b->redrawcount = 3;
        if (b->erasers)
            for (int i = 0; i < erasersperball; ++i)
                if (spr_eraser* e = b->erasers->next()) savecell(e, from, b->screenrect, flags, within);
        if (b->isempty()) b->redrawcount = 0;
    }
}

// Only kinds with pictures are drawn: a code from a file or a peer that has none shows nothing.
void game_ballarray::drawcell(game_ball& b, int frametime) {
    if (b.isempty() || b.redrawcount <= 0 || !images) return;
    const game_ball_images::triple* t = images->gettriple(b.kind);
    spr_sprite* sprite = nullptr;
    int frame = 0;
    if (t) {
        // The explode frame counts the milliseconds the explosion has shown, plus one; the grid
        // ends it once the animation is over, drawn or not.
        spr_sprite* anim = t->shimmer;
        if (b.explodeframe > 0 && anim && b.explodeframe - 1 < anim->getanimlength(0, -1)) {
            int time = b.explodeframe - 1;
            frame = anim->getanimframe(time, 0, 0, -1, 0);
            anim->setcurframe(frame);
            anim->setdrawmode(DRAWMODE_STRETCH);
            anim->setrect(b.screenrect);
            anim->settransparency(clamppercent(b.alpha));
            anim->draw(0);
            return;
        }
        sprite = t->normal;
    } else if (b.kind >= game_ballkind_firstpowerup && b.kind <= game_ballkind_slower) {
        sprite = images->getimage(b.kind);
    }
    if (!sprite) return;
    if (sprite->getframecount() > 1 && b.shimmeron) {
        // One pass through the frames, then back to the still picture.
        int time = b.shimmerframe;
        frame = sprite->getanimframe(time, 0, 0, -1, 0);
        b.shimmerframe += std::max(frametime, 1);
        b.markredraw();
        if (b.shimmerframe > sprite->getanimlength(0, -1)) {
            b.shimmeron = 0;
            b.shimmerframe = 0;
        }
    }
    sprite->setcurframe(frame);
    sprite->setdrawmode(DRAWMODE_STRETCH);
    sprite->setrect(b.screenrect);
    sprite->settransparency(clamppercent(b.alpha));
    sprite->draw(0);
}
