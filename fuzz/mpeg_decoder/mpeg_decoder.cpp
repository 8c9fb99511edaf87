// Decoder over arbitrary bytes: the first four choose the output settings, the access pattern
// and a few seeks; the rest is the stream. Every layer and version is reached through the
// seed corpus (the first frames of the compliance streams).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "music/alMpxDecoder.h"

namespace {

class source : public alMpxSource {
public:
    source(const uint8_t* data, size_t size, bool seekable, int chunk)
        : data_(data), size_(size), seekable_(seekable), chunk_(chunk) {}
    int read(void* buffer, int length) override
    {
        int n = peek(buffer, length);
        pos_ += size_t(n);
        return n;
    }
    int peek(void* buffer, int length) override
    {
        if (length <= 0 || pos_ >= size_)
            return 0;
        size_t n = std::min(size_t(length), size_ - pos_);
        if (chunk_ > 0)
            n = std::min(n, size_t(chunk_));
        std::memcpy(buffer, data_ + pos_, n);
        return int(n);
    }
    bool seekable() override { return seekable_; }
    int64_t seek(int64_t p) override
    {
        if (seekable_)
            pos_ = size_t(std::clamp<int64_t>(p, 0, int64_t(size_)));
        return int64_t(pos_);
    }
    int64_t position() override { return int64_t(pos_); }
    int64_t length() override { return seekable_ ? int64_t(size_) : 0; }
    bool ended() override { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool seekable_;
    int chunk_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint8_t a = data[0], b = data[1], c = data[2], d = data[3];
    data += 4;
    size -= 4;
    static const int requests[4] = {0, 1, 2, -2};
    bool seekable = a & 1;
    int downsampling = (a >> 1) & 3;   // 3 is clamped to 2
    int requested = requests[(a >> 3) & 3];
    int sixteen = (a >> 5) & 1;
    int chunk = (b & 7) ? 1 << (b & 7) : 0;
    int piece = 1 + c * 37;

    source src(data, size, seekable, chunk);
    auto owner = std::make_unique<alMpxDecoder>();
    alMpxDecoder& dec = *owner;
    int rate = 0, stereo = 0;
    if (dec.open(&src, &rate, &stereo, sixteen, downsampling, requested) < 0)
        return 0;
    if (b & 0x80) {
        float gain = 0.5f + float(d) / 64.0f;
        dec.setvolume(&gain);
    }
    if (b & 0x40) {
        float m[9];
        for (int i = 0; i < 9; i++)
            m[i] = float((d >> (i % 8)) & 1) - 0.25f * float(i & 1);
        dec.setmatrix(m);
    }
    if (b & 0x20) {
        float eq[576];
        for (int i = 0; i < 576; i++)
            eq[i] = float((i + d) % 7) / 3.0f;
        dec.setlineequaliser(eq);
    }
    if (b & 0x10)
        dec.setfastseek(1);
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    // Bounded: the output of a short input is small, and at most 400 reads are made.
    for (int round = 0; round < 400; round++) {
        if (round == 40 && (d & 1))
            dec.seek(int64_t(d) * 1000);
        if (round == 80 && (d & 2))
            dec.seek(dec.length() / 2);
        if (round == 120 && (d & 4))
            dec.seek(0);
        if (dec.read(buffer.data(), piece) <= 0 && dec.peek(buffer.data(), 1) <= 0)
            break;
    }
    return 0;
}
