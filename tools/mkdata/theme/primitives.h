#pragma once
#include "tools/mkdata/theme/canvas.h"

// Composite pieces built from the canvas's shapes: the panel look of dialogs, soft shadows,
// framed boxes and shaded discs. Boxes are x0, y0 inclusive and x1, y1 exclusive.
namespace theme {

// A dialog panel: a gradient of the panel colour, a dark rim and a lit top edge.
void panelbox(Canvas& c, int x0, int y0, int x1, int y1, float radius);
// A soft shadow under a rounded box, offset down and right.
void dropshadow(Canvas& c, int x0, int y0, int x1, int y1, float radius, int offset, float opacity);
// A rounded frame line of the given width along the box's edge.
void frame(Canvas& c, int x0, int y0, int x1, int y1, float radius, float width, const Colour& colour);
// A sphere's disc lit from the top left: diffuse light, a darker rim and a highlight.
void shadeddisc(Canvas& c, float cx, float cy, float radius, Rgb base);

// The frame of a colour-keyed sprite (as Canvas::keyed), with an ordered dither toward the
// display's 16-bit colours, so that smooth gradients show no bands there.
mtools::SpriteFrame dithered(const Canvas& c, float threshold = 0.5f);

} // namespace theme
