#pragma once
#include <vector>

#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/skin_style.h"

namespace theme {

// The powerups a skin draws, by the game's kind numbers, with the node of "Ball Resources"
// that names each picture. The wildcard (108) and the blocker (123) show their balls.
struct PowerupArt {
    int kind;
    const char* node; // "Powerup - Bomb", ...
};
const std::vector<PowerupArt>& powerup_art();

// The powerup's ball: one frame of ball_size, keyed. A ring in the colour of its side (good
// for the player, bad, or neither) runs round a sign that says what it does.
mtools::SpriteWriter powerup_sprite(SkinStyle style, int kind);
// The same picture at any size.
void draw_powerup(Canvas& c, float cx, float cy, float radius, SkinStyle style, int kind);

} // namespace theme
