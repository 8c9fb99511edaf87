#pragma once
#include "game/game_powerup.h"

// A powerup that acts on the balls around its own ball once its delay has passed, and then
// ends with its ball exploding.
class game_boardpowerup : public game_powerup {
public:
    // Without a grid or a ball only done; before the delay has passed nothing yet; then the
    // effect and the common finish.
    void activate() override;
    void tick() override { waitthenactivate(); }
    int getembedmode() const override { return embed_placed; }
    int timerallowed() const override { return 1; }
    int haseffect() const override { return 1; }

protected:
    // The effect at the ball, which lies on the grid; nothing for those that only finish.
    virtual void apply() {}
};
