#pragma once
#include "game/game_ballkind.h"
#include "game/game_boardpowerup.h"

// Explodes every cell of its column, whatever it holds.
class game_powerup_jackhammer : public game_boardpowerup {
public:
    int getkind() const override { return game_ballkind_jackhammer; }
    int getalignment() const override { return game_powerupalignment_benevolent; }

protected:
    void apply() override;
};
