// Layers I and II: one frame's allocations, scale factors and samples into subband slots.
#pragma once

#include "music/alMpxBits.h"
#include "music/alMpxHeader.h"

class alMpxLayer12 {
public:
    alMpxLayer12();

    // 12 slots from slot0 on; the bits start after the header and CRC.
    void decodelayer1(alMpxBits& bits, const alMpxHeader& h, float (*out)[36][32], int slot0);
    // All 36 slots.
    void decodelayer2(alMpxBits& bits, const alMpxHeader& h, float (*out)[36][32]);

    // 2.0 x 2^(-i/3) for i = 0 to 62; entry 63 is 0.
    float scale[64];

private:
    int alloc_[2][32];
    int scf_[2][32][3];
    int scfsi_[2][32];
};
