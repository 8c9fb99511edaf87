// Polyphase synthesis of 32, 16 or 8 subbands (full, half and quarter rate): a fast DCT into a
// ring of 16 slots per channel, then windowing with the 8-term cosine-series window.
#pragma once

#include <cstdint>

class alMpxSynth {
public:
    alMpxSynth();

    // Clears the ring of both channels.
    void reset();
    // One channel's slots: in[slot][32] subband values (the lowest 32 >> d are used), out
    // gets slots x (32 >> d) samples in the 16-bit scale.
    void run(int channel, int downsampling, const float (*in)[32], int slots, float* out);

    // The window for a rate, 512 >> d entries in the standard order (signs included).
    const float* window(int downsampling) const { return window_[downsampling]; }
    // w(n) of the cosine series, n from 0 to 512.
    static double cosinewindow(int n);

private:
    template <int M>
    void slot(int channel, const float* in, float* out);

    alignas(32) float ring_[2][16][64];
    int index_[2];
    alignas(32) float window_[3][512];
};
