#pragma once
#include "tools/mkdata/theme/canvas.h"

namespace theme {

// The colours a pictogram is drawn in: its main ink, and the colour of the ground it sits on
// (for cut-outs such as a keyhole or a ghost's eyes).
struct Ink {
    Colour main;
    Colour ground;
};

// The sign of a powerup kind (100..126, the game's numbers) centred at (cx, cy); unit scales
// it (1 for a ball of 32 pixels). Kinds without a sign draw nothing.
void draw_pictogram(Canvas& c, int kind, float cx, float cy, float unit, const Ink& ink);

} // namespace theme
