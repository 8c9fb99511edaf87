#pragma once
#include <vector>

#include "tools/mkdata/theme/canvas.h"

// Small helpers the picture routines share: more shapes as distances, ways to combine them,
// and a few colour measures.
namespace theme {

float smoothstep(float edge0, float edge1, float x);
// Relative luminance of the colour (0 black .. 1 white), for choosing light or dark marks.
float luminance(const Colour& c);

// A star of n points: outer and inner radius, the first point at angle a0 (radians).
Canvas::Distance star(float cx, float cy, float outer, float inner, int points, float a0);
// An ellipse turned by angle (radians) about its centre.
Canvas::Distance turned_ellipse(float cx, float cy, float rx, float ry, float angle);
// The half-plane below (or, with above, above) the line y = level.
Canvas::Distance below(float level, bool above = false);
// A regular polygon of n corners, the first at angle a0.
Canvas::Distance regular(float cx, float cy, float radius, int corners, float a0);
// The points of a polygon turned by angle about (cx, cy).
std::vector<std::pair<float, float>> turned(std::vector<std::pair<float, float>> pts, float cx, float cy, float angle);
// Union, intersection and difference of shapes.
Canvas::Distance unite(std::vector<Canvas::Distance> parts);
Canvas::Distance intersect(Canvas::Distance a, Canvas::Distance b);
Canvas::Distance subtract(Canvas::Distance a, Canvas::Distance b);
// The shape grown by w pixels on every side (an ink edge drawn under it).
Canvas::Distance grown(Canvas::Distance d, float w);
// The shape moved by (dx, dy).
Canvas::Distance moved(Canvas::Distance d, float dx, float dy);

} // namespace theme
