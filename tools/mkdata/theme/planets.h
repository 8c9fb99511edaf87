#pragma once
#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/canvas.h"

namespace theme {

// The adventure's six planets (index 0..5, the world "wrld%04d.mcw" numbered index + 1), the
// sun they circle on the world-select screen, and the six world parts collected on them.
constexpr int planet_count = 6;
// Rotation frames of every planet sprite; the world select shows one per orbit step, so they
// also set how long an orbit takes (the outermost about 17 s, slow enough to click a planet).
constexpr int planet_frames = 64;

// The planet's name and its one-line description, as the pictures show them.
const char* planet_title(int i);
const char* planet_blurb(int i);

mtools::SpriteWriter sun_sprite();                     // "sun.s16", animated
mtools::SpriteWriter planet_sprite(int i);             // "planet%d.s16", turning
mtools::SpriteWriter planet_icon(int i);               // "pln%dicon.s16", a still close-up
mtools::SpriteWriter planet_name_sprite(int i);        // "planet%d_name.s16"
mtools::SpriteWriter planet_description_sprite(int i); // "planet%d_desc.s16"
// The boxes of the world-select panel (data/screens/world.layout) that the name and the
// description are drawn into from their top-left corner: the text stands this far inside.
constexpr int panel_box_width = 200, name_box_height = 40, panel_text_inset = 8;
// The description's lines are at most this wide.
constexpr int description_width = panel_box_width - 2 * panel_text_inset;
mtools::SpriteWriter planet_complete_sprite(); // "pln_complete.s16", on a planet's corner
// "parts.s16": frame 2i the part of world i still missing, 2i + 1 collected.
constexpr int part_cell = 40;
mtools::SpriteWriter parts_sprite();
// "part.s16" of world i: the part waiting on the map's final node.
constexpr int part_size = 32;
mtools::SpriteWriter part_sprite(int world);
// The part drawn at any size, missing (a dark outline) or collected.
void draw_part(Canvas& c, int world, float cx, float cy, float size, bool collected);

} // namespace theme
