/*
 * Runs the short-lived effects over a grid's balls. The add methods take an explosion or fragment
 * from its pool, or allocate the other kinds, and activate places the object and moves it into the
 * active list. In each frame the tick pass moves the living, the draw pass draws them and counts
 * the dead down, and a later tick pass removes those whose count has reached 1. Explosions and
 * fragments then return to their pools, while scores, fakes and sparkles are deleted. Until
 * precreate has filled the pools, no explosion or fragment can appear.
 */
#include "game/game_gfxmanager.h"
#include <new>
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_random.h"
#include "game/game_ballshrapnel.h"
#include "game/game_explosion.h"
#include "game/game_floatingfake.h"
#include "game/game_floatingscore.h"
#include "game/game_floatingsparkle.h"
#include "game/game_grid.h"

game_gfxmanager::game_gfxmanager(game_grid* grid, vga_manager* vga, spr_manager* spr)
    : grid_(grid), vga_(vga), spr_(spr) {}

// Defined here, where the effect types are complete; the header only declares them, and the owning
// pointers need the full types to delete.
game_gfxmanager::~game_gfxmanager() = default;

void game_gfxmanager::precreate(game_ball_images* images) {
    clearpools();
    for (int i = 0; i < shrapnelpool; ++i) {
        // One failed object costs the pool one place; the loop goes on with the next.
        try {
            auto s = std::make_unique<game_ballshrapnel>(grid_, images, uti_random(20) + 1);
            s->init(vga_);
            shrapnel_.push_back(std::move(s));
        } catch (...) {
            uti_log(3, "Caught exception precreating ball shrapnel object!");
        }
    }
    // Without a picture to choose from there is no explosion to show.
    if (explosionimages.empty()) return;
    for (int i = 0; i < explosionpool; ++i) {
        try {
            // The picture is picked once, here; addexplosion takes whichever object is last and
            // keeps its picture.
            spr_sprite* image = explosionimages[static_cast<size_t>(uti_random(int(explosionimages.size())))];
            auto e = std::make_unique<game_explosion>(grid_, image);
            e->init(vga_);
            explosions_.push_back(std::move(e));
        } catch (...) {
            uti_log(3, "Caught exception precreating explosion object!");
        }
    }
}

template <class T>
T* game_gfxmanager::activate(std::unique_ptr<T> object, int column, int row, int xoffset, int yoffset) {
    T* p = object.get();
    p->setposition(column, row, xoffset, yoffset);
    try {
        // A failed push deletes the object, since the pointer being moved already owns it; the
        // caller gets null instead of the stale p.
        active_.push_back(std::move(object));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return p;
}

game_explosion* game_gfxmanager::addexplosion(int column, int row, int xoffset, int yoffset) {
    if (explosions_.empty()) return nullptr;
    std::unique_ptr<game_explosion> e = std::move(explosions_.back());
    explosions_.pop_back();
    // A pooled explosion starts a life of its own: alive, from its first frame, nothing saved.
    e->revive();
    e->frame = 0;
    return activate(std::move(e), column, row, xoffset, yoffset);
}

game_ballshrapnel* game_gfxmanager::addshrapnel(int column, int row, int xoffset, int yoffset, int kind) {
    if (!grid_ || !grid_->highdetail() || shrapnel_.empty()) return nullptr;
    std::unique_ptr<game_ballshrapnel> s = std::move(shrapnel_.back());
    shrapnel_.pop_back();
    s->revive();
    s->kind = kind;
    // Speeds are drawn anew for each throw: xspeed from -199 to 200, yspeed from -799 to -300, so
    // yspeed is never zero.
    s->xspeed = 200 - uti_random(400);
    s->yspeed = -uti_random(500) - 300;
    return activate(std::move(s), column, row, xoffset, yoffset);
}

game_floatingscore* game_gfxmanager::addscore(int column, int row, int xoffset, int yoffset, int value) {
    spr_font* font = scorefont ? scorefont : spr_ ? spr_->getdefaultfont() : nullptr;
    auto s = std::unique_ptr<game_floatingscore>(new (std::nothrow) game_floatingscore(grid_, font, value));
    if (!s) return nullptr;
    s->init(vga_);
    return activate(std::move(s), column, row, xoffset, yoffset);
}

game_floatingfake* game_gfxmanager::addfake(int column, int row, int xoffset, int yoffset) {
    auto f = std::unique_ptr<game_floatingfake>(new (std::nothrow) game_floatingfake(grid_, fakeimage));
    if (!f) return nullptr;
    f->init(vga_);
    return activate(std::move(f), column, row, xoffset, yoffset);
}

game_floatingsparkle* game_gfxmanager::addsparkle(int column, int row, int xoffset, int yoffset) {
    auto s = std::unique_ptr<game_floatingsparkle>(new (std::nothrow)
                                                       game_floatingsparkle(grid_, sparkleimage, uti_random(2)));
    if (!s) return nullptr;
    s->init(vga_);
    return activate(std::move(s), column, row, xoffset, yoffset);
}

void game_gfxmanager::giveback(std::unique_ptr<game_gfxobject> object) {
    try {
        // The release comes before the new owner is made, or two pointers would delete the same
        // object. Other kinds match neither cast and are deleted with the parameter.
        if (auto* e = dynamic_cast<game_explosion*>(object.get())) {
            object.release();
            explosions_.push_back(std::unique_ptr<game_explosion>(e));
        } else if (auto* s = dynamic_cast<game_ballshrapnel*>(object.get())) {
            object.release();
            shrapnel_.push_back(std::unique_ptr<game_ballshrapnel>(s));
        }
    } catch (const std::bad_alloc&) {
        // The pool has one fewer; the object went with the failed push.
    }
}

void game_gfxmanager::tickall(int frames) {
    // Going backwards, an erase at n shifts only entries already visited.
    for (size_t n = active_.size(); n-- > 0;) {
        game_gfxobject* o = active_[n].get();
        if (o->isalive()) o->tick(frames);
        // An object dying in this tick has 3 here, drops to 2 and 1 in the next two draw passes,
        // and leaves in the tick after them. Another draw pass before that tick would bring it to
        // 0, which means alive.
        if (o->deathcountdown != 1) continue;
        std::unique_ptr<game_gfxobject> gone = std::move(active_[n]);
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(n));
        giveback(std::move(gone));
    }
}

void game_gfxmanager::layoutall() {
    for (auto& o : active_) o->layout();
}

void game_gfxmanager::eraseall() {
    for (auto& o : active_) o->erase();
}

void game_gfxmanager::saveall(vga_surface* from) {
    for (auto& o : active_) o->savebackground(from);
}

void game_gfxmanager::refreshall() {
    for (auto& o : active_) o->refresh();
}

void game_gfxmanager::drawall(int frametime) {
    for (auto& o : active_) {
        if (o->deathcountdown != 0)
            --o->deathcountdown;
        else
            o->draw(frametime);
    }
}

void game_gfxmanager::saveallfull(vga_surface* from) {
    for (auto& o : active_) {
        // Old backgrounds are dropped first, then one save goes to each eraser of the pair.
        o->erasers.forget();
        o->savebackground(from);
        o->savebackground(from);
    }
}

// Active explosions and fragments are deleted too, not given back, so the pools stay smaller until
// precreate refills them.
void game_gfxmanager::clearactive() { active_.clear(); }

void game_gfxmanager::clearpools() {
    shrapnel_.clear();
    explosions_.clear();
}

const game_gfxobject* game_gfxmanager::getactive(int i) const {
    return i >= 0 && i < countactive() ? active_[static_cast<size_t>(i)].get() : nullptr;
}
