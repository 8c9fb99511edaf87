#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// A 16-byte identifier. Stored and sent as Data1 (uint32 LE), Data2 (uint16 LE),
// Data3 (uint16 LE), then the eight bytes of Data4.
struct Guid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    static constexpr size_t size = 16;

    bool is_zero() const;
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
    std::string to_string() const;
    // The stored form, 16 bytes.
    void to_bytes(uint8_t out[16]) const;
    static Guid from_bytes(const uint8_t in[16]);

    friend bool operator==(const Guid& a, const Guid& b);
    friend bool operator!=(const Guid& a, const Guid& b) { return !(a == b); }
    // Orders by Data1, Data2, Data3, then Data4 byte by byte.
    friend bool operator<(const Guid& a, const Guid& b);
};

// A new random identifier from the operating system's random source, so that identifiers made
// by different processes (even forked ones, or ones started in the same second) never collide.
Guid create_guid();

// Fills out with bytes of the operating system's random source; false when there is none.
bool random_bytes(uint8_t* out, size_t n);

} // namespace plat
