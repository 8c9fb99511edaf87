#include "game/game_ballarray.h"
#include <algorithm>
#include <climits>
#include <new>
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_random.h"
#include "game/game_ballhost.h"
#include "game/game_ballkind.h"
#include "game/game_motion.h"
#include "game/game_soundslot.h"

int game_ballarray::create(int columns, int rows, bool witherasers) {
    clear();
    columns = std::clamp(columns, 0, maxcolumns);
    rows = std::clamp(rows, 0, maxrows);
    try {
        cells_.reserve(static_cast<size_t>(columns) * rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                auto cell = std::make_unique<game_ball>();
                cell->column = c;
                cell->row = r;
                cells_.push_back(std::move(cell));
            }
        }
    } catch (...) {
        uti_log(3, "\ngame_ballarray::create: caught exception.");
        clear();
        return -1;
    }
    columns_ = columns;
    rows_ = rows;
    setrect(rect_); // the cell sizes follow the new count
    if (witherasers) createerasers();
    return 0;
}

void game_ballarray::clear() {
    cells_.clear();
    cells_.shrink_to_fit();
    columns_ = 0;
    rows_ = 0;
}

game_ball* game_ballarray::getcell(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
    return cells_[static_cast<size_t>(column) + static_cast<size_t>(row) * columns_].get();
}

int game_ballarray::setcellfrom(int column, int row, const game_ball& source) {
    game_ball* cell = getcell(column, row);
    if (!cell) return -1;
    cell->copyball(source);
    cell->yoffset = 0;
    return 0;
}

void game_ballarray::copyfrom(const game_ballarray& other) {
    if (&other == this) return;
    images = other.images;
    if (create(other.columns_, other.rows_, true) < 0) return;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) setcellfrom(c, r, *other.getcell(c, r));
}

bool game_ballarray::isstill(bool countexplosions) const {
    for (const auto& b : cells_) {
        if (b->isempty()) continue;
        if (b->ismoving()) return false;
        if (countexplosions && (b->explodecountdown != 0 || b->explodeframe != 0)) return false;
    }
    return true;
}

bool game_ballarray::isempty() const {
    for (const auto& b : cells_)
        if (!b->isempty()) return false;
    return true;
}

void game_ballarray::setalpha(int value) {
    for (auto& b : cells_) b->alpha = value;
}

int game_ballarray::setrowalpha(int row, int value) {
    if (row < 0 || row >= rows_) return -1;
    for (int c = 0; c < columns_; ++c) getcell(c, row)->alpha = value;
    return 0;
}

int game_ballarray::setrandomball(game_player* owner, int column, int row, int colours) {
    game_ball* cell = getcell(column, row);
    if (!cell) return -1;
    cell->kind = uti_random(game_clampcolours(colours)) + 1;
    cell->owner = owner;
    return 0;
}

void game_ballarray::markredraw() {
    for (auto& b : cells_)
        if (!b->isempty()) b->markredraw();
}

void game_ballarray::markaround(int column, int row) {
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            game_ball* b = getcell(column + dc, row + dr);
            if (b && (!b->isempty() || (dc == 0 && dr == 0))) b->markredraw();
        }
    }
}

// Every walk starts on clear marks. Only the cells the last walk marked need clearing, which
// keeps the search of a full grid linear in its size.
void game_ballarray::clearvisited() {
    for (game_ball* b : walked_) b->visited = 0;
    walked_.clear();
}

void game_ballarray::explodeblackneighbours(int column, int row) {
    static const int dc[4] = {-1, 1, 0, 0};
    static const int dr[4] = {0, 0, -1, 1};
    for (int i = 0; i < 4; ++i) {
        game_ball* b = getcell(column + dc[i], row + dr[i]);
        if (b && b->kind == game_ballkind_black) {
            b->explodecountdown = uti_random(10) + 10;
            b->locked = 1;
            b->explodeframe = 1;
        }
    }
}

// One recursive walk over a group: `follow` is the kind followed (-1 at the start cell), `value`
// the path value the cell is reached with (score and explode modes).
int game_ballarray::walk(int column, int row, int follow, walkmode mode, int value, int chain) {
    game_ball* b = getcell(column, row);
    if (!b) return 0;
    if (follow == -1) follow = b->kind; // a walk that starts at a wildcard follows wildcards only
    if (follow == game_ballkind_exit || follow == game_ballkind_black) return 0;
    if (b->kind != follow && b->kind != game_ballkind_wildcard) return 0;
    if (b->explodecountdown != 0 || b->ismoving() || game_ispowerupkind(b->kind) || b->visited) return 0;
    b->visited = 1;
    walked_.push_back(b);

    int result = 0;
    int next = value;
    switch (mode) {
    case walk_count: result = 1; break;
    case walk_placed: result = b->owner != nullptr; break;
    case walk_score:
        if (b->kind != game_ballkind_wildcard) {
            b->column = column;
            b->row = row;
            b->points = value + 48;
            next = value + 50 * chain;
        }
        break;
    case walk_explode:
        b->explodecountdown = (value + 10) / 3;
        b->locked = 1;
        b->explodeframe = 1;
        next = value + 10;
        explodeblackneighbours(column, row);
        break;
    }
    static const int dc[4] = {-1, 1, 0, 0}; // left, right, up, down
    static const int dr[4] = {0, 0, -1, 1};
    for (int i = 0; i < 4; ++i) {
        const int v = walk(column + dc[i], row + dr[i], follow, mode, next, chain);
        if (mode == walk_count)
            result += v;
        else if (mode == walk_placed)
            result |= v;
    }
    return result;
}

