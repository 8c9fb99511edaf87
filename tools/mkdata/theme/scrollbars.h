#pragma once
#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/skin_style.h"

// The parts of a skinned scroll bar: a step button at each end in its four states and the
// slider between them (its track, the track's two ends and the marker), drawn in a skin's
// style. Vertical bars have up and down buttons; horizontal ones left and right.
namespace theme {

struct ButtonArt {
    mtools::SpriteWriter normal, depressed, inactive, over;
};

struct ScrollbarArt {
    ButtonArt topleft, bottomright;
    mtools::SpriteWriter body, topleftend, bottomrightend, marker;
};

// Thickness of the bars the skins ship, in pixels.
constexpr int scrollbar_thickness = 16;

ScrollbarArt scrollbar_art(SkinStyle style, bool vertical);

} // namespace theme
