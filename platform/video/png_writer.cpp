#include "platform/video/png_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/fdio.h"
#include "platform/core/file_open.h"

namespace plat {

namespace {

const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crc32(const uint8_t* p, size_t n) {
    const uint32_t* table = crc_table().data();
    uint32_t crc = ~0u;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Adler-32, taking the remainders only as often as the sums could overflow.
uint32_t adler32(const uint8_t* p, size_t n) {
    constexpr uint32_t mod = 65521;
    constexpr size_t most = 5552; // the longest run whose sums fit 32 bits
    uint32_t a = 1, b = 0;
    while (n > 0) {
        const size_t k = std::min(n, most);
        for (size_t i = 0; i < k; ++i) {
            a += p[i];
            b += a;
        }
        a %= mod;
        b %= mod;
        p += k;
        n -= k;
    }
    return b << 16 | a;
}

uint8_t* put32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
    return at + 4;
}

uint8_t* put(uint8_t* at, const char* bytes, size_t n) {
    std::memcpy(at, bytes, n);
    return at + n;
}

// A chunk whose data was written after its length and type, at `start`: its CRC after it.
uint8_t* endchunk(uint8_t* start, uint8_t* end) { return put32(end, crc32(start + 4, size_t(end - start - 4))); }

} // namespace

// Every byte is placed once into a buffer of the final size: screenshots are taken in the
// middle of scripted runs, and the unoptimised test builds feel each byte's cost.
std::vector<uint8_t> PngWriter::encode(const Image& image) {
    const size_t w = size_t(image.width > 0 ? image.width : 0);
    const size_t h = size_t(image.height > 0 ? image.height : 0);
    // Scanlines: filter byte 0, then R G B per pixel.
    const size_t line = 1 + w * 3;
    // Every byte of the scanlines is written below: they need no clearing first.
    const size_t rawsize = h * line;
    const std::unique_ptr<uint8_t[]> rawbytes(new uint8_t[rawsize ? rawsize : 1]);
    uint8_t* const raw = rawbytes.get();
    const size_t have = image.argb.size();
    const uint32_t* argb = image.argb.data();
    for (size_t y = 0; y < h; ++y) {
        uint8_t* o = raw + y * line;
        *o++ = 0;
        for (size_t x = 0, i = y * w; x < w; ++x, ++i, o += 3) {
            const uint32_t p = i < have ? argb[i] : 0;
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
        }
    }

    // A zlib stream of stored blocks of at most 65535 bytes (at least one), with its Adler-32.
    constexpr size_t block = 65535;
    const size_t blocks = rawsize == 0 ? 1 : (rawsize + block - 1) / block;
    const size_t zsize = 2 + blocks * 5 + rawsize + 4;
    std::vector<uint8_t> out(8 + (12 + 13) + (12 + zsize) + 12);
    uint8_t* o = out.data();
    o = put(o, "\x89PNG\r\n\x1A\n", 8);

    uint8_t* c = o;
    o = put32(o, 13);
    o = put(o, "IHDR", 4);
    o = put32(o, uint32_t(w));
    o = put32(o, uint32_t(h));
    o = put(o, "\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    o = endchunk(c, o);

    c = o;
    o = put32(o, uint32_t(zsize));
    o = put(o, "IDAT", 4);
    *o++ = 0x78;
    *o++ = 0x01;
    size_t pos = 0;
    do {
        const size_t n = std::min(block, rawsize - pos);
        *o++ = pos + n == rawsize ? 1 : 0;
        *o++ = uint8_t(n);
        *o++ = uint8_t(n >> 8);
        *o++ = uint8_t(~n);
        *o++ = uint8_t(~n >> 8);
        if (n) std::memcpy(o, raw + pos, n);
        o += n;
        pos += n;
    } while (pos < rawsize);
    o = put32(o, adler32(raw, rawsize));
    o = endchunk(c, o);

    c = o;
    o = put32(o, 0);
    o = put(o, "IEND", 4);
    endchunk(c, o);
    return out;
}

bool PngWriter::write(const Image& image, const std::string& path) {
    std::vector<uint8_t> data = encode(image);
    // Into a file only: a pipe of that name would hold the program until someone reads it.
    const int fd = open_regular(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return false;
    bool ok = write_full(fd, data.data(), data.size()) == ssize_t(data.size());
    ok = ::close(fd) == 0 && ok;
    return ok;
}

} // namespace plat
