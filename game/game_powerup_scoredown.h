#pragma once
#include "game/game_ballkind.h"
#include "game/game_timedpowerup.h"

// Docker: points paid to the grid's players are halved.
class game_powerup_scoredown : public game_timedpowerup {
public:
    int getkind() const override { return game_ballkind_scoredown; }
    int getalignment() const override { return game_powerupalignment_malevolent; }
};
