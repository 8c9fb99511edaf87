#pragma once
// What the display window and the start-up agree on about the game's display modes.
#include "engine/vga/vga_displaydriver.h"

// The menus' mode, which is also the smallest the game's screens are laid out for.
constexpr vga_displaymode app_menumode{800, 600, 16};

// At least 800 x 600 and 16 bits per pixel.
bool app_isgamemode(const vga_displaymode& mode);
// The driver the display runs on: the primary one (all-zero identity), else the first; null
// when there is none.
const vga_displaydriver* app_displaydriver(const vga_displaydriverarray& drivers);
// The driver lists the mode and it is a game mode.
bool app_offersmode(const vga_displaydriver& driver, const vga_displaymode& mode);
