/*
 * Only answers for the powerup's kind, its helpful alignment and its own duration of 15.
 */
#pragma once
#include "game/game_ballkind.h"
#include "game/game_timedpowerup.h"

// Pieces on the grid hardly fall.
class game_powerup_pause : public game_timedpowerup {
public:
    int getkind() const override { return game_ballkind_pause; }
    int getalignment() const override { return game_powerupalignment_benevolent; }
    int duration() const override { return 15; }
};
