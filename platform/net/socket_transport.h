#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net/transport.h"

namespace plat::net {

// The socket transport's settings. Defaults keep everything on 127.0.0.1; from_environment
// reads the MARBLETIDE_NET_* variables named beside each field.
struct SocketConfig {
    uint32_t loopback_address = 0x7F000001; // MARBLETIDE_NET_LOOPBACK (must lie in 127.0.0.0/8)
    uint32_t tcpip_address = 0x7F000001;    // MARBLETIDE_NET_ADDRESS: where "TCP/IP" searches
    uint16_t port_base = 28760;             // MARBLETIDE_NET_PORT_BASE: session search ports
    uint16_t port_count = 16;               // MARBLETIDE_NET_PORT_COUNT
    uint32_t search_cap_ms = 0;             // MARBLETIDE_NET_SEARCH_MS: caps a search (0: none)
    uint32_t join_timeout_ms = 5000;        // MARBLETIDE_NET_JOIN_TIMEOUT_MS: join, create, rejoin
    uint32_t keepalive_ms = 2000;           // MARBLETIDE_NET_KEEPALIVE_MS: ping period
    uint32_t drop_after_ms = 10000;         // MARBLETIDE_NET_DROP_AFTER_MS: silence that drops a peer,
                                            // and how long a close waits for one that takes nothing
    uint32_t max_message = 1u << 20;        // MARBLETIDE_NET_MAX_MESSAGE: largest send
    uint32_t max_queue = 16u << 20;         // MARBLETIDE_NET_MAX_QUEUE: unsent bytes a peer may hold up
    uint32_t flood_limit = 32u << 20;       // MARBLETIDE_NET_FLOOD_LIMIT: bytes a second a member may send
    uint32_t max_unacked = 0;               // MARBLETIDE_NET_MAX_UNACKED: bytes of this machine's messages
                                            // kept until the members they went to have them (0: what
                                            // its queue, the host's and the kernels on the way may hold
                                            // up, twice max_queue and 32 MB); past it the members that
                                            // hold it back are removed once they acknowledge nothing
                                            // for keepalive_ms, and at twice it a send is refused
                                            // (err_send_too_big)
    // The clock the session's timers read (keepalives, silence, deadlines of joins and rejoins,
    // the flood allowance): the steady clock unless a test drives one of its own. The caller's
    // own waits (a search, a join, a player's creation) always run on the steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock;

    // Values that do not parse, or a loopback address outside 127.0.0.0/8, keep the default.
    static SocketConfig from_environment();
};

// Sessions over TCP through the host, found by UDP probes of a small port range. The host relays
// every message; every member listens too, so that the host can move to it.
class SocketTransport : public Transport {
public:
    explicit SocketTransport(const SocketConfig& config = SocketConfig::from_environment());
    ~SocketTransport() override;

    int enum_connections(const Guid& application, const std::function<bool(const Provider&)>& cb) override;
    int initialize_connection(const std::vector<uint8_t>& connection) override;
    int enum_sessions(const Guid& application, uint32_t timeout_ms, bool available_only,
                      const std::function<bool(const SessionDesc*, bool)>& cb) override;
    int open(const SessionDesc& desc, OpenMode mode) override;
    int enum_players(const std::function<bool(const PlayerInfo&)>& cb) override;
    int create_player(PlayerId* id, const std::string& short_name, const std::string& long_name, Wake wake) override;
    int receive(PlayerId* from, PlayerId* to, void* buffer, uint32_t* size, bool* system = nullptr) override;
    int send(PlayerId from, PlayerId to, uint32_t flags, const void* data, uint32_t size) override;
    int send_chat(PlayerId from, PlayerId to, const std::string& text) override;
    int close() override;

    // For tests: stops as a process that died would, with no farewell and nothing more sent.
    void crash();
    // For tests: the TCP port this machine listens on (0 outside a session), and whether it hosts.
    uint16_t listen_port() const;
    bool hosting() const;
    // The version of the session protocol this copy speaks.
    static uint16_t protocol();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace plat::net
