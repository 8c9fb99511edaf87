#pragma once
#include "game/game_ballkind.h"
#include "game/game_boardpowerup.h"

// Fills the grid's top row with black balls.
class game_powerup_blockerrow : public game_boardpowerup {
public:
    int getkind() const override { return game_ballkind_blockerrow; }
    int getalignment() const override { return game_powerupalignment_malevolent; }

protected:
    void apply() override;
};
