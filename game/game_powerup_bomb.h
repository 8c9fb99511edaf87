#pragma once
#include "game/game_ballkind.h"
#include "game/game_boardpowerup.h"

// Explodes the balls of the 3 x 3 block around it; other powerup balls are spared.
class game_powerup_bomb : public game_boardpowerup {
public:
    int getkind() const override { return game_ballkind_bomb; }
    int getalignment() const override { return game_powerupalignment_benevolent; }

protected:
    void apply() override;
};
