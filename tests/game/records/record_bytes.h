/*
 * Builds the expected bytes of a stored record by hand and moves bytes in and out of a blob.
 */
#pragma once
// Byte builders for stored records, written out independently of the code under test.
#include <cstdint>
#include <string>
#include <vector>
#include "engine/uti/uti_byteblob.h"

namespace records_test {

using bytes = std::vector<uint8_t>;

// Low byte first whatever the machine; the cast to unsigned keeps the shifts of negative values
// well defined.
inline void putint(bytes& b, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

inline void putstr(bytes& b, const std::string& s) {
    putint(b, static_cast<int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

inline void putraw(bytes& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}

inline bytes blobbytes(const uti_byteblob& blob) {
    return bytes(blob.getdataptr(), blob.getdataptr() + blob.getsize());
}

// n may be less than b.size(), to cut a record short, but not more.
inline void setblob(uti_byteblob& blob, const bytes& b, size_t n) { blob.setdata(b.data(), static_cast<int>(n)); }

} // namespace records_test
