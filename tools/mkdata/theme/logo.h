#pragma once
#include "tools/lib/sprite_writer.h"

namespace theme {

// "kitelogo.s16": the maker's mark for the opening titles, shown once centred on a black
// screen: a kite on the wind with its tail, and the name.
mtools::SpriteWriter maker_logo();

} // namespace theme
