#include "game/game_messageline.h"
#include <algorithm>

bool game_messageline::update(int frametime) {
    if (life > 0) {
        life -= std::max(frametime, 1);
        return true;
    }
    return ++fadecount < fadeframes;
}

uint32_t game_messageline::newid() {
    static uint32_t last = 0;
    if (++last == 0) ++last; // 0 stands for no line
    return last;
}
