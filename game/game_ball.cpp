/*
 * Holds the ball in one cell, moves it between cells and runs its explosion. Copying and swapping
 * carry the ball fields over and point each powerup object back at the cell its ball now lies in.
 * countdown turns a frame's milliseconds into reference frames and calls tick for each. The tick
 * that brings the countdown to 0 pays the score, throws the fragments and empties the cell;
 * without a host the effects are dropped but the ball still goes.
 */
#include "game/game_ball.h"
#include <utility>
#include "engine/spr/spr_erasearray.h"
#include "engine/uti/uti_random.h"
#include "game/game_ballhost.h"
#include "game/game_ballkind.h"
#include "game/game_soundslot.h"

game_ball::game_ball() { reset(); }

game_ball::~game_ball() = default;

// The constructor runs this while the plain fields have no value yet, so it may only write them.
void game_ball::reset() {
    erasersowned = 0;
    shimmeron = 0;
    screenrect = uti_rect();
    erasers.reset();
    redrawcount = 0;
    alpha = 100;
    column = row = 0;
    xoffset = yoffset = 0;
    clearball();
}

// A new ball field must be added here, in copyball and in swapball alike, or it stays behind when
// the ball moves.
void game_ball::clearball() {
    shimmerframe = 0;
    decoy = 0;
    poweruptimer = 0;
    powerup = nullptr;
    powerupcreated = 0;
    owner = nullptr;
    points = 0;
    explodecountdown = 0;
    countdownframes = {};
    explodeframe = 0;
    locked = 0;
    kind = 0;
    fallspeed = 0;
    fallrest = speedrest = 0;
    visited = 0;
    fixed = 0;
}

void game_ball::copyball(const game_ball& s) {
    if (&s == this) return;
    shimmerframe = s.shimmerframe;
    decoy = s.decoy;
    poweruptimer = s.poweruptimer;
    powerup = s.powerup;
    powerupcreated = s.powerupcreated;
    owner = s.owner;
    points = s.points;
    explodecountdown = s.explodecountdown;
    countdownframes = s.countdownframes;
    explodeframe = s.explodeframe;
    locked = s.locked;
    kind = s.kind;
    fallspeed = s.fallspeed;
    fallrest = s.fallrest;
    speedrest = s.speedrest;
    visited = s.visited;
    fixed = s.fixed;
    // The source keeps its pointer too, but the object now names this cell, so releasing the
    // source does not detach it.
    if (powerup) powerup->cell = this;
}

void game_ball::swapball(game_ball& o) {
    if (&o == this) return;
    std::swap(shimmerframe, o.shimmerframe);
    std::swap(decoy, o.decoy);
    std::swap(poweruptimer, o.poweruptimer);
    std::swap(powerup, o.powerup);
    std::swap(powerupcreated, o.powerupcreated);
    std::swap(owner, o.owner);
    std::swap(points, o.points);
    std::swap(explodecountdown, o.explodecountdown);
    std::swap(countdownframes, o.countdownframes);
    std::swap(explodeframe, o.explodeframe);
    std::swap(locked, o.locked);
    std::swap(kind, o.kind);
    std::swap(fallspeed, o.fallspeed);
    std::swap(fallrest, o.fallrest);
    std::swap(speedrest, o.speedrest);
    std::swap(visited, o.visited);
    std::swap(fixed, o.fixed);
    if (powerup) powerup->cell = this;
    if (o.powerup) o.powerup->cell = &o;
}

void game_ball::releaseball() {
    // After a copyball the object may belong to another cell; then its link is left alone.
    if (powerup && powerup->cell == this) powerup->cell = nullptr;
    clearball();
}

bool game_ball::countsdown() const { return explodecountdown != 0 && !(locked && explodeframe != 0); }

// With a countdown of 2 and a frame worth 5 ticks, the second tick empties the cell and the loop
// ends there. A ball that is not counting down gets one tick, which at most marks a redraw.
void game_ball::countdown(game_ballhost* host, int ms) {
    if (!countsdown()) {
        tick(host);
        return;
    }
    // The ball keeps the part of a reference frame its frames fell short of, so that its
    // countdown runs the same on every machine that shows it, whatever frame it began in.
    for (int n = countdownframes.count(ms); n > 0 && !isempty(); --n) tick(host);
}

void game_ball::tick(game_ballhost* host) {
    const bool advance = countsdown();
    if (explodeframe != 0) markredraw();
    if (!advance) return;
    // Tested before the decrement, so the explosion starts in the same tick that removes the ball.
    if (explodecountdown == 1 && host) {
        host->addexplosion(column, row, xoffset, yoffset);
        host->playsound(game_soundslot_pieceexplo);
    }
    --explodecountdown;
    markredraw();
    if (explodecountdown != 0) return;
    if (host) {
        if (owner && points != 0) {
            // The floating number shows what the host returned, not the points asked for.
            const int added = host->addscore(owner, points);
            host->addfloatingscore(column, row, xoffset, yoffset, added);
        }
        if (game_isplainball(kind)) {
            // The bound is drawn anew before each fragment.
            for (int n = 0; n < uti_random(5) + 3; ++n) host->addshrapnel(column, row, xoffset, yoffset, kind);
        }
    }
    // Comes last because it clears the owner, points and kind that the effects above read.
    releaseball();
}

void game_ball::activatepowerup(game_ballhost* host) {
    if (!host) return;
    game_cellpowerup* p = host->createpowerup(kind);
    if (!p) return; // Speeder and Slower have no object: the ball stays inert
    powerup = p;
    powerupcreated = 1;
    p->cell = this;
    // Told only once ball and object refer to each other.
    host->poweruplinked(*this, p);
}
