#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/transport.h"

namespace plat::net {

class HubTransport;

// The meeting place of in-process transports (the headless backend): the sessions they host,
// their members and players. Delivery is immediate, in one order for everyone, with the same
// rules as the socket transport. It also lets tests make joins and player creation fail.
class Hub {
public:
    Hub() = default;
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // The hub that create_transport's hub transports share.
    static std::shared_ptr<Hub> process_hub();

    // Fault injection: every join is refused; every player creation fails.
    void set_refuse_joins(bool on);
    void set_fail_create_player(bool on);
    // Number of sessions open in the hub.
    size_t session_count();

private:
    friend class HubTransport;

    struct Member {
        HubTransport* transport;
        int32_t id;
    };
    struct Player {
        PlayerInfo info;
        int32_t owner; // member id
    };
    struct Session {
        SessionDesc desc;
        int32_t host = 0;
        std::vector<Member> members; // ascending ids
        std::vector<Player> players; // in order of creation
        PlayerId next_player = 1;
        int32_t next_member = 1;
    };

    Session* find_session(const Guid& instance);
    void erase_session(Session* s);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Session>> sessions_;
    bool refuse_joins_ = false;
    bool fail_create_player_ = false;
};

} // namespace plat::net
