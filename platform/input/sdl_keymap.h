#pragma once
#include <cstdint>

namespace plat {

// The key code (platform/input/key_codes.h) of an SDL scancode, by the key's place on the
// keyboard; 0 for scancodes without one.
uint8_t key_from_sdl_scancode(int scancode);

} // namespace plat
