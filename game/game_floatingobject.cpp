#include "game/game_floatingobject.h"

void game_floatingobject::tick() {
    const int before = life;
    yoffset -= 100;
    --life;
    if (before < 2) die();
}
