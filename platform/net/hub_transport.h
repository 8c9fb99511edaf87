#pragma once
#include <memory>
#include <vector>

#include "platform/net/hub.h"
#include "platform/net/inbox.h"
#include "platform/net/transport.h"

namespace plat::net {

// A transport whose machines are objects in one process, meeting in a Hub.
class HubTransport : public Transport {
public:
    explicit HubTransport(std::shared_ptr<Hub> hub);
    ~HubTransport() override;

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

    // Leaves the session as a machine that died: the others see its players go and, when it
    // hosted, the host move. It gets nothing more itself.
    void crash();

    // The largest message send accepts.
    static constexpr uint32_t max_message = 1u << 20;

private:
    // With the hub locked.
    void leave_locked();
    int route_locked(PlayerId from, PlayerId to, bool system,
                     const std::function<std::vector<uint8_t>(PlayerId)>& make);

    std::shared_ptr<Hub> hub_;
    Inbox inbox_;
    bool connected_ = false;
    std::vector<Guid> found_;
    // Guarded by the hub's lock.
    Hub::Session* session_ = nullptr;
    int32_t member_ = 0;
    std::vector<PlayerId> snapshot_; // the players that were there when it joined
};

} // namespace plat::net
