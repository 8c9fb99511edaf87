/*
 * Plays a networked session in memory: each transport is one machine, and a message goes straight
 * from the sender's call into the inboxes of the receiving machines. A connection must be
 * initialized before a search, and a search must have listed a session before open can join it.
 * Session state and deliveries are guarded by the hub's mutex, which gives all members the same
 * order of events. A wake-up can therefore run with that mutex held, and must not call a method
 * that takes it; receive takes only the inbox's lock.
 */
#include "platform/net/hub_transport.h"

#include <algorithm>

#include "platform/net/connection_data.h"
#include "platform/net/system_messages.h"

namespace plat::net {

namespace {

// Fixed identity of the in-process provider.
const Guid hub_provider_guid = {0x6d74c0de, 0x4855, 0x4221, {0x8a, 0x1e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};

} // namespace

HubTransport::HubTransport(std::shared_ptr<Hub> hub) : hub_(std::move(hub)) {}

HubTransport::~HubTransport() { close(); }

int HubTransport::enum_connections(const Guid&, const std::function<bool(const Provider&)>& cb) {
    ConnectionData d;
    d.kind = ConnectionData::hub;
    d.address = 0;
    Provider p{hub_provider_guid, d.encode(), "In-process hub", "In-process hub (tests and headless runs)"};
    if (cb) cb(p);
    return ok;
}

int HubTransport::initialize_connection(const std::vector<uint8_t>& connection) {
    ConnectionData d;
    if (!ConnectionData::decode(connection, d) || d.kind != ConnectionData::hub) return err_invalid_params;
    connected_ = true;
    return ok;
}

int HubTransport::enum_sessions(const Guid& application, uint32_t, bool available_only,
                                const std::function<bool(const SessionDesc*, bool)>& cb) {
    if (!connected_) return err_uninitialized;
    // Copied under the lock and reported after it, so the callback may call open or other methods
    // that lock the hub.
    std::vector<SessionDesc> list;
    {
        std::lock_guard<std::mutex> lock(hub_->mutex_);
        for (auto& s : hub_->sessions_) {
            if (s->desc.application != application) continue;
            SessionDesc d = s->desc;
            // The stored description keeps 0 here; the true count is taken from the player list at
            // each search.
            d.current_players = int32_t(s->players.size());
            if (available_only && d.max_players > 0 && d.current_players >= d.max_players) continue;
            list.push_back(d);
        }
    }
    found_.clear();
    for (const SessionDesc& d : list) {
        // Noted before the callback runs, so it can already be joined from there. When the
        // callback stops the search, the sessions after this one are not noted and open will
        // refuse them.
        found_.push_back(d.instance);
        if (cb && !cb(&d, false)) return ok;
    }
    // A null description with true marks the end of the list; a search stopped by the callback
    // does not get it.
    if (cb) cb(nullptr, true);
    return ok;
}

int HubTransport::open(const SessionDesc& desc, OpenMode mode) {
    if (!connected_) return err_uninitialized;
    std::lock_guard<std::mutex> lock(hub_->mutex_);
    if (session_) return err_already_initialized;
    if (mode == OpenMode::create) {
        auto s = std::make_unique<Hub::Session>();
        s->desc = desc;
        s->desc.instance = create_guid();
        s->desc.password.clear();
        s->desc.current_players = 0;
        // The creator becomes member 1. Ids only count up and new members go to the back, which
        // keeps the list in ascending order.
        member_ = s->next_member++;
        s->host = member_;
        s->members.push_back({this, member_});
        session_ = s.get();
        snapshot_.clear();
        hub_->sessions_.push_back(std::move(s));
        return ok;
    }
    // Only what the latest search listed can be joined; the session may have closed since, so it
    // is looked up again in the hub.
    if (std::find(found_.begin(), found_.end(), desc.instance) == found_.end()) return err_no_connection;
    Hub::Session* s = hub_->find_session(desc.instance);
    if (!s) return err_no_connection;
    if (hub_->refuse_joins_) return err_access_denied;
    // A limit of 0 or less means no limit. The count is of players, not machines, so a machine
    // that has joined but has no player yet takes no place.
    if (s->desc.max_players > 0 && int32_t(s->players.size()) >= s->desc.max_players) return err_no_new_players;
    member_ = s->next_member++;
    s->members.push_back({this, member_});
    session_ = s;
    snapshot_.clear();
    // These players were created before this machine could get messages about them, so
    // enum_players has to report them.
    for (const Hub::Player& p : s->players) snapshot_.push_back(p.info.id);
    return ok;
}

int HubTransport::enum_players(const std::function<bool(const PlayerInfo&)>& cb) {
    std::vector<PlayerInfo> list;
    {
        std::lock_guard<std::mutex> lock(hub_->mutex_);
        if (!session_) return err_no_connection;
        // Later players were announced by a create message instead.
        for (const Hub::Player& p : session_->players)
            if (p.owner == member_ || std::find(snapshot_.begin(), snapshot_.end(), p.info.id) != snapshot_.end())
                list.push_back(p.info);
    }
    // Runs with the hub unlocked, so the callback may call back into the transport.
    for (const PlayerInfo& p : list)
        if (cb && !cb(p)) break;
    return ok;
}

int HubTransport::create_player(PlayerId* id, const std::string& short_name, const std::string& long_name, Wake wake) {
    if (!id) return err_invalid_params;
    {
        std::lock_guard<std::mutex> lock(hub_->mutex_);
        if (!session_) return err_no_connection;
        if (hub_->fail_create_player_) return err_generic;
        Hub::Session* s = session_;
        // Checked again here, because several machines can join while one place is left: with a
        // limit of 4 and 3 players, the first to create a player gets it and the next is refused.
        if (s->desc.max_players > 0 && int32_t(s->players.size()) >= s->desc.max_players) return err_no_new_players;
        Hub::Player p{PlayerInfo{s->next_player++, player_type_player, short_name, long_name}, member_};
        s->players.push_back(p);
        // Encoded after the player was added, so the count in the message includes it. This
        // machine gets no message, as it learns the id from the call itself.
        std::vector<uint8_t> msg = encode_create_player(p.info, int32_t(s->players.size()));
        for (const Hub::Member& m : s->members)
            if (m.id != member_) m.transport->inbox_.push(all_players, all_players, msg, true);
        *id = p.info.id;
    }
    // Done after the hub is unlocked: arm calls the wake-up at once if messages are waiting.
    inbox_.arm(std::move(wake));
    return ok;
}

int HubTransport::receive(PlayerId* from, PlayerId* to, void* buffer, uint32_t* size, bool* system) {
    return inbox_.receive(from, to, buffer, size, system);
}

// Delivers one message for send and send_chat. The sender must be a player of this machine. make
// builds the bytes for a given recipient, since a chat message names its recipient inside and a
// plain one does not.
int HubTransport::route_locked(PlayerId from, PlayerId to, bool system,
                               const std::function<std::vector<uint8_t>(PlayerId)>& make) {
    Hub::Session* s = session_;
    if (!s) return err_no_connection;
    auto owner_of = [s](PlayerId id) -> const Hub::Player* {
        for (const Hub::Player& p : s->players)
            if (p.info.id == id) return &p;
        return nullptr;
    };
    const Hub::Player* sender = owner_of(from);
    if (from == all_players || !sender || sender->owner != member_) return err_invalid_player;
    if (to != all_players) {
        const Hub::Player* target = owner_of(to);
        if (!target) return err_invalid_player;
        // This machine is in the list too, so a message between two of its own players lands in
        // its own inbox.
        for (const Hub::Member& m : s->members)
            if (m.id == target->owner) m.transport->inbox_.push(from, to, make(to), system);
        return ok;
    }
    // With player 1 here, players 2 and 3 on a second machine and none on a third, a message from
    // 1 to all is delivered once, to player 2.
    for (const Hub::Member& m : s->members) {
        if (m.id == member_) continue;
        // One copy a machine, addressed to its first player; machines without one get nothing.
        for (const Hub::Player& p : s->players) {
            if (p.owner == m.id) {
                m.transport->inbox_.push(from, p.info.id, make(p.info.id), system);
                break;
            }
        }
    }
    return ok;
}

int HubTransport::send(PlayerId from, PlayerId to, uint32_t flags, const void* data, uint32_t size) {
    // The guaranteed bit is accepted and then not used, as delivery in memory is the same with or
    // without it.
    if (flags & ~send_guaranteed) return err_invalid_flags;
    if (size && !data) return err_invalid_params;
    if (size > max_message) return err_send_too_big;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> lock(hub_->mutex_);
    return route_locked(from, to, false, [&](PlayerId) { return std::vector<uint8_t>(p, p + size); });
}

int HubTransport::send_chat(PlayerId from, PlayerId to, const std::string& text) {
    if (text.size() > max_message) return err_send_too_big;
    std::lock_guard<std::mutex> lock(hub_->mutex_);
    return route_locked(from, to, true, [&](PlayerId recipient) { return encode_chat(from, recipient, text); });
}

// Takes this machine and its players out of the session. What follows depends on who is left: with
// nobody, the session is erased; if the host left and may not be replaced, the session ends for
// the rest; otherwise the rest hear of each player that went, and a new host is named if needed. A
// second call finds no session and does nothing, so close may follow crash.
void HubTransport::leave_locked() {
    Hub::Session* s = session_;
    if (!s) return;
    session_ = nullptr;
    s->members.erase(
        std::remove_if(s->members.begin(), s->members.end(), [this](const Hub::Member& m) { return m.id == member_; }),
        s->members.end());
    std::vector<PlayerInfo> gone;
    for (auto it = s->players.begin(); it != s->players.end();) {
        if (it->owner == member_) {
            gone.push_back(it->info);
            it = s->players.erase(it);
        } else {
            ++it;
        }
    }
    if (s->members.empty()) {
        hub_->erase_session(s);
        return;
    }
    const bool was_host = s->host == member_;
    if (was_host && !(s->desc.flags & session_migrate_host)) {
        for (const Hub::Member& m : s->members) {
            m.transport->inbox_.push(all_players, all_players, encode_session_lost(), true);
            // Cleared in each remaining member before the session is erased, or they would keep a
            // pointer to freed memory.
            m.transport->session_ = nullptr;
        }
        hub_->erase_session(s);
        return;
    }
    // Sent before the host message, so the new host has heard of the players that went by the time
    // it learns of its role.
    for (const PlayerInfo& p : gone) {
        std::vector<uint8_t> msg = encode_destroy_player(p);
        for (const Hub::Member& m : s->members) m.transport->inbox_.push(all_players, all_players, msg, true);
    }
    if (was_host) {
        s->host = s->members.front().id; // the one that joined first
        s->members.front().transport->inbox_.push(all_players, all_players, encode_host(), true);
    }
}

int HubTransport::close() {
    {
        std::lock_guard<std::mutex> lock(hub_->mutex_);
        leave_locked();
    }
    // Cleared after leaving: once this machine is off the member list no other can push to it, so
    // the inbox stays empty.
    inbox_.clear();
    return ok;
}

// Unlike close, this keeps the inbox, so messages that had already arrived can still be received.
void HubTransport::crash() {
    std::lock_guard<std::mutex> lock(hub_->mutex_);
    leave_locked();
}

} // namespace plat::net
