#pragma once
#include "game/game_ballkind.h"
#include "game/game_timedpowerup.h"

// Pieces on the grid fall at half speed.
class game_powerup_sloth : public game_timedpowerup {
public:
    int getkind() const override { return game_ballkind_sloth; }
    int getalignment() const override { return game_powerupalignment_benevolent; }
};
