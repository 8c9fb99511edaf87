/*
 * Lifts an effect step by step and ends it when its life is spent: a life of 20 gives 20 steps and
 * a rise of two cells.
 */
#include "game/game_floatingobject.h"

void game_floatingobject::tick(int frames) {
    for (int i = 0; i < frames && isalive(); ++i) step();
}

void game_floatingobject::step() {
    const int before = life;
    yoffset -= 100;
    --life;
    if (before < 2) die();
}
