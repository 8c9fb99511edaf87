#pragma once
#include "game/game_ballkind.h"
#include "game/game_powerup.h"

// A wildcard ball: the ball kind does the work, so there is nothing to do or show. Bought
// balls of this kind are held as plain balls, which never activate; the object is made only for
// the purchase.
class game_powerup_wildcard : public game_powerup {
public:
    int getkind() const override { return game_ballkind_pwrwildcard; }
    int getalignment() const override { return game_powerupalignment_benevolent; }
    void activate() override {}
    void tick() override {}
    void idle() override {}
    int getembedmode() const override { return embed_placed; }
    int timerallowed() const override { return 0; }
    int haseffect() const override { return 0; }
};
