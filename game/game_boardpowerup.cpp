/*
 * Holds a board powerup back until its timer has expired, then runs the effect before the common
 * finish.
 */
#include "game/game_boardpowerup.h"

void game_boardpowerup::activate() {
    if (!grid || !cell) {
        done = 1;
        return;
    }
    if (!timerexpired(now())) return;
    apply();
    finish();
}
