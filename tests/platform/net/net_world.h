#pragma once
// Test support for the transport suites: a "world" makes machines that can meet (transports on
// one hub, or socket transports on their own loopback address), plus helpers to wait for messages.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/socket_transport.h"
#include "platform/net/transport.h"

namespace nettest {

using namespace plat::net;

struct Msg {
    PlayerId from = 0;
    PlayerId to = 0;
    std::vector<uint8_t> bytes;
    bool system = false;

    uint32_t type() const; // the first uint32 (a system message's type), or 0xFFFFFFFF when shorter
    // Reads a create- or destroy-player message: the player's id and short name.
    bool player(PlayerId& id, std::string& short_name) const;
    // Reads a chat message: its from field and its text.
    bool chat(PlayerId& from, std::string& text) const;
};

class World {
public:
    virtual ~World() = default;
    virtual std::unique_ptr<Transport> make() = 0;
    // Ends a machine as if its process died.
    virtual void crash(Transport& t) = 0;
    // How long to watch for messages that should not come.
    virtual int quiet_ms() const = 0;
};

std::unique_ptr<World> make_hub_world();
std::unique_ptr<World> make_socket_world(const SocketConfig& config);
// A socket configuration of a loopback address of its own (127.x.y.z), short search and timeouts.
SocketConfig test_socket_config();

// Selects the first provider the transport lists; its result.
int select_first_provider(Transport& t);
// Waits up to timeout_ms for n messages; returns what came.
std::vector<Msg> take(Transport& t, size_t n, int timeout_ms = 10000);
// Everything that arrives within ms.
std::vector<Msg> take_for(Transport& t, int ms);
// Searches; the sessions found (with first_only, the search ends at the first one).
std::vector<SessionDesc> search(Transport& t, const plat::Guid& app, bool available_only = false,
                                bool first_only = false, uint32_t timeout_ms = 5000);
// Searches until the session with that instance shows (or timeout_ms passes).
std::optional<SessionDesc> find(Transport& t, const plat::Guid& app, const plat::Guid& instance, int timeout_ms = 5000);

} // namespace nettest
