/*
 * Holds plain capability values that start at zero, are filled from the platform's record and are
 * then read directly or printed.
 */
#pragma once
#include <cstdint>

#include "platform/video/video_types.h"

// A summary of the display hardware, for the log.
class vga_gfxcaps {
public:
    // Assigning a fresh object resets each field through its own initialiser, so a field added
    // later is covered too.
    void clear() { *this = vga_gfxcaps(); }
    void fill(const plat::DeviceCaps& caps);
    void printall() const;

    int32_t overlays = 0;
    int32_t maxvisibleoverlays = 0;
    int32_t alignboundarysrc = 0, alignsizesrc = 0;
    int32_t alignboundarydest = 0, alignsizedest = 0;
    int32_t alignstride = 0;
    int32_t minoverlaystretch = 0, maxoverlaystretch = 0;
    uint8_t destcolorkeying = 0;
    uint8_t srccolorkeying = 0;
    uint32_t totalvideomemory = 0;
    uint8_t hardware = 0;
    uint8_t colorfill = 0;
};
