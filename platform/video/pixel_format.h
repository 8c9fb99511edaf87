#pragma once
#include <cstdint>

namespace plat {

// A direct-colour pixel layout: bits per pixel and the three channel masks.
struct PixelFormat {
    int bpp = 0;
    uint32_t r_mask = 0, g_mask = 0, b_mask = 0;

    static constexpr PixelFormat rgb565() { return {16, 0xF800, 0x07E0, 0x001F}; }
    static constexpr PixelFormat rgb555() { return {16, 0x7C00, 0x03E0, 0x001F}; }
    static constexpr PixelFormat xrgb8888() { return {32, 0xFF0000, 0x00FF00, 0x0000FF}; }

    int bytes_per_pixel() const { return bpp / 8; }
    bool operator==(const PixelFormat&) const = default;

    // Channels 0..255 of a raw pixel; narrow fields are widened by repeating their top bits so
    // that a full field reads as 255.
    void to_rgb(uint32_t raw, uint8_t& r, uint8_t& g, uint8_t& b) const;
    // The raw pixel nearest to 8-bit channels (each channel truncated to its field).
    uint32_t from_rgb(uint8_t r, uint8_t g, uint8_t b) const;
    // Re-expresses a raw pixel of this format in another one.
    uint32_t convert_to(const PixelFormat& other, uint32_t raw) const;
};

} // namespace plat
