#pragma once
#include "tools/lib/sprite_writer.h"

namespace theme {

// The small marks on list rows: "local.s16" (this computer's team, grid or player) and
// "ready.s16" (ready to start), side by side in a team row; "crown.s16" for the winner's rank.
constexpr int row_marker_size = 16;
mtools::SpriteWriter local_marker();
mtools::SpriteWriter ready_marker();
mtools::SpriteWriter crown_sprite();

} // namespace theme
