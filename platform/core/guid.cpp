/*
 * Makes, compares and converts 16-byte identifiers. create_guid draws its bytes through
 * random_bytes, which tries getrandom and then /dev/urandom; when both fail it mixes the clock,
 * the process id and a call counter instead. On either path the version and variant bits are
 * stamped in last, and from_bytes turns the bytes into fields by the same little-endian layout
 * that to_bytes writes.
 */
#include "platform/core/guid.h"

#include "platform/core/log.h"
#include "platform/core/byte_order.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace plat {

bool Guid::is_zero() const {
    if (Data1 || Data2 || Data3) return false;
    for (uint8_t b : Data4)
        if (b) return false;
    return true;
}

std::string Guid::to_string() const {
    // 38 characters and the terminator make 39 bytes, so the text fits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(Data1),
                  unsigned(Data2), unsigned(Data3), Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5],
                  Data4[6], Data4[7]);
    return buf;
}

void Guid::to_bytes(uint8_t out[16]) const {
    store_le32(out, Data1);
    store_le16(out + 4, Data2);
    store_le16(out + 6, Data3);
    std::memcpy(out + 8, Data4, 8);
}

Guid Guid::from_bytes(const uint8_t in[16]) {
    Guid g;
    g.Data1 = load_le32(in);
    g.Data2 = load_le16(in + 4);
    g.Data3 = load_le16(in + 6);
    std::memcpy(g.Data4, in + 8, 8);
    return g;
}

bool operator==(const Guid& a, const Guid& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::memcmp(a.Data4, b.Data4, 8) == 0;
}

bool operator<(const Guid& a, const Guid& b) {
    // Fields compare as numbers, so this is not the order of the stored bytes: a Data1 of 1 sorts
    // before 256, though their little-endian bytes, 01 00 and 00 01, compare the other way.
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    return std::memcmp(a.Data4, b.Data4, 8) < 0;
}

bool random_bytes(uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r > 0) {
            got += size_t(r);
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (got == n) return true;
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Starts over, overwriting whatever getrandom had already delivered.
    got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, out + got, n - got);
        if (r > 0) {
            got += size_t(r);
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(fd);
    return got == n;
}

namespace {

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

Guid create_guid() {
    uint8_t b[16];
    if (!random_bytes(b, sizeof b)) {
        // No random source at all: mix what differs between processes and calls, never a bare
        // time, so that two processes of the same second still differ.
        static std::atomic<uint64_t> counter{0};
        plat::log_line("\nplat::create_guid: no system random source, using a fallback");
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        uint64_t x = uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
        x ^= uint64_t(getpid()) << 40;
        // The odd factor gives each counter value its own product, so calls that read the same
        // time still differ.
        x ^= counter.fetch_add(1) * 0xD1B54A32D192ED03ull;
        // Each splitmix call advances x, so the two halves come from different states.
        uint64_t h1 = splitmix(x), h2 = splitmix(x);
        std::memcpy(b, &h1, 8);
        std::memcpy(b + 8, &h2, 8);
    }
    // Random-based identifier: version 4, standard variant.
    b[7] = uint8_t((b[7] & 0x0F) | 0x40);
    // b[7] is the high byte of the little-endian Data3, so the 4 leads the third group of the
    // text; b[8] is Data4[0], whose top two bits become 10 (0xFF turns into 0xBF).
    b[8] = uint8_t((b[8] & 0x3F) | 0x80);
    return Guid::from_bytes(b);
}

} // namespace plat
