#pragma once
#include "game/game_ballkind.h"
#include "game/game_boardpowerup.h"

// Turns its row one column to the left: the leftmost ball comes back on the right.
class game_powerup_shiftleft : public game_boardpowerup {
public:
    int getkind() const override { return game_ballkind_shiftleft; }
    int getalignment() const override { return game_powerupalignment_neutral; }

protected:
    void apply() override;
};
