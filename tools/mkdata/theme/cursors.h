#pragma once
#include "tools/lib/sprite_writer.h"

// The mouse cursors and the focus marker: white shapes with a near-black rim, so they show on
// any background. Each frame's offsets put its hot spot at the draw position.
namespace theme {

mtools::SpriteFrame arrowcursor();
mtools::SpriteFrame textcursor();
// A double-headed arrow through the centre, turned by the angle (degrees, y pointing down).
mtools::SpriteFrame sizecursor(double degrees);
// The triangle that points at the focused control, in the accent colour.
mtools::SpriteFrame focusmarker();

} // namespace theme
