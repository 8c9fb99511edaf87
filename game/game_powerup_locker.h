#pragma once
#include "game/game_ballkind.h"
#include "game/game_timedpowerup.h"

// Pieces on the grid cannot be turned.
class game_powerup_locker : public game_timedpowerup {
public:
    int getkind() const override { return game_ballkind_locker; }
    int getalignment() const override { return game_powerupalignment_malevolent; }
};
