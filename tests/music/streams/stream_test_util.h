// Small helpers shared by the stream suites.
#pragma once

#include <cstdint>
#include <vector>

#include "music/alMemoryStream.h"

inline std::vector<unsigned char> pattern(size_t n, unsigned seed = 1)
{
    std::vector<unsigned char> v(n);
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    return v;
}

constexpr int kReadSeek = alStream::FLAG_READ | alStream::FLAG_SEEK;
constexpr int kReadWriteFile =
    alStream::FLAG_READ | alStream::FLAG_WRITE | alStream::FLAG_SEEK | alStream::FLAG_RWFILE;
