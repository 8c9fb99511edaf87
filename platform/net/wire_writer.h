#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/guid.h"
#include "platform/core/byte_order.h"

namespace plat::net {

// Appends little-endian fields to a byte vector: the encoding of every frame and system message
// (strings are an int32 length and the bytes).
class WireWriter {
public:
    explicit WireWriter(std::vector<uint8_t>& out) : out_(out) {}

    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) {
        uint8_t b[2];
        store_le16(b, v);
        bytes(b, 2);
    }
    void u32(uint32_t v) {
        uint8_t b[4];
        store_le32(b, v);
        bytes(b, 4);
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void guid(const Guid& g) {
        uint8_t b[16];
        g.to_bytes(b);
        bytes(b, 16);
    }
    void bytes(const void* p, size_t n) {
        if (n) out_.insert(out_.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    }
    void str(const std::string& s) {
        i32(int32_t(s.size()));
        bytes(s.data(), s.size());
    }

private:
    std::vector<uint8_t>& out_;
};

} // namespace plat::net
