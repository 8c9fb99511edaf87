#pragma once
#include "game/game_ballkind.h"
#include "game/game_boardpowerup.h"

// Does nothing beyond the common finish.
class game_powerup_shiftup : public game_boardpowerup {
public:
    int getkind() const override { return game_ballkind_shiftup; }
    int getalignment() const override { return game_powerupalignment_neutral; }
};
