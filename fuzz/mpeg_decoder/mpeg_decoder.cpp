// Decoder over arbitrary bytes: the first four choose the output settings, the access pattern
// and a few seeks; the rest is the stream. Every layer and version is reached through the
// seed corpus (the first frames of the compliance streams).
#include <cstdint>
#include <memory>
#include <vector>

#include "music/alDecoderStream.h"
#include "music/alMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint8_t a = data[0], b = data[1], c = data[2], d = data[3];
    data += 4;
    size -= 4;
    static const int requests[4] = {0, 1, 2, -2};
    bool seekable = a & 1;
    int downsampling = (a >> 1) & 3; // 3 is clamped to 2
    int requested = requests[(a >> 3) & 3];
    int sixteen = (a >> 5) & 1;
    int chunk = (b & 7) ? 1 << (b & 7) : 0;
    int piece = 1 + c * 37;

    alMemoryStream src;
    if (src.open(data, size, alStream::FLAG_READ | (seekable ? alStream::FLAG_SEEK : 0)) < 0) return 0;
    src.setrawlimits(chunk, 0);
    auto dec = std::make_unique<alDecoderStream>();
    int rate = 0, stereo = 0;
    if (dec->open(&src, &rate, &stereo, sixteen, downsampling, requested) < 0) return 0;
    if (b & 0x80) {
        float gain = 0.5f + float(d) / 64.0f;
        dec->control(alDecoderStream::CONTROL_VOLUME, &gain, 0);
    }
    if (b & 0x40) {
        float m[9];
        for (int i = 0; i < 9; i++) m[i] = float((d >> (i % 8)) & 1) - 0.25f * float(i & 1);
        dec->control(alDecoderStream::CONTROL_MATRIX, m, 0);
    }
    if (b & 0x20) {
        float eq[576];
        for (int i = 0; i < 576; i++) eq[i] = float((i + d) % 7) / 3.0f;
        dec->control(alDecoderStream::CONTROL_LINEEQUALISER, eq, 0);
    }
    if (b & 0x10) dec->control(alDecoderStream::CONTROL_SETFASTSEEK, nullptr, 1);
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    int64_t length = dec->control(4, nullptr, 0);
    // Bounded: the output of a short input is small, and at most 400 reads are made.
    for (int round = 0; round < 400; round++) {
        if (round == 40 && (d & 1)) dec->seek(int64_t(d) * 1000);
        if (round == 80 && (d & 2)) dec->seek(length / 2);
        if (round == 120 && (d & 4)) dec->seek(0);
        if (dec->read(buffer.data(), piece) <= 0 && dec->peek(buffer.data(), 1) <= 0) break;
    }
    dec->close();
    return 0;
}
