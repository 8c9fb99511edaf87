#pragma once
#include "game/game_ballkind.h"
#include "game/game_timedpowerup.h"

// Pieces on the grid fall at twice the speed.
class game_powerup_hyper : public game_timedpowerup {
public:
    int getkind() const override { return game_ballkind_hyper; }
    int getalignment() const override { return game_powerupalignment_malevolent; }
};
