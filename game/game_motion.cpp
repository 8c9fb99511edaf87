/*
 * Reads a frame's length from the timer and holds it to 1..100 ms; without a timer, integer
 * division gives 1000 / 70 = 14.
 */
#include "game/game_motion.h"

#include "engine/tim/tim_manager.h"

namespace {
constexpr int shortestframe = 1, longestframe = 100;
} // namespace

int game_framelength(const tim_manager* timer) {
    if (!timer) return 1000 / plat::game_frames_per_second;
    return std::clamp<int>(timer->getframetime(), shortestframe, longestframe);
}
