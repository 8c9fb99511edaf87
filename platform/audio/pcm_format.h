#pragma once
#include <cstdint>

namespace plat {

// The format of samples handed to the audio layer: the fields a WAVE "fmt " chunk carries.
// The mixer plays linear PCM (tag 1) of 8 bits (unsigned) or 16 bits (signed, little-endian),
// mono or stereo, interleaved, at rates from 1,000 to 192,000 Hz.
struct PcmFormat {
    int tag = 1;
    int channels = 2;
    int rate = 44100;
    int bits = 16;
    int block_align = 4;    // bytes of one frame: channels x bits / 8
    int avg_bytes = 176400; // rate x block_align

    static constexpr int min_rate = 1000;
    static constexpr int max_rate = 192000;

    static PcmFormat pcm(int rate, int channels, int bits) {
        PcmFormat f;
        f.channels = channels;
        f.rate = rate;
        f.bits = bits;
        f.block_align = channels * bits / 8;
        f.avg_bytes = rate * f.block_align;
        return f;
    }

    // True when the mixer can play it (the average byte rate is informative and not checked).
    bool playable() const {
        return tag == 1 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= min_rate &&
               rate <= max_rate && block_align == channels * bits / 8;
    }
};

} // namespace plat
