/*
 * Makes repeatable noise without tables or stored state: a lattice point's value is hashed from
 * its coordinates and the seed whenever it is needed. The noise functions blend the corners of the
 * cell around a point, and the fractal ones add rescaled copies of that noise. Changing a
 * multiplier or shift in the hash changes every field.
 */
#include "tools/mkdata/theme/noise.h"

#include <cmath>

namespace theme {

namespace {

uint32_t mixbits(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// A different multiplier for each axis keeps (1, 2) and (2, 1) from hashing alike.
float lattice(int x, int y, int z, uint32_t seed) {
    const uint32_t h =
        mixbits(uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ uint32_t(z) * 0xCB1AB31Fu ^ seed * 0x9E3779B1u);
    // The top 24 bits fit a float exactly, so the result can be 0 but stays below 1.
    return float(h >> 8) / float(1u << 24);
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
float smooth(float t) { return t * t * (3 - 2 * t); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

float hash01(uint32_t a, uint32_t b, uint32_t c) { return lattice(int(a), int(b), int(c), 0x51ED27u); }

float noise3(float x, float y, float z, uint32_t seed) {
    // With floor, -0.25 lies in cell -1 at 0.75; a plain cast would give cell 0 and a negative
    // offset.
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const float tx = smooth(x - fx), ty = smooth(y - fy), tz = smooth(z - fz);
    auto plane = [&](int k) {
        const float a = lerp(lattice(ix, iy, k, seed), lattice(ix + 1, iy, k, seed), tx);
        const float b = lerp(lattice(ix, iy + 1, k, seed), lattice(ix + 1, iy + 1, k, seed), tx);
        return lerp(a, b, ty);
    };
    return lerp(plane(iz), plane(iz + 1), tz);
}

// Equals noise3 at a z of 0 with the same seed.
float noise2(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = smooth(x - fx), ty = smooth(y - fy);
    const float a = lerp(lattice(ix, iy, 0, seed), lattice(ix + 1, iy, 0, seed), tx);
    const float b = lerp(lattice(ix, iy + 1, 0, seed), lattice(ix + 1, iy + 1, 0, seed), tx);
    return lerp(a, b, ty);
}

float fbm2(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * noise2(x, y, seed + uint32_t(i) * 101u);
        total += weight;
        x *= 2, y *= 2, weight *= 0.5f;
    }
    // Dividing by the weights used, 0.875 for three octaves, brings the sum back to 0..1; no
    // octaves give 0.
    return total > 0 ? sum / total : 0;
}

float fbm3(float x, float y, float z, int octaves, uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * noise3(x, y, z, seed + uint32_t(i) * 101u);
        total += weight;
        x *= 2, y *= 2, z *= 2, weight *= 0.5f;
    }
    return total > 0 ? sum / total : 0;
}

} // namespace theme
