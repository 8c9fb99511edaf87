#pragma once
#include "game/game_ballkind.h"
#include "game/game_piecepowerup.h"

// Refills the target's next piece with random balls here and there.
class game_powerup_mutator : public game_piecepowerup {
public:
    int getkind() const override { return game_ballkind_mutator; }
    int getalignment() const override { return game_powerupalignment_neutral; }

protected:
    void apply(game_gridplayer& target) override;
};
