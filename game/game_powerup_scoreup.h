#pragma once
#include "game/game_ballkind.h"
#include "game/game_timedpowerup.h"

// Bonuser: points paid to the grid's players are doubled.
class game_powerup_scoreup : public game_timedpowerup {
public:
    int getkind() const override { return game_ballkind_scoreup; }
    int getalignment() const override { return game_powerupalignment_benevolent; }
};
