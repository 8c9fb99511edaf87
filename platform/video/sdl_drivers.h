#pragma once
#include <vector>

#include "platform/video/video_types.h"

namespace plat {

// SDL's displays as display drivers, with SDL's video subsystem up: one driver per display (the
// first is the primary, without an identity; the others are named by their index and name),
// each with the display's resolutions at 16 and 32 bits per pixel (frames are converted and
// scaled for the display, so 800 x 600 is always among them), and SDL's renderers as the 3D
// devices (the software rasteriser draws; the renderer shows its frames). False when SDL
// reports no display.
bool sdl_list_drivers(std::vector<DriverInfo>& out);

} // namespace plat
