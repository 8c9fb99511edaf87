#pragma once
#include "game/game_powerup.h"

class game_grid;

// A powerup that changes a target player's current or next piece once, when it is bought. The
// purchase sets its grid to the buyer's, where its message appears.
class game_piecepowerup : public game_powerup {
public:
    // Nothing without a target player.
    void applytopiece(game_gridplayer* target) override;
    void activate() override {}
    void tick() override {}
    int getembedmode() const override { return embed_onpiece; }
    int timerallowed() const override { return 0; }
    int haseffect() const override { return 1; }

protected:
    virtual void apply(game_gridplayer& target) = 0;
    // The colours of the target's grid (of the buyer's while the target has none).
    int colours(const game_gridplayer& target) const;
    // "<name>: <what>" on the buyer's grid.
    void say(const char* what) const;
};
