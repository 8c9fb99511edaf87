#pragma once
#include "game/game_ballkind.h"
#include "game/game_piecepowerup.h"

// Gives the target a new random next piece.
class game_powerup_creator : public game_piecepowerup {
public:
    int getkind() const override { return game_ballkind_creator; }
    int getalignment() const override { return game_powerupalignment_neutral; }

protected:
    void apply(game_gridplayer& target) override;
};
