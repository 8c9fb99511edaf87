#include "platform/net/socket_transport_impl.h"

#include <cerrno>

#include "platform/core/log.h"
#include "platform/net/system_messages.h"

// Members that leave, a lost session, and the host moving to another machine.

namespace plat::net {

void SocketTransport::Impl::remove_players_of(int32_t member, bool tell_members) {
    for (auto it = players.begin(); it != players.end();) {
        if (it->owner != member) {
            ++it;
            continue;
        }
        inbox.push(all_players, all_players, encode_destroy_player(it->info), true);
        if (tell_members) to_all_members(int_frame(f_player_destroyed, it->info.id));
        it = players.erase(it);
    }
}

void SocketTransport::Impl::member_left(int32_t id, bool chose) {
    if (expected.erase(id)) cv.notify_all(); // a close may wait for it
    held.erase(id);
    held_bytes.erase(id);
    lapsed.erase(id);
    remove_member(id, chose);
    remove_players_of(id, true);
    FrameBuilder f(f_member_left);
    f.w().i32(id);
    f.w().u8(chose ? 1 : 0);
    to_all_members(f.done());
}

void SocketTransport::Impl::session_lost(const char* why) {
    if (role == Role::idle) return;
    log_line("\nplat::net: session lost: %s", why);
    inbox.push(all_players, all_players, encode_session_lost(), true);
    role = Role::idle;
    for (auto& c : conns) {
        c->kind = Conn::pending;
        c->dead = true;
    }
    close_fd(listen_fd);
    close_fd(udp_fd);
    members.clear();
    players.clear();
    expected.clear();
    held.clear();
    held_bytes.clear();
    lapsed.clear();
    // Nobody is left to deliver to: the session's loss is what the players are told.
    clear_kept();
    cv.notify_all();
}

bool SocketTransport::Impl::open_search_port() {
    for (uint32_t i = 0; i < link.port_count; ++i) {
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_in sa = make_addr(bind_addr, uint16_t(link.port_base + i));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
            set_nonblocking(fd);
            udp_fd = fd;
            return true;
        }
        ::close(fd);
    }
    log_line("\nplat::net: no free search port from %u to %u; searches will not find this session",
             unsigned(link.port_base), unsigned(link.port_base + link.port_count - 1));
    return false;
}

std::deque<std::vector<uint8_t>> SocketTransport::Impl::take_unsent(Conn* c) {
    // Messages go again from what is kept, a frame begun among them: the old host never had all
    // of it, so it never acted on it. Pings and acknowledgements are made afresh.
    std::deque<std::vector<uint8_t>> q;
    for (std::vector<uint8_t>& f : c->out)
        if (f[4] == f_create_req) q.push_back(std::move(f));
    c->out.clear();
    c->out_front = c->out_bytes = 0;
    return q;
}

void SocketTransport::Impl::become_host() {
    role = Role::host;
    host_member = me;
    forget_holdbacks(); // what the old host was told and saw goes with it
    log_line("\nplat::net: this machine hosts the session now");
    open_search_port();
    const auto t = now();
    for (const MemberRec& m : members)
        if (m.id != me) expected[m.id] = t + milliseconds(cfg.join_timeout_ms);
    inbox.push(all_players, all_players, encode_host(), true);
    // What this machine sent that the others may not have is delivered from here, to each as it
    // comes back; a player creation that was on its way is made here by create_player.
    for (const Kept& k : kept) {
        std::vector<int32_t> to_members = pending(k);
        const std::span<const int32_t> only = to_members;
        if (!to_members.empty()) route(me, k.seq, k.from, k.to, k.chat, k.bytes.data(), k.bytes.size(), &only);
    }
    for (auto& c : conns)
        if (c->kind == Conn::rejoin_wait && !c->dead) {
            std::vector<uint8_t> body = std::move(c->held_rejoin);
            c->kind = Conn::pending;
            on_rejoin(c.get(), body.data(), body.size());
            // What it sent behind the rejoin.
            if (c->kind == Conn::member) take_frames(c.get());
        }
    cv.notify_all();
}

void SocketTransport::Impl::connect_to_new_host(int32_t id, std::deque<std::vector<uint8_t>> unsent) {
    role = Role::migrating;
    host_member = id;
    forget_holdbacks(); // the next host is told afresh
    const MemberRec* r = member_rec(id);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        session_lost("no socket for the new host");
        return;
    }
    set_nonblocking(fd);
    set_nodelay(fd);
    sockaddr_in local = make_addr(bind_addr, 0);
    if (bind_addr) ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in sa = make_addr(r->addr, r->port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        session_lost("the new host cannot be reached");
        return;
    }
    auto c = std::make_unique<Conn>();
    c->fd = fd;
    c->kind = Conn::uplink;
    c->connecting = true;
    c->acked = false;
    c->peer = id;
    c->peer_addr = r->addr;
    c->last_recv = c->last_send = now();
    c->deadline = c->last_recv + milliseconds(cfg.join_timeout_ms);
    FrameBuilder f(f_rejoin);
    f.w().u32(session_magic);
    f.w().u16(protocol_version);
    f.w().guid(desc.application);
    f.w().guid(desc.instance);
    f.w().i32(me);
    f.w().bytes(my_proof.data(), my_proof.size());
    f.w().u32(uint32_t(players_of(me)));
    for (const PlayerRec& p : players)
        if (p.owner == me) {
            f.w().i32(p.info.id);
            f.w().str(p.info.short_name);
            f.w().str(p.info.long_name);
        }
    auto put = [&](std::vector<uint8_t> frame) {
        c->out_bytes += frame.size();
        c->out.push_back(std::move(frame));
    };
    put(f.done());
    // What this machine has had, since acknowledgements on their way to the old host are lost
    // with it; then everything this machine sent that is not acknowledged, for those that lack it.
    put(ack_frame(had));
    for (const Kept& k : kept) {
        std::vector<int32_t> to_members = pending(k);
        if (!to_members.empty()) put(resend_frame(k, to_members));
    }
    c->allowance = c->out_bytes;
    for (auto& u : unsent) put(std::move(u));
    log_line("\nplat::net: rejoining the session at member %d", id);
    conns.push_back(std::move(c));
}

void SocketTransport::Impl::host_lost(Conn* old) {
    int32_t gone = host_member;
    int32_t chosen = migrate_to;
    migrate_to = 0;
    if (role == Role::migrating)
        log_line("\nplat::net: lost the next host (member %d) before it took this machine back: %s", gone, old->why);
    else
        log_line("\nplat::net: lost the host (member %d): %s", gone, old->why);
    remove_member(gone, old->host_leaving);
    if (!(desc.flags & session_migrate_host) || members.empty()) {
        session_lost("the host left");
        return;
    }
    remove_players_of(gone, false);
    // Every member picks the same one: the host's choice, else the one that joined first.
    if (!chosen || chosen == gone || !member_rec(chosen)) chosen = members.front().id;
    if (chosen == me)
        become_host();
    else
        connect_to_new_host(chosen, take_unsent(old));
}

void SocketTransport::Impl::lost(Conn* c) {
    if (stopping) return;
    switch (c->kind) {
    case Conn::member:
        if (role == Role::host) {
            log_line("\nplat::net: member %d left: %s", c->peer, c->why);
            member_left(c->peer, c->said_leave);
        }
        break;
    case Conn::uplink:
        // A next host lost before it took this machine back is gone as a host is: the one after it
        // in line hosts, which every member that lost it picks alike.
        if (role == Role::member || role == Role::migrating) host_lost(c);
        break;
    default: break;
    }
}

} // namespace plat::net
