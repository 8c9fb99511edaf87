#pragma once
#include <cstdint>
#include <memory>
#include "engine/uti/uti_rect.h"
#include "game/game_motion.h"

class game_ballhost;
class game_cellpowerup;
class game_player;
class spr_erasearray;

// A cell owns its eraser pair once it has one.
using game_ballerasers = std::unique_ptr<spr_erasearray>;

// One cell of a ball array. The ball fields move with the ball from cell to cell; the others
// (drawing state, position and offsets) belong to the cell.
class game_ball {
public:
    game_ball();
    ~game_ball();
    game_ball(const game_ball&) = delete;
    game_ball& operator=(const game_ball&) = delete;

    uint8_t erasersowned;      // the cell has its own eraser pair
    uint8_t shimmeron;         // the shimmer animation runs
    int32_t shimmerframe;      // ball
    int32_t decoy;             // ball: a decoy powerup ball never acts
    int32_t poweruptimer;      // ball: delay in seconds handed to the powerup object
    game_cellpowerup* powerup; // ball: the object made for this ball, or null
    int32_t powerupcreated;    // ball: 1 once the object was made
    uti_rect screenrect;       // where the cell is drawn
    game_ballerasers erasers;  // the cell's eraser pair
    int32_t redrawcount;       // frames in which the cell must still be redrawn
    game_player* owner;        // ball: who placed it; null for fill and level balls
    int32_t points;            // ball: paid to the owner when it explodes
    int32_t explodecountdown;  // ball: reference frames until it disappears; 0 = not exploding
    int32_t explodeframe;      // ball: explosion animation frame; 0 = none running
    int32_t locked;            // ball: exploding; it neither falls nor counts down
                               // while its animation runs
    int32_t alpha;             // opacity 0..100
    int32_t kind;              // ball: a game_ballkind
    int32_t fallspeed;         // ball: 1/1000 cell per 1000/70 ms (a frame at 70 a second)
    int32_t fallrest;          // ball: what its fall and its fall speed fell short of a
    int32_t speedrest;         // whole thousandth (local only; see game_ballarray::gravity)
    int32_t visited;           // ball: mark of the group walk
    uint8_t fixed;             // ball: part of a level layout; never falls or starts a group
    int32_t column, row;       // position of the cell in its array
    int32_t xoffset, yoffset;  // displacement from the slot in 1/1000 cell
    // Ball: the frames' ms in reference frames while its countdown runs, counted from the start
    // of the countdown (local only).
    game_referenceframes countdownframes;

    // Every field 0 or null, alpha 100. Leaves a powerup object's link alone.
    void reset();
    // Copies the ball fields of the source; a powerup object then refers to this cell.
    void copyball(const game_ball& source);
    // Exchanges the ball fields of two cells, keeping each powerup object on its ball.
    void swapball(game_ball& other);
    // Empties the ball fields (kind 0, no owner, no powerup link) without touching the object
    // the old link pointed at.
    void clearball();
    // The ball has exploded away: a powerup object that still refers to this cell lets go of it,
    // so that nothing it does later lands on whatever ball falls in here next.
    void releaseball();

    bool isempty() const { return kind == 0; }
    bool ismoving() const { return xoffset != 0 || yoffset != 0; }
    void markredraw() { redrawcount = 3; }

    // The countdown runs: it is set, and no animation holds the ball locked.
    bool countsdown() const;
    // A frame of `ms` of the explosion, run for every non-empty cell by the gravity pass: a tick
    // for each reference frame in it while the countdown runs.
    void countdown(game_ballhost* host, int ms);
    // One reference frame of the explosion.
    void tick(game_ballhost* host);
    // Creates and links the powerup object for this ball (the settle pass).
    void activatepowerup(game_ballhost* host);
};
