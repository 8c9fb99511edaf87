/*
 * Packs a ConnectionData into 14 bytes and reads it back, and turns IPv4 addresses into text and
 * out of it. decode reads the fields into a local struct first, checks them next and copies to the
 * caller's struct last, so a failed decode leaves that struct as it was.
 */
#include "platform/net/connection_data.h"

#include <arpa/inet.h>
#include <cstdio>

#include "platform/net/wire_reader.h"
#include "platform/net/wire_writer.h"

namespace plat::net {

namespace {
constexpr uint8_t version = 1;
constexpr uint32_t magic = 0x434E544D; // "MTNC"
} // namespace

std::vector<uint8_t> ConnectionData::encode() const {
    std::vector<uint8_t> out;
    WireWriter w(out);
    w.u32(magic);
    w.u8(version);
    w.u8(kind);
    for (int i = 3; i >= 0; --i) w.u8(uint8_t(address >> (8 * i)));
    w.u16(port_base);
    w.u16(port_count);
    return out;
}

bool ConnectionData::decode(const std::vector<uint8_t>& bytes, ConnectionData& out) {
    WireReader r(bytes.data(), bytes.size());
    uint32_t m;
    uint8_t v, k, a[4];
    ConnectionData d;
    if (!r.u32(m) || !r.u8(v) || !r.u8(k)) return false;
    for (uint8_t& b : a)
        if (!r.u8(b)) return false;
    if (!r.u16(d.port_base) || !r.u16(d.port_count) || !r.at_end()) return false;
    if (m != magic || v != version) return false;
    if (k != loopback && k != tcpip && k != hub) return false;
    d.kind = Kind(k);
    d.address = uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3];
    // A hub link uses no sockets, so its address and ports are not checked and may be zero.
    if (d.kind != hub) {
        // Added in 32 bits so the sum cannot wrap: base 65535 with count 1 gives 65536 and passes,
        // count 2 does not.
        if (d.port_base == 0 || d.port_count == 0 || uint32_t(d.port_base) + d.port_count > 65536u) return false;
        if (d.kind == loopback && !is_loopback(d.address)) return false;
    }
    out = d;
    return true;
}

bool parse_ipv4(const std::string& text, uint32_t& address) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    address = ntohl(a.s_addr);
    return true;
}

std::string format_ipv4(uint32_t address) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
                  address & 255);
    return buf;
}

} // namespace plat::net
