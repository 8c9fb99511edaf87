#pragma once
#include "game/game_ballkind.h"
#include "game/game_timedpowerup.h"

// Pieces on the grid hardly fall, for longer.
class game_powerup_superpause : public game_timedpowerup {
public:
    int getkind() const override { return game_ballkind_superpause; }
    int getalignment() const override { return game_powerupalignment_benevolent; }
    int duration() const override { return 35; }
};
