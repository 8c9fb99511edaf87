#pragma once
#include <cstdint>

// Smooth pseudo-random fields for textures (paper grain, planet surfaces, map terrain). Each
// is a pure function of its inputs and the seed, so every build draws the same pictures.
namespace theme {

// Value noise in 0..1 on an integer lattice, smoothly interpolated.
float noise2(float x, float y, uint32_t seed);
float noise3(float x, float y, float z, uint32_t seed);
// Fractal sums of octaves (each twice the frequency and half the weight), in 0..1.
float fbm2(float x, float y, int octaves, uint32_t seed);
float fbm3(float x, float y, float z, int octaves, uint32_t seed);
// A hash of the values in 0..1, for one-off random choices.
float hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);

} // namespace theme
