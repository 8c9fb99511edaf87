// Parses arbitrary bytes as a RIFF WAVE file; what a successful parse reports must lie inside
// the bytes given.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/snd/snd_wavefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so that a read past the end is caught.
    std::vector<unsigned char> bytes(data, data + size);
    snd_wavefile w;
    if (w.parse(bytes.data(), bytes.size()) != 0) return 0;
    if (w.dataoffset() > bytes.size() || w.datasize() > bytes.size() - w.dataoffset()) std::abort();
    if (w.format().extra.size() > bytes.size()) std::abort();
    unsigned sum = 0;
    for (size_t i = 0; i < w.datasize(); ++i) sum += bytes[w.dataoffset() + i];
    for (unsigned char b : w.format().extra) sum += b;
    volatile unsigned keep = sum;
    (void)keep;
    return 0;
}
