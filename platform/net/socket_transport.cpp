/*
 * The public calls of the socket transport: settings from the environment, the search for sessions
 * over UDP, creating and joining, players, messages and leaving. The state lives in Impl and is
 * shared with an I/O thread that open starts, so session state is used under the mutex mu. The
 * order of calls is initialize_connection, then enum_sessions if joining, then open, create_player
 * and the messages, then close. Joining relies on what the last search found.
 */
#include "platform/net/socket_transport.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/net/socket_transport_impl.h"
#include "platform/net/system_messages.h"

namespace plat::net {

namespace {

const Guid loopback_provider = {0x6d74c0de, 0x4855, 0x4221, {0x8a, 0x1e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const Guid tcpip_provider = {0x6d74c0de, 0x4855, 0x4221, {0x8a, 0x1e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

// An unset or empty variable gives the default silently; one that does not parse or is out of
// range gives it with a log line.
uint32_t env_u32(const char* name, uint32_t def, uint32_t lo, uint32_t hi) {
    const char* v = std::getenv(name);
    if (!v || !*v) return def;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(v, &end, 10);
    // Each test catches a different mistake: errno a number too large for 64 bits, *end trailing
    // text as in "80x", and the range the rest. "-1" is caught there as well, because strtoull
    // wraps it to a huge value.
    if (errno || *end || n < lo || n > hi) {
        log_line("\nplat::net: %s=\"%s\" is not a number from %u to %u, keeping %u", name, v, lo, hi, def);
        return def;
    }
    return uint32_t(n);
}

uint32_t env_address(const char* name, uint32_t def, bool loopback_only) {
    const char* v = std::getenv(name);
    if (!v || !*v) return def;
    uint32_t a;
    if (!parse_ipv4(v, a) || (loopback_only && !is_loopback(a))) {
        log_line("\nplat::net: %s=\"%s\" is not a usable address, keeping %s", name, v, format_ipv4(def).c_str());
        return def;
    }
    return a;
}

} // namespace

SocketConfig SocketConfig::from_environment() {
    SocketConfig c;
    c.loopback_address = env_address("MARBLETIDE_NET_LOOPBACK", c.loopback_address, true);
    c.tcpip_address = env_address("MARBLETIDE_NET_ADDRESS", c.tcpip_address, false);
    c.port_base = uint16_t(env_u32("MARBLETIDE_NET_PORT_BASE", c.port_base, 1, 65535));
    c.port_count = uint16_t(env_u32("MARBLETIDE_NET_PORT_COUNT", c.port_count, 1, 256));
    // Shortens a range that runs past the last port: base 65500 with count 100 becomes count 36,
    // ending at 65535. ConnectionData::decode would refuse the longer range.
    if (uint32_t(c.port_base) + c.port_count > 65536u) c.port_count = uint16_t(65536u - c.port_base);
    c.search_cap_ms = env_u32("MARBLETIDE_NET_SEARCH_MS", c.search_cap_ms, 0, 600000);
    c.join_timeout_ms = env_u32("MARBLETIDE_NET_JOIN_TIMEOUT_MS", c.join_timeout_ms, 10, 600000);
    c.keepalive_ms = env_u32("MARBLETIDE_NET_KEEPALIVE_MS", c.keepalive_ms, 10, 600000);
    c.drop_after_ms = env_u32("MARBLETIDE_NET_DROP_AFTER_MS", c.drop_after_ms, 20, 3600000);
    c.max_message = env_u32("MARBLETIDE_NET_MAX_MESSAGE", c.max_message, 1024, 64u << 20);
    c.max_queue = env_u32("MARBLETIDE_NET_MAX_QUEUE", c.max_queue, 64 * 1024, 1u << 30);
    c.flood_limit = env_u32("MARBLETIDE_NET_FLOOD_LIMIT", c.flood_limit, 1024, 1u << 30);
    c.max_unacked = env_u32("MARBLETIDE_NET_MAX_UNACKED", c.max_unacked, 64 * 1024, 1u << 30);
    return c;
}

SocketTransport::SocketTransport(const SocketConfig& config) : impl_(std::make_unique<Impl>(config)) {}

SocketTransport::~SocketTransport() { close(); }

int SocketTransport::enum_connections(const Guid&, const std::function<bool(const Provider&)>& cb) {
    const SocketConfig& c = impl_->cfg;
    ConnectionData lo{ConnectionData::loopback, c.loopback_address, c.port_base, c.port_count};
    ConnectionData ip{ConnectionData::tcpip, c.tcpip_address, c.port_base, c.port_count};
    Provider list[] = {
        {loopback_provider, lo.encode(), "Loopback (this computer)",
         "Sessions on this computer (" + format_ipv4(c.loopback_address) + ")"},
        // The address in the name the player picks: a wrong setting shows before a search.
        {tcpip_provider, ip.encode(), "TCP/IP (" + format_ipv4(c.tcpip_address) + ")",
         "TCP/IP sessions at " + format_ipv4(c.tcpip_address)},
    };
    for (const Provider& p : list)
        if (cb && !cb(p)) break;
    return ok;
}

int SocketTransport::initialize_connection(const std::vector<uint8_t>& connection) {
    ConnectionData d;
    // A hub connection decodes without error but belongs to the other transport.
    if (!ConnectionData::decode(connection, d) || d.kind == ConnectionData::hub) return err_invalid_params;
    if (impl_->selected) return err_already_initialized;
    impl_->link = d;
    impl_->selected = true;
    return ok;
}

int SocketTransport::enum_sessions(const Guid& application, uint32_t timeout_ms, bool available_only,
                                   const std::function<bool(const SessionDesc*, bool)>& cb) {
    Impl& m = *impl_;
    if (!m.selected) return err_uninitialized;
    // The cap only shortens a search: with a cap of 1000, a request for 5000 ms takes 1000 and one
    // for 300 stays at 300. A cap of 0 leaves the caller's time as it is.
    if (m.cfg.search_cap_ms) timeout_ms = std::min(timeout_ms, m.cfg.search_cap_ms);
    // Emptied before anything can fail, so after a failed search no session of an earlier one can
    // be joined.
    m.found.clear();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return err_generic;
    // Port 0 lets the system pick a free port; the answers come back to it.
    sockaddr_in la = make_addr(m.local_bind_address(), 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&la), sizeof la) != 0) {
        ::close(fd);
        return err_generic;
    }
    // Ties answers to this search: one that carries a different number, such as a late answer to
    // an earlier search, is dropped below.
    uint32_t nonce;
    {
        Guid g = create_guid();
        nonce = g.Data1;
    }
    std::vector<uint8_t> probe;
    WireWriter w(probe);
    w.u32(search_magic);
    w.u16(protocol_version);
    w.u32(nonce);
    w.guid(application);
    probe.resize(probe_size);
    // Sends one probe to each port of the range, as a session may be listening on any of them:
    // base 5000 with count 4 covers 5000 to 5003. A failed send is ignored, because the round is
    // repeated.
    auto send_probes = [&] {
        for (uint32_t i = 0; i < m.link.port_count; ++i) {
            sockaddr_in to = make_addr(m.link.address, uint16_t(m.link.port_base + i));
            ::sendto(fd, probe.data(), probe.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    };
    const auto start = Clock::now();
    const auto deadline = start + milliseconds(timeout_ms);
    // The first round goes out at once. With a time of 1200 ms, rounds go out at about 0, 500 and
    // 1000 ms.
    auto next_probe = start;
    bool stopped = false;
    while (!stopped) {
        auto now = Clock::now();
        if (now >= deadline) break;
        if (now >= next_probe) {
            send_probes(); // again now and then, in case a probe was lost
            next_probe = now + milliseconds(500);
        }
        pollfd p{fd, POLLIN, 0};
        int wait = std::min(ms_left(deadline), ms_left(next_probe));
        // At least 1 ms, since 0 would make the loop spin and a negative time would make poll wait
        // without end. On a timeout or error the loop goes back to check the deadline.
        if (::poll(&p, 1, std::max(wait, 1)) <= 0) continue;
        uint8_t buf[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) continue;
        WireReader r(buf, size_t(n));
        uint32_t magic, got_nonce, flags;
        uint16_t version, port;
        SessionDesc d;
        if (!r.u32(magic) || magic != answer_magic || !r.u16(version)) continue;
        // Read as every release writes it; only this version's answer ends with the name.
        if (!r.u32(got_nonce) || !r.guid(d.application) || !r.guid(d.instance) || !r.i32(d.max_players) ||
            !r.i32(d.current_players) || !r.u32(flags) || !r.u16(port) || !r.str(d.name, max_session_name) ||
            (version == protocol_version && !r.at_end()))
            continue;
        // Port 0 is refused because a join could not connect to it.
        if (got_nonce != nonce || d.application != application || port == 0) continue;
        d.flags = flags;
        d.other_version = version != protocol_version;
        // Each round of probes can bring the same session's answer again; it is reported once.
        if (m.found.count(d.instance)) continue;
        // A full session is skipped before it is noted, so it cannot be joined, but a later answer
        // in the same search can still list it if a place has come free.
        if (available_only && d.max_players > 0 && d.current_players >= d.max_players) continue;
        // The address is where the datagram came from; only the port is taken from the answer
        // itself.
        const uint32_t addr = ntohl(from.sin_addr.s_addr);
        if (d.other_version)
            log_line("\nplat::net: the session \"%s\" at %s is of protocol version %u, this copy speaks %u.",
                     d.name.c_str(), format_ipv4(addr).c_str(), unsigned(version), unsigned(protocol_version));
        // Sessions of another version are noted too, so that open can refuse them with
        // err_other_version instead of as unknown.
        m.found[d.instance] = Impl::Found{addr, port, d.application, d.instance, version, d.name};
        if (cb && !cb(&d, false)) stopped = true;
    }
    ::close(fd);
    // The end marker, left out when the callback itself ended the search.
    if (!stopped && cb) cb(nullptr, true);
    return ok;
}

int SocketTransport::open(const SessionDesc& d, OpenMode mode) {
    Impl& m = *impl_;
    if (!m.selected) return err_uninitialized;
    {
        std::lock_guard<std::mutex> lock(m.mu);
        if (m.role != Impl::Role::idle) return err_already_initialized;
    }
    // A session that was lost leaves its thread behind until now.
    m.stop_io();
    // Clears what the last session left, so both creating and joining start from an empty state.
    m.teardown();
    m.bind_addr = m.local_bind_address();
    if (mode == OpenMode::create) {
        uint16_t port = 0;
        int lfd = make_listener(m.bind_addr, port);
        if (lfd < 0) return err_generic;
        std::lock_guard<std::mutex> lock(m.mu);
        m.listen_fd = lfd;
        m.my_port = port;
        m.desc = d;
        m.desc.instance = create_guid();
        m.desc.password.clear();
        m.desc.current_players = 0;
        // The creator is member 1 and host, and the next machine to join gets 2.
        m.me = m.host_member = 1;
        m.next_member = 2;
        m.next_player = 1;
        m.my_proof = make_proof();
        // The member record holds only a check value worked out from the proof; the proof itself
        // stays in my_proof.
        m.members = {MemberRec{1, m.bind_addr, port, check_of(m.my_proof)}};
        m.role = Impl::Role::host;
        m.open_search_port();
        // Started last, with the role and all session fields set, so the thread does not meet a
        // half-built session.
        m.start_io();
        return ok;
    }
    // Only the instance of the caller's description is used to join; address, port, version and
    // application come from the search.
    auto it = m.found.find(d.instance);
    if (it == m.found.end()) return err_no_connection;
    if (it->second.version != protocol_version) {
        log_line("\nplat::net: the session \"%s\" is of protocol version %u, this copy speaks %u: it cannot be joined.",
                 it->second.name.c_str(), unsigned(it->second.version), unsigned(protocol_version));
        return err_other_version;
    }
    m.my_proof = make_proof();
    std::vector<uint8_t> leftover, ack;
    int fd = -1, lfd = -1;
    uint16_t port = 0;
    uint32_t local = 0;
    // Runs without the mutex, as it waits on the network. On success it leaves a connected socket,
    // a listener with its port, the host's answer in ack, and in leftover any bytes read beyond
    // that answer.
    int rc = m.handshake(it->second, leftover, fd, lfd, port, local, ack);
    if (rc != ok) return rc;
    WireReader r(ack.data(), ack.size());
    std::lock_guard<std::mutex> lock(m.mu);
    SessionDesc s;
    int32_t me = 0, host = 0, next_player = 0, next_member = 0;
    uint32_t nm, np;
    // The answer is read into locals and the session state is filled only once all of it has
    // passed. It must describe the very session that was asked for, and its counts are limited
    // before the loops below rely on them.
    bool good = r.i32(me) && r.i32(host) && r.guid(s.application) && r.guid(s.instance) && r.i32(s.max_players) &&
                r.u32(s.flags) && r.str(s.name, max_session_name) && r.i32(next_player) && r.i32(next_member) &&
                r.u32(nm) && nm <= max_members && me > 0 && host > 0 && s.instance == d.instance &&
                s.application == it->second.application;
    std::vector<MemberRec> members;
    std::vector<PlayerRec> players;
    for (uint32_t i = 0; good && i < nm; ++i) {
        MemberRec x;
        good = read_member(r, x);
        members.push_back(x);
    }
    good = good && r.u32(np) && np <= max_members * max_players_per_member;
    // good is tested first, so np is not looked at when reading it failed or was skipped.
    for (uint32_t i = 0; good && i < np; ++i) {
        PlayerRec p;
        good = r.i32(p.info.id) && r.i32(p.owner) && r.str(p.info.short_name, max_name) &&
               r.str(p.info.long_name, max_name) && p.info.id > 0;
        players.push_back(p);
    }
    const MemberRec* mine = nullptr;
    for (const MemberRec& x : members)
        if (x.id == me) mine = &x;
    // Its record holds what checks its proof, or it could never come back to a new host.
    if (!good || !r.at_end() || !mine || mine->check != check_of(m.my_proof)) {
        ::close(fd);
        ::close(lfd);
        return err_connection_lost;
    }
    m.desc = s;
    m.me = me;
    m.host_member = host;
    m.members.clear();
    for (const MemberRec& x : members) m.add_member(x);
    m.players = players;
    m.next_player = std::max(next_player, 1);
    m.next_member = std::max(next_member, m.next_member);
    // Keeps next_player above all listed ids, because this machine may become host and hand out
    // ids itself: if the host sent 3 but player 5 exists, the next one is 6.
    for (const PlayerRec& p : players) m.next_player = std::max(m.next_player, p.info.id + 1);
    m.bind_addr = local;
    m.listen_fd = lfd;
    m.my_port = port;
    auto c = std::make_unique<Conn>();
    c->fd = fd;
    c->kind = Conn::uplink;
    c->peer = host;
    c->peer_addr = it->second.addr;
    // The bytes read past the answer are the start of the next frames; without them the stream
    // would be read from the wrong place.
    c->in = std::move(leftover);
    c->last_recv = c->last_send = m.now();
    // Taken before the pointer moves into the list. The Conn itself stays where it is, so the
    // address remains valid.
    Conn* up = c.get();
    m.conns.push_back(std::move(c));
    m.role = Impl::Role::member;
    // Frames that came right behind the answer.
    m.take_frames(up);
    m.start_io();
    return ok;
}

int SocketTransport::enum_players(const std::function<bool(const PlayerInfo&)>& cb) {
    // Copied under the lock, so the callbacks run without it and may call back into the transport.
    std::vector<PlayerInfo> list;
    {
        std::lock_guard<std::mutex> lock(impl_->mu);
        if (impl_->role == Impl::Role::idle) return err_no_connection;
        for (const PlayerRec& p : impl_->players)
            if (!p.announced) list.push_back(p.info);
    }
    for (const PlayerInfo& p : list)
        if (cb && !cb(p)) break;
    return ok;
}

// A host adds the player at once and tells the members. A member sends the host a request and
// sleeps until the answer, the loss of the session, its own promotion to host or the deadline.
int SocketTransport::create_player(PlayerId* id, const std::string& short_name, const std::string& long_name,
                                   Wake wake) {
    Impl& m = *impl_;
    if (!id) return err_invalid_params;
    if (short_name.size() > max_name || long_name.size() > max_name) return err_invalid_params;
    std::unique_lock<std::mutex> lock(m.mu);
    // Set once for the whole call, so starting over after a change of host does not extend it.
    const auto deadline = Clock::now() + milliseconds(m.cfg.join_timeout_ms);
    // The number of the request that is out; 0 means none is.
    uint32_t seq = 0;
    for (;;) {
        if (m.role == Impl::Role::idle) return err_no_connection;
        if (m.role == Impl::Role::host && !seq) {
            // Two limits apply: the session's total and the number of players one machine may
            // have.
            if (m.full() || m.players_of(m.me) >= max_players_per_member) return err_no_new_players;
            m.add_player(PlayerInfo{m.next_player, player_type_player, short_name, long_name}, m.me);
            *id = m.players.back().info.id;
            m.to_all_members(m.created_frame(m.players.back()));
            break;
        }
        if (!seq) {
            Conn* up = m.uplink();
            if (!up) return err_connection_lost;
            seq = ++m.create_seq;
            m.create_names[seq] = {short_name, long_name};
            FrameBuilder f(f_create_req);
            f.w().u32(seq);
            f.w().str(short_name);
            f.w().str(long_name);
            m.queue(up, f.done());
        }
        // Waiting releases the mutex, which lets the I/O thread take the answer in.
        m.cv.wait_until(lock, deadline, [&] {
            return m.create_done.count(seq) || m.role == Impl::Role::idle || m.role == Impl::Role::host;
        });
        // Looked at before the role, so an answer that arrived just before the session ended or
        // the host changed still counts.
        auto done = m.create_done.find(seq);
        if (done != m.create_done.end()) {
            int rc = done->second.first;
            PlayerId got = done->second.second;
            m.create_done.erase(done);
            if (rc != ok) return rc;
            *id = got;
            break;
        }
        if (m.role == Impl::Role::host) {
            // This machine took the host over before the old one answered.
            m.create_names.erase(seq);
            // With no request out, the next pass takes the host's branch and creates the player
            // here.
            seq = 0;
            continue;
        }
        if (m.role == Impl::Role::idle) return err_connection_lost;
        if (Clock::now() >= deadline) {
            m.create_names.erase(seq);
            return err_timeout;
        }
    }
    // arm may call the wake-up straight away when messages are waiting, so the mutex is released
    // first.
    lock.unlock();
    m.inbox.arm(std::move(wake));
    return ok;
}

int SocketTransport::receive(PlayerId* from, PlayerId* to, void* buffer, uint32_t* size, bool* system) {
    return impl_->inbox.receive(from, to, buffer, size, system);
}

namespace {

// Called with mu held. The sender must be a player of this machine, and the target must exist
// unless the message is for all.
int check_route(SocketTransport::Impl& m, PlayerId from, PlayerId to) {
    if (m.role == SocketTransport::Impl::Role::idle) return err_no_connection;
    const PlayerRec* sender = m.player(from);
    if (from == all_players || !sender || sender->owner != m.me) return err_invalid_player;
    if (to != all_players && !m.player(to)) return err_invalid_player;
    return ok;
}

} // namespace

int SocketTransport::send(PlayerId from, PlayerId to, uint32_t flags, const void* data, uint32_t size) {
    Impl& m = *impl_;
    // Only the guaranteed bit is allowed. It is not passed on, so messages with and without it
    // travel the same way.
    if (flags & ~send_guaranteed) return err_invalid_flags;
    if (size && !data) return err_invalid_params;
    if (size > m.cfg.max_message) return err_send_too_big;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> lock(m.mu);
    if (int rc = check_route(m, from, to)) return rc;
    // A message to a player on this same machine skips the network. The push can run the wake-up
    // while mu is held, so the wake-up must not call a method that takes mu; receive does not.
    if (to != all_players && m.player(to)->owner == m.me) {
        m.inbox.push(from, to, std::vector<uint8_t>(p, p + size), false);
        return ok;
    }
    return m.send_kept(from, to, false, p, size);
}

int SocketTransport::send_chat(PlayerId from, PlayerId to, const std::string& text) {
    Impl& m = *impl_;
    if (text.size() > m.cfg.max_message) return err_send_too_big;
    std::lock_guard<std::mutex> lock(m.mu);
    if (int rc = check_route(m, from, to)) return rc;
    if (to != all_players && m.player(to)->owner == m.me) {
        // Encoded here because it goes straight to the reader; the other path hands over the bare
        // text, with true marking it as chat.
        m.inbox.push(from, to, encode_chat(from, to, text), true);
        return ok;
    }
    return m.send_kept(from, to, true, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Leaves in a fixed order: wait for what is outstanding, queue a farewell, stop the I/O thread,
// then clear the session and the inbox. With no session there is no farewell, so the destructor
// may call it after an earlier close.
int SocketTransport::close() {
    Impl& m = *impl_;
    // A member goes once the others have what it sent: the host might not pass it on. One that
    // hosts goes once those it is taking back have come, so that they go on together.
    const int waited = m.await_leave();
    {
        std::lock_guard<std::mutex> lock(m.mu);
        if (m.role == Impl::Role::host) {
            // The successor is the first other member with a live connection: with members 1 (this
            // one), 2 without a connection and 3, it is 3.
            int32_t next = 0;
            for (const MemberRec& x : m.members)
                if (x.id != m.me && m.conn_of(x.id)) {
                    next = x.id;
                    break;
                }
            // All members are told the same successor. Without one, or when the session may not
            // change hosts, they are sent away as if the connection was lost.
            if (next && (m.desc.flags & session_migrate_host)) {
                m.to_all_members(int_frame(f_migrate, next));
            } else {
                for (auto& c : m.conns)
                    if (c->kind == Conn::member) m.queue(c.get(), int_frame(f_kick, err_connection_lost));
            }
        } else if (m.role != Impl::Role::idle) {
            if (Conn* up = m.uplink()) m.queue(up, simple_frame(f_leave));
        }
        // With the farewell, not after it: what a member sends once it heard it is read as this
        // machine goes, and a host hands it on.
        if (m.io.joinable()) {
            m.stopping = true;
            m.lingering = true;
        }
    }
    const int rc = m.stop_io(true);
    bool gone_short = false;
    {
        // Read once the thread has stopped, when the value is final, and before teardown clears
        // the session.
        std::lock_guard<std::mutex> lock(m.mu);
        gone_short = m.lost_undelivered;
    }
    m.teardown();
    m.inbox.clear();
    // The session is closed whichever code is returned. A timeout while waiting comes first, then
    // an error from stopping, then messages that were left undelivered.
    if (waited == err_timeout || rc != ok) return waited == err_timeout ? waited : rc;
    // A member that left before it had everything: not all of it was taken.
    return gone_short ? err_connection_lost : ok;
}

void SocketTransport::crash() {
    Impl& m = *impl_;
    {
        std::lock_guard<std::mutex> lock(m.mu);
        // Drops what is still queued to go out, so the others get neither the rest nor a farewell,
        // as from a machine that died. The inbox is kept, unlike in close.
        for (auto& c : m.conns) {
            c->out.clear();
            c->out_bytes = c->out_front = 0;
        }
    }
    m.stop_io();
    m.teardown();
}

uint16_t SocketTransport::listen_port() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->my_port;
}

uint16_t SocketTransport::protocol() { return protocol_version; }

// Can turn true in the middle of a session, when the host leaves and this machine takes over.
bool SocketTransport::hosting() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->role == Impl::Role::host;
}

} // namespace plat::net
