/*
 * Converts raw pixels between channel-mask layouts by way of 8-bit red, green and blue; unless the
 * formats are equal, bits outside the three masks become zero.
 */
#include "platform/video/pixel_format.h"

#include <bit>

namespace plat {

namespace {

uint8_t widen(uint32_t raw, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    // Describes the channel only if the mask's bits are contiguous.
    int width = std::popcount(mask);
    uint32_t v = (raw & mask) >> shift;
    if (width >= 8) return uint8_t(v >> (width - 8));
    uint32_t out = v << (8 - width);
    // Repeats the channel's bits downward so full scale reaches 255: five bits 10000 become
    // 10000100.
    for (int have = width; have < 8; have += width) out |= out >> width;
    return uint8_t(out);
}

uint32_t narrow(uint8_t c, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    int width = std::popcount(mask);
    // Truncates, so a channel of up to eight bits survives widen then narrow.
    uint32_t v = width >= 8 ? uint32_t(c) << (width - 8) : uint32_t(c) >> (8 - width);
    return (v << shift) & mask;
}

} // namespace

void PixelFormat::to_rgb(uint32_t raw, uint8_t& r, uint8_t& g, uint8_t& b) const {
    r = widen(raw, r_mask);
    g = widen(raw, g_mask);
    b = widen(raw, b_mask);
}

uint32_t PixelFormat::from_rgb(uint8_t r, uint8_t g, uint8_t b) const {
    return narrow(r, r_mask) | narrow(g, g_mask) | narrow(b, b_mask);
}

uint32_t PixelFormat::convert_to(const PixelFormat& other, uint32_t raw) const {
    if (other == *this) return raw;
    uint8_t r, g, b;
    to_rgb(raw, r, g, b);
    return other.from_rgb(r, g, b);
}

} // namespace plat
