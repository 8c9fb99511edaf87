#pragma once
#include "game/game_ballkind.h"
#include "game/game_piecepowerup.h"

// Makes the target's next piece the same kinds as its current piece.
class game_powerup_duplicator : public game_piecepowerup {
public:
    int getkind() const override { return game_ballkind_duplicator; }
    int getalignment() const override { return game_powerupalignment_neutral; }

protected:
    void apply(game_gridplayer& target) override;
};
