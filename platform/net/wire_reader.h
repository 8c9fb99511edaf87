#pragma once
#include <array>
#include <cstring>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core/guid.h"
#include "platform/core/byte_order.h"

namespace plat::net {

// Reads little-endian fields from bytes a peer sent. Every read checks the bytes left; the first
// one that does not fit marks the reader failed, and every read after it fails too.
class WireReader {
public:
    WireReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

    bool ok() const { return ok_; }
    size_t left() const { return ok_ ? n_ - pos_ : 0; }
    bool at_end() const { return ok_ && pos_ == n_; }
    const uint8_t* here() const { return p_ + pos_; }

    bool u8(uint8_t& v) {
        if (!take(1)) return false;
        v = p_[pos_ - 1];
        return true;
    }
    bool u16(uint16_t& v) {
        if (!take(2)) return false;
        v = load_le16(p_ + pos_ - 2);
        return true;
    }
    bool u32(uint32_t& v) {
        if (!take(4)) return false;
        v = load_le32(p_ + pos_ - 4);
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        v = int32_t(u);
        return true;
    }
    bool guid(Guid& g) {
        if (!take(16)) return false;
        g = Guid::from_bytes(p_ + pos_ - 16);
        return true;
    }
    // A string of at most max_len bytes; longer, negative or cut short fails.
    bool str(std::string& s, size_t max_len) {
        int32_t len;
        if (!i32(len)) return false;
        if (len < 0 || size_t(len) > max_len) return fail();
        if (!take(size_t(len))) return false;
        s.assign(reinterpret_cast<const char*>(p_ + pos_ - size_t(len)), size_t(len));
        return true;
    }
    template <size_t N>
    bool bytes(std::array<uint8_t, N>& out) {
        if (!take(N)) return false;
        std::memcpy(out.data(), p_ + pos_ - N, N);
        return true;
    }
    bool skip(size_t n) { return take(n); }
    // Fails the reader for good: a field the caller found bad.
    bool fail() {
        ok_ = false;
        return false;
    }

private:
    bool take(size_t n) {
        if (!ok_ || n > n_ - pos_) return fail();
        pos_ += n;
        return true;
    }

    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace plat::net
