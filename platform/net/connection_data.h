#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::net {

// What a provider's connection bytes say: which kind of link, and for sockets the IPv4 address
// and the UDP port range that session searches probe. Stored as "MTNC", a version byte, the kind
// byte, the four address bytes in dotted order, then the port base and the port count (u16 LE).
struct ConnectionData {
    enum Kind : uint8_t { loopback = 1, tcpip = 2, hub = 3 };
    Kind kind = loopback;
    uint32_t address = 0x7F000001; // host order: 127.0.0.1
    uint16_t port_base = 0;
    uint16_t port_count = 0;

    std::vector<uint8_t> encode() const;
    // False for anything that is not a connection of this format (kind, version, size, an empty
    // or overflowing port range).
    static bool decode(const std::vector<uint8_t>& bytes, ConnectionData& out);
};

// "a.b.c.d" to a host-order address; false when the text is not one.
bool parse_ipv4(const std::string& text, uint32_t& address);
std::string format_ipv4(uint32_t address);
inline bool is_loopback(uint32_t address) { return (address >> 24) == 127; }

} // namespace plat::net
