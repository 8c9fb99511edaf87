#pragma once
#include "game/game_ballkind.h"
#include "game/game_boardpowerup.h"

// Turns its row one column to the right: the rightmost ball comes back on the left.
class game_powerup_shiftright : public game_boardpowerup {
public:
    int getkind() const override { return game_ballkind_shiftright; }
    int getalignment() const override { return game_powerupalignment_neutral; }

protected:
    void apply() override;
};
