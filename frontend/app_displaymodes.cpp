/*
 * Compares display modes with the menus' mode and selects the driver whose mode list is consulted.
 */
#include "frontend/app_displaymodes.h"

#include <algorithm>

bool app_isgamemode(const vga_displaymode& mode) {
    return mode.width >= app_menumode.width && mode.height >= app_menumode.height && mode.bpp >= app_menumode.bpp;
}

// The result points into the array passed in, so it holds only while that array lives unchanged.
const vga_displaydriver* app_displaydriver(const vga_displaydriverarray& drivers) {
    for (const vga_displaydriver& d : drivers)
        if (std::all_of(std::begin(d.guid), std::end(d.guid), [](uint8_t b) { return b == 0; })) return &d;
    return drivers.empty() ? nullptr : &drivers.front();
}

// Needs an exact match: 1024x768x32 is refused when only 1024x768x16 is listed.
bool app_offersmode(const vga_displaydriver& driver, const vga_displaymode& mode) {
    if (!app_isgamemode(mode)) return false;
    return std::any_of(driver.modes.begin(), driver.modes.end(), [&](const vga_displaymode& m) {
        return m.width == mode.width && m.height == mode.height && m.bpp == mode.bpp;
    });
}
