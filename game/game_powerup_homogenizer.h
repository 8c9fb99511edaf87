#pragma once
#include "game/game_ballkind.h"
#include "game/game_piecepowerup.h"

// Turns the balls of the target's next piece into one colour.
class game_powerup_homogenizer : public game_piecepowerup {
public:
    int getkind() const override { return game_ballkind_homogenizer; }
    int getalignment() const override { return game_powerupalignment_neutral; }

protected:
    void apply(game_gridplayer& target) override;
};
