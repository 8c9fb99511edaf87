/*
 * Declares a malevolent piece powerup that overrides only its kind, its alignment and the change
 * it applies to a target.
 */
#pragma once
#include "game/game_ballkind.h"
#include "game/game_piecepowerup.h"

// Makes the target's current piece invisible.
class game_powerup_vaporizer : public game_piecepowerup {
public:
    int getkind() const override { return game_ballkind_vaporizer; }
    int getalignment() const override { return game_powerupalignment_malevolent; }

protected:
    void apply(game_gridplayer& target) override;
};
