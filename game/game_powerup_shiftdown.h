#pragma once
#include "game/game_ballkind.h"
#include "game/game_boardpowerup.h"

// Moves the bottom ball of its column to the top of the column's stack.
class game_powerup_shiftdown : public game_boardpowerup {
public:
    int getkind() const override { return game_ballkind_shiftdown; }
    int getalignment() const override { return game_powerupalignment_neutral; }

protected:
    void apply() override;
};
