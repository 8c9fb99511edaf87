#pragma once
#include "game/game_ballkind.h"
#include "game/game_timedpowerup.h"

// Sideways moves seldom start and the soft drop is off.
class game_powerup_sluggish : public game_timedpowerup {
public:
    int getkind() const override { return game_ballkind_sluggish; }
    int getalignment() const override { return game_powerupalignment_malevolent; }
};
