/*
 * Builds the shared engine on the first call; later calls return the same object.
 */
#include "game/game_engine.h"

game_engine& game_getengine() {
    static game_engine engine;
    return engine;
}
