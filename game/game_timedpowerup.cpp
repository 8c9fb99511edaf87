/*
 * Ends the effect once its duration has passed, otherwise updates the countdown.
 */
#include "game/game_timedpowerup.h"

void game_timedpowerup::tick() {
    const int second = now();
    if (second - effectstart >= duration()) {
        finish();
        return;
    }
    showtimeleft(second, effectstart, duration());
}
