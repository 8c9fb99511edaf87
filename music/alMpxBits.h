// Most-significant-bit-first reader over a byte buffer that carries at least 8 zero bytes past
// its limit, so a read near or past the end never leaves the buffer: it returns zero bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class alMpxBits {
public:
    alMpxBits() = default;
    alMpxBits(const uint8_t* data, size_t limitbits, size_t position)
        : data_(data), limit_(limitbits), pos_(position) {}

    // The next 32 bits without consuming them.
    uint32_t peek32() const {
        size_t p = pos_ < limit_ ? pos_ : limit_;
        uint64_t v;
        std::memcpy(&v, data_ + (p >> 3), 8);
        v = __builtin_bswap64(v);
        uint32_t r = uint32_t((v << (p & 7)) >> 32);
        // Bits at or past the limit read as zero.
        if (limit_ - p < 32) r &= limit_ == p ? 0u : ~0u << (32 - (limit_ - p));
        return r;
    }
    // n from 0 to 25.
    uint32_t get(int n) {
        if (n == 0) return 0;
        uint32_t v = peek32() >> (32 - n);
        pos_ += n;
        return v;
    }
    void skip(size_t n) { pos_ += n; }
    size_t position() const { return pos_; }
    void setposition(size_t p) { pos_ = p; }
    size_t limit() const { return limit_; }
    const uint8_t* data() const { return data_; }
    bool past() const { return pos_ > limit_; }

private:
    const uint8_t* data_ = nullptr;
    size_t limit_ = 0;
    size_t pos_ = 0;
};
