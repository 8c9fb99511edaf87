#pragma once
// Payloads and frames of messages as bytes, for the suites of the team configuration.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include "engine/net/net_message_maker.h"
#include "engine/uti/uti_byteblob.h"
#include "game/game_gameresult.h"
#include "game/game_rules.h"
#include "platform/core/guid.h"

namespace teamcfg_test {

using bytes = std::vector<uint8_t>;

inline bytes le(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
inline bytes stored(const plat::Guid& g) {
    bytes b(16);
    g.to_bytes(b.data());
    return b;
}
inline bytes text(const std::string& s) {
    bytes b = le(static_cast<int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
inline bytes join(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline bytes blobbytes(const uti_byteblob& blob) {
    return bytes(blob.getdataptr(), blob.getdataptr() + blob.getsize());
}
inline bytes stored(const game_rules& rules) {
    uti_byteblob blob;
    rules.save(blob);
    return blobbytes(blob);
}
inline bytes stored(const game_gameresult& result) {
    uti_byteblob blob;
    result.save(blob);
    return blobbytes(blob);
}

// The payload a message makes; empty when it does not serialise.
inline bytes payload(const net_message& m) {
    unsigned char* data = nullptr;
    int length = 0;
    if (m.serialize(data, length) < 0) {
        std::free(data);
        return {};
    }
    bytes b(data, data + length);
    std::free(data);
    return b;
}

// What the receive thread makes of a payload behind an id; null when it cannot.
inline std::unique_ptr<net_message> received(int id, const bytes& body, int from = 0) {
    bytes f = join({le(id), body});
    std::unique_ptr<net_message> m(net_message_maker::constructmessage(f.data(), static_cast<int>(f.size())));
    if (m) m->setfrom(from);
    return m;
}

template <class T>
std::unique_ptr<T> receivedas(int id, const bytes& body) {
    std::unique_ptr<net_message> m = received(id, body);
    if (!dynamic_cast<T*>(m.get())) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(m.release()));
}

} // namespace teamcfg_test
