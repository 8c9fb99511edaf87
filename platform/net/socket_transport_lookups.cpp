/*
 * Searches the session's lists in order and returns pointers into them, null when nothing matches,
 * while the two adders keep the next free ids ahead of every id they are given.
 */
#include "platform/net/socket_transport_impl.h"

// Finding players, members and connections, and adding records.

namespace plat::net {

// The pointer leads into players, so adding or removing a record may invalidate it.
PlayerRec* SocketTransport::Impl::player(PlayerId id) {
    for (PlayerRec& p : players)
        if (p.info.id == id) return &p;
    return nullptr;
}

MemberRec* SocketTransport::Impl::member_rec(int32_t id) {
    for (MemberRec& m : members)
        if (m.id == id) return &m;
    return nullptr;
}

// First in list order; route() addresses a message for all players to this one.
const PlayerRec* SocketTransport::Impl::first_player_of(int32_t member) {
    for (const PlayerRec& p : players)
        if (p.owner == member) return &p;
    return nullptr;
}

size_t SocketTransport::Impl::players_of(int32_t member) {
    return size_t(std::count_if(players.begin(), players.end(), [&](const PlayerRec& p) { return p.owner == member; }));
}

Conn* SocketTransport::Impl::uplink() {
    for (auto& c : conns)
        if (c->kind == Conn::uplink && !c->dead) return c.get();
    return nullptr;
}

// Dead connections wait in conns for sweep(), so they are skipped here; route() then holds frames
// for a member that is expected back.
Conn* SocketTransport::Impl::conn_of(int32_t member) {
    for (auto& c : conns)
        if (c->kind == Conn::member && c->peer == member && !c->dead) return c.get();
    return nullptr;
}

// Replaces a record with the same id and keeps the list sorted: adding 2 to 1 and 3 gives 1, 2, 3,
// and next_member stays at least 3.
void SocketTransport::Impl::add_member(const MemberRec& m) {
    members.erase(std::remove_if(members.begin(), members.end(), [&](const MemberRec& x) { return x.id == m.id; }),
                  members.end());
    members.insert(std::upper_bound(members.begin(), members.end(), m,
                                    [](const MemberRec& a, const MemberRec& b) { return a.id < b.id; }),
                   m);
    next_member = std::max(next_member, m.id + 1);
}

void SocketTransport::Impl::add_player(const PlayerInfo& info, int32_t owner, bool announced) {
    players.push_back(PlayerRec{info, owner, announced});
    next_player = std::max(next_player, info.id + 1);
}

uint32_t SocketTransport::Impl::local_bind_address() const {
    if (link.kind == ConnectionData::loopback || is_loopback(link.address)) return link.address;
    return 0; // INADDR_ANY: a configured address elsewhere
}

} // namespace plat::net
