#include "game/game_messageline.h"
#include <algorithm>

bool game_messageline::update(int frametime) {
    if (life > 0) {
        life -= std::max(frametime, 1);
        return true;
    }
    return ++fadecount < fadeframes;
}
