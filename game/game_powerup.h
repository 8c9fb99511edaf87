#pragma once
#include <cstdint>
#include "game/game_gridpowerup.h"

class game_gridplayer;

// Whom a powerup serves: counted per player in the results.
enum game_powerupalignment : int {
    game_powerupalignment_neutral = 0,
    game_powerupalignment_benevolent = 1,
    game_powerupalignment_malevolent = 2,
};

// Where a bought ball goes: on top of a column of the target grid, or into the target player's
// next or current piece.
enum game_embedmode : int {
    game_embedmode_top = 0,
    game_embedmode_next = 1,
    game_embedmode_current = 2,
};

// A powerup at work: made for a powerup ball when it activates on a grid (the grid keeps it in
// its active list and steps it every frame until it is done), or made for a purchase whose
// effect acts on a piece at once. Owned and deleted through base pointers; the classes hold no
// resources of their own.
class game_powerup : public game_gridpowerup {
public:
    // What getembedmode answers.
    enum embed {
        embed_placed = 1,  // the ball goes where the purchase's placement says
        embed_onpiece = 2, // applytopiece acts on the target player's piece when bought
    };

    int32_t effectstart = 0; // grid clock second at which a timed effect began
    uint32_t statusline = 0; // id of the grid's line showing the time left; 0 until first shown

    virtual int getalignment() const = 0;
    // The effect of a piece powerup on the target player's pieces; nothing for the others.
    virtual void applytopiece(game_gridplayer* target);
    virtual int getembedmode() const = 0;
    // The shop may set a delay timer.
    virtual int timerallowed() const = 0;
    // 0 for the powerups whose ball kind does all the work (Wildcard, Blocker).
    virtual int haseffect() const = 0;
    // A sparkle now and then at the ball.
    void idle() override;
    // The ball explodes in 10 frames and a decoy shows itself; done in every case.
    void finish() override;

    // The grid line "<name>: <n> second(s) left", made on first use and kept up while it lasts.
    void showtimeleft(int now, int start, int duration);
    // The tick of the board powerups: the effect once the delay has passed.
    void waitthenactivate();
    // The grid clock in whole seconds; 0 without a grid.
    int now() const;
    const char* getname() const;
};
