#pragma once
// Files that programs under test write, read back: whole files, and the pictures of the
// program's PNG writer (RGB, stored deflate blocks, each row led by filter 0).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mt_test {

// The whole file in one read (empty when it cannot be read): pictures are megabytes, and test
// code is built unoptimised.
inline std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return std::string();
    const std::streamoff size = f.tellg();
    if (size <= 0) {
        // Not a plain file with a size: read it as a stream.
        f.clear();
        f.seekg(0);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::string out(size_t(size), '\0');
    f.seekg(0);
    f.read(out.data(), size);
    out.resize(size_t(f.gcount()));
    return out;
}

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    // 0xRRGGBB.
    uint32_t at(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
    }
};

inline uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

// The picture of a PNG the program wrote; empty when the file is not one.
inline RgbPicture readpng(const std::string& path) {
    const std::string png = readfile(path);
    RgbPicture p;
    if (png.size() < 8 || png.compare(1, 3, "PNG") != 0) return p;
    // Appended in place, never through substrings: each would copy the picture once more.
    std::string z;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t n = be32(png, at);
        if (at + 12 + n > png.size()) return RgbPicture{};
        if (png.compare(at + 4, 4, "IHDR") == 0) p.width = int(be32(png, at + 8)), p.height = int(be32(png, at + 12));
        if (png.compare(at + 4, 4, "IDAT") == 0) z.append(png, at + 8, n);
        at += 12 + n;
    }
    std::string raw;
    raw.reserve(z.size());
    for (size_t at = 2; at + 5 <= z.size();) {
        const bool last = z[at] & 1;
        const size_t len = uint8_t(z[at + 1]) | size_t(uint8_t(z[at + 2])) << 8;
        raw.append(z, at + 5, len);
        at += 5 + len;
        if (last) break;
    }
    const size_t row = size_t(p.width) * 3 + 1;
    if (p.width <= 0 || p.height <= 0 || raw.size() != row * size_t(p.height)) return RgbPicture{};
    p.rgb.resize(size_t(p.width) * 3 * size_t(p.height));
    for (size_t y = 0; y < size_t(p.height); ++y)
        std::memcpy(p.rgb.data() + y * (row - 1), raw.data() + y * row + 1, row - 1);
    return p;
}

} // namespace mt_test
