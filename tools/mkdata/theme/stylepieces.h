#pragma once
#include <cstdint>

#include "tools/lib/style_writer.h"
#include "tools/mkdata/theme/canvas.h"

// What the window-style drawers share: the frame is drawn once on a canvas around a body one
// edge long, then cut into the style's pieces.
namespace theme {

// The length of an edge piece: long enough that an edge takes few blits.
constexpr int style_edge_length = 32;

// Opaque colours that neither the pictures' key (black) nor the slide snapshot's key takes.
uint32_t style_clear_of_keys(uint32_t bgr);
// A part of the canvas as a sprite frame: pixels at least half covered are opaque, mixed with
// the backdrop where they are not whole; the rest are the key.
mtools::SpriteFrame style_cut(const Canvas& c, int x0, int y0, int w, int h, const Colour& backdrop);
// A stretched body: the last column is left out of a stretched draw, so it repeats the one
// before it.
mtools::SpriteFrame style_stretchable(mtools::SpriteFrame f);
mtools::SpriteWriter style_one(mtools::SpriteFrame f);
// The four corners (plain) and four edges (tiled) of a frame drawn on a canvas of
// 2 x border + style_edge_length on each side.
void style_frame_pieces(mtools::StyleWriter& w, const Canvas& c, int border, const Colour& backdrop);

} // namespace theme
