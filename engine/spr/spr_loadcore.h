#pragma once
#include "engine/uti/uti_string.h"

class fio_file;
class spr_sprite;

// Largest frame side a sprite file may give; anything above is damaged data.
constexpr int spr_maxframeside = 4096;

// Reads a sprite stream ("BRXS161") positioned at its magic into the sprite's frames:
// 0; -2 bad magic or damaged frame data; -3 a frame's surface was not created; -4 out of
// memory for a frame's pixels. Frames read before a failure stay in the sprite.
int spr_loadcore(spr_sprite* sprite, fio_file& file, int loadflags);

// Whether the file from its position to its end is one whole sprite stream, as spr_loadcore
// reads it, without making a surface: 0, or -2 with why for people ("it ends early", "it is
// damaged", "more follows its end"). The position is then anywhere.
int spr_checkstream(fio_file& file, uti_string* why = nullptr);

// The program-wide text naming the current activity; surfaces made while loading are named
// after it.
uti_string spr_getloadcontext();
void spr_setloadcontext(const uti_string& context);
