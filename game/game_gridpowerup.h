#pragma once
#include <cstdint>
#include "game/game_ballhost.h"

class game_grid;

// What a grid needs of an active powerup. The powerup classes derive from this; the grid keeps
// them in its active list from the ball's activation until they are done.
class game_gridpowerup : public game_cellpowerup {
public:
    virtual ~game_gridpowerup() = default;

    int32_t decoy = 0;      // never takes effect
    int32_t delaytimer = 0; // seconds to wait after arming; 0 = none
    int32_t armed = 0;      // grid clock second of arming
    int32_t done = 0;       // finished: the grid removes and deletes it
    game_grid* grid = nullptr;

    virtual int getkind() const = 0;
    // The effect on the board, or the start of a timed effect.
    virtual void activate() = 0;
    // Every frame while active and not a decoy.
    virtual void tick() = 0;
    // Every frame for every active powerup.
    virtual void idle() = 0;
    // The common end: the ball explodes, a decoy shows itself; done.
    virtual void finish() = 0;

    void setstarttime(int now) { armed = now; }
    bool timerexpired(int now) const { return delaytimer == 0 || now - armed > delaytimer; }
};
