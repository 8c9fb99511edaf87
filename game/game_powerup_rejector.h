#pragma once
#include "game/game_ballkind.h"
#include "game/game_piecepowerup.h"

// Empties the target's current piece, which then lands at once without score.
class game_powerup_rejector : public game_piecepowerup {
public:
    int getkind() const override { return game_ballkind_rejector; }
    int getalignment() const override { return game_powerupalignment_benevolent; }

protected:
    void apply(game_gridplayer& target) override;
};
