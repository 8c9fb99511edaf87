#pragma once
#include <cstdint>
#include <vector>

#include "engine/uti/uti_string.h"
#include "platform/video/video_types.h"

struct vga_displaymode {
    int32_t width = 0, height = 0, bpp = 0;
};

struct vga_3ddevice {
    uti_string name, description;
    uint8_t guid[16] = {};
};

// One enumerated display driver with its modes and 3D devices; the primary driver's identity
// is all zero. Listed as "%s (%s)" of name and description.
struct vga_displaydriver {
    std::vector<vga_displaymode> modes;
    std::vector<vga_3ddevice> devices;
    uint8_t guid[16] = {};
    uti_string name, description;
};

using vga_displaydriverarray = std::vector<vga_displaydriver>;

// Adds one enumerated driver to the list, with its modes and 3D devices; 1 = go on.
int vga_displaydriverarray_enumerate(const plat::DriverInfo& driver, vga_displaydriverarray& list);
