#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/image.h"

namespace plat {

// Writes frames as 8-bit RGB PNG files (uncompressed deflate blocks: small code, any viewer).
class PngWriter {
public:
    static std::vector<uint8_t> encode(const Image& image);
    // False when the file cannot be written completely.
    static bool write(const Image& image, const std::string& path);
};

} // namespace plat
