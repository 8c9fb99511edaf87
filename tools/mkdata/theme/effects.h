#pragma once
#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/skin_style.h"

namespace theme {

// The effect and overlay pictures of a skin ("Explosion Resources", "Misc. Resources" and
// "General Info\Skin Thumbnail").

// "Explo 1".."Explo 5" (n = 1..5): glows over black, for additive blending; the game stretches
// them to twice their size over a cell.
mtools::SpriteWriter explosion_sprite(SkinStyle style, int n);
// "Sparkle": twinkles, of which the game shows a random frame at a time.
mtools::SpriteWriter sparkle_sprite(SkinStyle style);
// "Fake": the word that rises from a decoy.
mtools::SpriteWriter fake_sprite(SkinStyle style);
// "Powerup Select": a marker around a cell.
mtools::SpriteWriter powerup_select_sprite(SkinStyle style);
// "Game Over", "Level Complete", "Ready" and "Begin": drawn centred over a grid, fading.
mtools::SpriteWriter game_over_sprite(SkinStyle style);
mtools::SpriteWriter level_complete_sprite(SkinStyle style);
mtools::SpriteWriter ready_sprite(SkinStyle style);
mtools::SpriteWriter begin_sprite(SkinStyle style);
// The skin's thumbnail in player setup: a corner of a game in the skin's look.
constexpr int thumbnail_width = 128, thumbnail_height = 96;
mtools::SpriteWriter skin_thumbnail(SkinStyle style);

} // namespace theme
