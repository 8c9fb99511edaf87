/*
 * Turns float samples into 16-bit ones and wraps them in a WAVE file held in memory. interleave()
 * puts the channels side by side through pcm16(), and wave_bytes() writes the 44-byte header and
 * the samples byte by byte, low byte first, whatever the machine's own order.
 */
#include "tools/mkdata/audio/wave_writer.h"

#include <algorithm>
#include <cmath>

namespace mkaudio {

namespace {

void put16(mtools::Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(mtools::Bytes& out, uint32_t v) {
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}

void puttag(mtools::Bytes& out, const char* tag) { mtools::put_bytes(out, tag, 4); }

} // namespace

// Clamping comes before the scaling, so loud samples saturate instead of wrapping. 0.5 becomes
// 16384 and -1 becomes -32767; -32768 does not occur.
int16_t pcm16(float v) { return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

std::vector<int16_t> interleave(const std::vector<const Signal*>& channels) {
    std::vector<int16_t> out;
    if (channels.empty()) return out;
    const size_t n = channels.front()->size();
    out.reserve(n * channels.size());
    // The first channel sets the length: shorter ones are filled with silence, longer ones cut.
    for (size_t i = 0; i < n; ++i)
        for (const Signal* c : channels) out.push_back(pcm16(i < c->size() ? (*c)[i] : 0.0f));
    return out;
}

mtools::Bytes wave_bytes(const std::vector<int16_t>& interleaved, int channels, int rate) {
    const uint32_t data = uint32_t(interleaved.size() * 2);
    const uint16_t align = uint16_t(channels * 2);
    mtools::Bytes out;
    out.reserve(44 + data);
    puttag(out, "RIFF");
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the "fmt " chunk and 8 of
    // the "data" header, then the samples.
    put32(out, 36 + data);
    puttag(out, "WAVE");
    puttag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, uint16_t(channels));
    put32(out, uint32_t(rate));
    // Bytes per second: for stereo at 44100 Hz, align is 4 and this is 176400.
    put32(out, uint32_t(rate) * align);
    put16(out, align);
    put16(out, 16);
    puttag(out, "data");
    put32(out, data);
    for (int16_t v : interleaved) put16(out, uint16_t(v));
    return out;
}

mtools::Bytes wave_bytes(const Signal& mono) { return wave_bytes(interleave({&mono}), 1, mono.rate()); }

} // namespace mkaudio
