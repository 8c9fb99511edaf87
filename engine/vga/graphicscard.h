#pragma once
#include <cstdint>

// Pixel-format helpers of the display hardware.
class graphicscard {
public:
    // Bit counts of the three channels from their masks (each contiguous, smallest first).
    static void masktonumbits(uint32_t rmask, uint32_t gmask, uint32_t bmask, uint8_t& rbits, uint8_t& gbits,
                              uint8_t& bbits);
};
