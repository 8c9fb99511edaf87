#pragma once
#include "tools/lib/sprite_writer.h"

namespace theme {

// The players' portraits, "PORT0000.s16" onwards: friendly faces and characters, each on a
// backdrop of its own. Square and opaque (the player rows key out pure green, the map draws
// them shrunk to 40 x 40, so they halve cleanly); port0000 is the fallback portrait.
constexpr int portrait_size = 80;
constexpr int portrait_count = 12;
mtools::SpriteWriter portrait_sprite(int n); // n = 0 .. portrait_count - 1

} // namespace theme
