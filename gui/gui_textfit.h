#pragma once
#include "engine/uti/uti_string.h"

class spr_font;

// Texts made to fit a width in a font, the one way every window does it.

// The text on as many lines as it needs, each no wider than width: lines break between words,
// a path also after each of its separators (so that a name in it stays whole), a word wider
// than the width where it stops fitting; the text's own line feeds stay. Without a font or a
// width the text as it is.
uti_string gui_wraptext(spr_font* font, const uti_string& text, int width);
