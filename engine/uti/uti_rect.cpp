/*
 * Computes moved, shrunk and grown rectangles and writes rectangles and points to a file
 * descriptor. Edge arithmetic runs in 64 bits and wraps back to 32, and both write methods share
 * one little-endian encoder.
 */
#include "engine/uti/uti_rect.h"

#include <cstdlib>

#include "platform/core/fdio.h"

namespace {

// Coordinates wrap like the 32-bit arithmetic they stand for, without overflow in the code.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int writeints(int fd, const int32_t* v, int count) {
    // Holds four values at most, so count must not exceed 4.
    unsigned char buf[16];
    for (int i = 0; i < count; ++i) {
        uint32_t u = static_cast<uint32_t>(v[i]);
        for (int k = 0; k < 4; ++k) buf[i * 4 + k] = static_cast<unsigned char>(u >> (8 * k));
    }
    return plat::write_full(fd, buf, static_cast<size_t>(count) * 4) < 0 ? -1 : 0;
}

} // namespace

int uti_rect::write(int fd) const {
    const int32_t v[4] = {left, right, top, bottom};
    return writeints(fd, v, 4);
}

int uti_rect::clear() {
    left = top = right = bottom = 0;
    return 0;
}

void uti_rect::moveto(int x, int y) {
    // Both sizes are taken before left and top change: with left 10 and right 4 the width is 6, so
    // moving to x = 0 sets right to 6.
    int64_t w = std::llabs(static_cast<int64_t>(right) - left);
    int64_t h = std::llabs(static_cast<int64_t>(bottom) - top);
    right = wrap(x + w);
    bottom = wrap(y + h);
    left = x;
    top = y;
}

uti_rect uti_rect::deflate(int n) const {
    // Nothing is clamped: deflating edges 0 and 4 by 3 gives 3 and 1.
    return uti_rect(wrap(static_cast<int64_t>(left) + n), wrap(static_cast<int64_t>(top) + n),
                    wrap(static_cast<int64_t>(right) - n), wrap(static_cast<int64_t>(bottom) - n));
}

uti_rect uti_rect::inflate(int n) const {
    return uti_rect(wrap(static_cast<int64_t>(left) - n), wrap(static_cast<int64_t>(top) - n),
                    wrap(static_cast<int64_t>(right) + n), wrap(static_cast<int64_t>(bottom) + n));
}

int uti_point::write(int fd) const {
    const int32_t v[2] = {x, y};
    return writeints(fd, v, 2);
}