void game_ballarray::settle() {
    if (!isstill(false)) return; // wait until every ball has come to rest
    bool exploded = false;
    walked_.clear();
    for (auto& b : cells_) b->visited = 0;
    for (int c = 0; c < columns_; ++c) {
        for (int r = 0; r < rows_; ++r) {
            game_ball* b = getcell(c, r);
            if (game_ispowerupkind(b->kind) && !b->powerupcreated && !b->fixed) b->activatepowerup(host_);
            if (b->isempty() || b->fixed) continue;
            clearvisited();
            if (walk(c, r, -1, walk_count, 0, chainlevel) < 4) continue;
            clearvisited();
            if (!walk(c, r, -1, walk_placed, 0, chainlevel)) continue;
            clearvisited();
            walk(c, r, -1, walk_score, 2, chainlevel);
            clearvisited();
            walk(c, r, -1, walk_explode, 1, chainlevel);
            exploded = true;
        }
    }
    clearvisited();
    settleflag = 0;
    if (exploded) {
        const int old = chainlevel++;
        if (host_) host_->playsound(old >= 5 ? game_soundslot_lastchain : game_soundslot_firstchain - 1 + old);
    } else {
        chainlevel = 1;
    }
}

namespace {

// A ball's fall speed is in thousandths of a cell per 1000/70 ms (the frame of 70 a second it was
// made for), and grows by half of one every ms. The ball moves by its mean speed over the frame.
// The halves of the speed and the parts of a thousandth of the fall are carried in the ball, so
// that it falls as far in a second of short frames as of long ones: 1/2 a t^2 from rest, with
// a = 0.5 x 70/1000 thousandth of a cell per ms^2.
void fall(game_ball& b, int ms) {
    constexpr long long halves = 2; // the speed counted in halves
    const long long before = halves * b.fallspeed + b.speedrest;
    const long long gained = game_carry(ms, halves, b.speedrest);
    b.fallspeed = static_cast<int32_t>(std::clamp<long long>(b.fallspeed + gained, 0, INT32_MAX));
    const long long after = halves * b.fallspeed + b.speedrest;
    // (before + after) / 2 halves / 2 per frame x ms x 70 / 1000 frames per ms.
    const long long by =
        game_carry((before + after) * ms * plat::game_frames_per_second, 2 * halves * 1000, b.fallrest);
    b.yoffset = static_cast<int32_t>(std::clamp<long long>(b.yoffset + by, INT32_MIN, INT32_MAX));
}

} // namespace

void game_ballarray::gravity(int ms, int frames) {
    const bool shimmer = host_ && host_->highdetail();
    bool dropplayed = false;
    for (int r = rows_ - 1; r >= 0; --r) {
        for (int c = 0; c < columns_; ++c) {
            game_ball* b = getcell(c, r);
            if (b->isempty()) continue;
            if (shimmer && game_chance(frames, 300, 0)) {
                b->shimmeron = 1;
                b->markredraw();
            }
            b->countdown(host_, ms);
            if (b->isempty() || b->locked) continue;
            if (b->yoffset < 0) {
                fall(*b, ms);
                markaround(c, r);
                if (b->yoffset < 0) continue; // still on its way to this slot
            }
            // On its slot or past it: on through every empty cell the fall has reached (a long
            // frame may carry a fast ball down several), then on whatever is under it.
            int row = r;
            game_ball* below = getcell(c, row + 1);
            if (!b->fixed && below && below->isempty()) {
                do {
                    b->swapball(*below);
                    below->yoffset = b->yoffset - 1000;
                    b->yoffset = 0;
                    b->markredraw();
                    below->markredraw();
                    b = below;
                    below = getcell(c, ++row + 1);
                } while (b->yoffset >= 0 && below && below->isempty());
                if (b->yoffset < 0) continue;
            }
            // A ball that fell lands, also one whose fall ended on its slot to the thousandth.
            if (b->yoffset != 0 || b->fallspeed != 0) {
                b->yoffset = 0;
                b->fallspeed = 0;
                b->fallrest = b->speedrest = 0;
                settleflag = 1;
                markaround(c, row);
                if (below && below->kind == game_ballkind_exit) exitflag = 1;
                if (below && game_ispowerupkind(below->kind)) below->fixed = 0; // the next settle pass activates it
                if (!dropplayed && host_) {
                    host_->playsound(game_soundslot_piecedrop);
                    dropplayed = true;
                }
            }
        }
    }
}

void game_ballarray::update(int frametime, int frames) {
    const int ms = std::max(frametime, 1);
    clock = static_cast<int32_t>(static_cast<uint32_t>(clock) + static_cast<uint32_t>(ms));
    if (settleflag) settle();
    gravity(ms, frames);
}
