#pragma once
#include "game/game_powerup.h"

// A powerup whose presence in a grid's active list changes how that grid's players play, for
// its duration; a line on the grid counts the seconds down. The players' code holds the effect.
class game_timedpowerup : public game_powerup {
public:
    void activate() override { effectstart = now(); }
    void tick() override;
    int getembedmode() const override { return embed_placed; }
    int timerallowed() const override { return 0; }
    int haseffect() const override { return 1; }
    // Seconds the effect lasts.
    virtual int duration() const { return 20; }
};
