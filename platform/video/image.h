#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// A shown frame as the player sees it: 0xAARRGGBB pixels, rows top first.
struct Image {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> argb;

    uint32_t at(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? argb[size_t(y) * size_t(width) + size_t(x)] : 0;
    }
};

} // namespace plat
