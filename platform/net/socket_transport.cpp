#include "platform/net/socket_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/log.h"
#include "platform/net/connection_data.h"
#include "platform/net/inbox.h"
#include "platform/net/system_messages.h"
#include "platform/net/wire_reader.h"
#include "platform/net/wire_writer.h"

namespace plat::net {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint32_t session_magic = 0x534E544D; // "MTNS": joins and rejoins
constexpr uint32_t search_magic = 0x454E544D;  // "MTNE": a session search probe
constexpr uint32_t answer_magic = 0x524E544D;  // "MTNR": a host's answer
constexpr uint16_t protocol_version = 1;
constexpr size_t max_name = 256;
constexpr size_t max_session_name = 1024;
// A session's name in a search answer is cut to this, and a probe is padded to a size of its own,
// so that an answer is never much larger than the probe that asked for it.
constexpr size_t answered_name = 256;
constexpr size_t probe_size = 128;
constexpr size_t max_members = 256;
constexpr size_t max_players_per_member = 16;
constexpr size_t max_pending = 16;
constexpr size_t frame_overhead = 4096; // headers and tables beyond the largest message
constexpr size_t read_chunk = 64 * 1024;
constexpr size_t read_per_pass = 1u << 20;
constexpr uint32_t close_flush_ms = 500;

const Guid loopback_provider = {0x6d74c0de, 0x4855, 0x4221, {0x8a, 0x1e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const Guid tcpip_provider = {0x6d74c0de, 0x4855, 0x4221, {0x8a, 0x1e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

// Frames between machines: u32 length (of what follows), u8 type, then the body.
enum FrameType : uint8_t {
    f_join_req = 1,     // u32 magic, u16 version, guid app, guid instance, u16 listen port
    f_join_ack,         // i32 member, i32 host member, guid app, guid instance, i32 max, u32 flags,
                        // str name, i32 next player, i32 next member, members, players
    f_join_nak,         // i32 reason
    f_create_req,       // u32 seq, str short, str long
    f_create_ack,       // u32 seq, i32 result, i32 id
    f_player_created,   // i32 id, i32 owner, str short, str long
    f_player_destroyed, // i32 id
    f_member_joined,    // member record
    f_member_left,      // i32 member
    f_data,             // i32 from, i32 to, bytes
    f_chat,             // i32 from, i32 to, str text
    f_ping,             // -
    f_leave,            // -
    f_migrate,          // i32 the member that hosts next
    f_rejoin,           // u32 magic, u16 version, guid app, guid instance, i32 member, guid token,
                        // u32 n, n x (i32 id, str short, str long)
    f_rejoin_ack,       // -
    f_kick,             // i32 reason
};

class FrameBuilder {
public:
    explicit FrameBuilder(uint8_t type) : w_(bytes_) {
        bytes_.resize(4);
        w_.u8(type);
    }
    WireWriter& w() { return w_; }
    std::vector<uint8_t> done() {
        uint32_t n = uint32_t(bytes_.size() - 4);
        for (int i = 0; i < 4; ++i) bytes_[i] = uint8_t(n >> (8 * i));
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
    WireWriter w_;
};

std::vector<uint8_t> simple_frame(uint8_t type) { return FrameBuilder(type).done(); }

std::vector<uint8_t> int_frame(uint8_t type, int32_t v) {
    FrameBuilder f(type);
    f.w().i32(v);
    return f.done();
}

uint32_t env_u32(const char* name, uint32_t def, uint32_t lo, uint32_t hi) {
    const char* v = std::getenv(name);
    if (!v || !*v) return def;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(v, &end, 10);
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

sockaddr_in make_addr(uint32_t addr, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(addr);
    sa.sin_port = htons(port);
    return sa;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

void set_nodelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int ms_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(std::min<long long>(left, 1000000));
}

// A TCP listener on addr (port 0: any); returns the fd and the port, or -1.
int make_listener(uint32_t addr, uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa = make_addr(addr, 0);
    socklen_t len = sizeof sa;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(fd);
        return -1;
    }
    set_nonblocking(fd);
    port = ntohs(sa.sin_port);
    return fd;
}

struct MemberRec {
    int32_t id;
    uint32_t addr;
    uint16_t port;
    Guid token; // proves a rejoining member is the one that joined
};

struct PlayerRec {
    PlayerInfo info;
    int32_t owner;
    bool announced = false; // this machine was told of it by a create message, so it is not listed
};

void write_member(WireWriter& w, const MemberRec& m) {
    w.i32(m.id);
    w.u32(m.addr);
    w.u16(m.port);
    w.guid(m.token);
}

bool read_member(WireReader& r, MemberRec& m) {
    return r.i32(m.id) && r.u32(m.addr) && r.u16(m.port) && r.guid(m.token) && m.id > 0;
}

struct Conn {
    enum Kind { pending, member, uplink, rejoin_wait };
    int fd = -1;
    Kind kind = pending;
    bool connecting = false; // a connect to a new host under way
    bool acked = true;       // an uplink to a new host is acked once it answers the rejoin
    bool closing = false;    // close once the queue is out
    bool dead = false;
    const char* why = "";
    int32_t peer = 0; // the member at the other end
    uint32_t peer_addr = 0;
    std::vector<uint8_t> in;
    std::deque<std::vector<uint8_t>> out;
    size_t out_front = 0; // bytes of out.front() already sent
    size_t out_bytes = 0;
    Clock::time_point last_recv, last_send, deadline, refill;
    double tokens = 0;
    std::vector<uint8_t> held_rejoin; // a rejoin waiting for this machine to become host
};

} // namespace

SocketConfig SocketConfig::from_environment() {
    SocketConfig c;
    c.loopback_address = env_address("MARBLETIDE_NET_LOOPBACK", c.loopback_address, true);
    c.tcpip_address = env_address("MARBLETIDE_NET_ADDRESS", c.tcpip_address, false);
    c.port_base = uint16_t(env_u32("MARBLETIDE_NET_PORT_BASE", c.port_base, 1, 65535));
    c.port_count = uint16_t(env_u32("MARBLETIDE_NET_PORT_COUNT", c.port_count, 1, 256));
    if (uint32_t(c.port_base) + c.port_count > 65536u) c.port_count = uint16_t(65536u - c.port_base);
    c.search_cap_ms = env_u32("MARBLETIDE_NET_SEARCH_MS", c.search_cap_ms, 0, 600000);
    c.join_timeout_ms = env_u32("MARBLETIDE_NET_JOIN_TIMEOUT_MS", c.join_timeout_ms, 10, 600000);
    c.keepalive_ms = env_u32("MARBLETIDE_NET_KEEPALIVE_MS", c.keepalive_ms, 10, 600000);
    c.drop_after_ms = env_u32("MARBLETIDE_NET_DROP_AFTER_MS", c.drop_after_ms, 20, 3600000);
    c.max_message = env_u32("MARBLETIDE_NET_MAX_MESSAGE", c.max_message, 1024, 64u << 20);
    c.max_queue = env_u32("MARBLETIDE_NET_MAX_QUEUE", c.max_queue, 64 * 1024, 1u << 30);
    c.flood_limit = env_u32("MARBLETIDE_NET_FLOOD_LIMIT", c.flood_limit, 1024, 1u << 30);
    return c;
}

struct SocketTransport::Impl {
    enum class Role { idle, host, member, migrating };

    explicit Impl(const SocketConfig& c) : cfg(c) { wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
    ~Impl() {
        stop_io();
        teardown();
        close_fd(wake_fd);
    }

    SocketConfig cfg;
    Inbox inbox;

    // Main thread only.
    bool selected = false;
    ConnectionData link;
    struct Found {
        uint32_t addr;
        uint16_t port;
        Guid application;
        Guid instance;
    };
    std::map<Guid, Found> found;

    // Everything below is guarded by mu.
    mutable std::mutex mu;
    std::condition_variable cv;
    Role role = Role::idle;
    SessionDesc desc;
    int32_t me = 0;
    int32_t host_member = 0;
    int32_t next_member = 1;
    int32_t migrate_to = 0;
    PlayerId next_player = 1;
    Guid my_token;
    uint32_t bind_addr = 0;
    uint16_t my_port = 0;
    std::vector<MemberRec> members; // ascending ids
    std::vector<PlayerRec> players; // in order of creation
    std::vector<std::unique_ptr<Conn>> conns;
    std::map<int32_t, Clock::time_point> expected;            // members to rejoin this new host
    std::map<int32_t, std::deque<std::vector<uint8_t>>> held; // frames for them meanwhile
    std::map<int32_t, size_t> held_bytes;
    std::map<uint32_t, std::pair<int, PlayerId>> create_done;
    uint32_t create_seq = 0;
    int listen_fd = -1;
    int udp_fd = -1;
    int wake_fd = -1;
    std::thread io;
    std::thread::id io_id;
    bool stopping = false;
    Clock::time_point stop_deadline;

    // ---------------------------------------------------------------- lookups

    PlayerRec* player(PlayerId id) {
        for (PlayerRec& p : players)
            if (p.info.id == id) return &p;
        return nullptr;
    }
    MemberRec* member_rec(int32_t id) {
        for (MemberRec& m : members)
            if (m.id == id) return &m;
        return nullptr;
    }
    const PlayerRec* first_player_of(int32_t member) {
        for (const PlayerRec& p : players)
            if (p.owner == member) return &p;
        return nullptr;
    }
    size_t players_of(int32_t member) {
        return size_t(
            std::count_if(players.begin(), players.end(), [&](const PlayerRec& p) { return p.owner == member; }));
    }
    Conn* uplink() {
        for (auto& c : conns)
            if (c->kind == Conn::uplink && !c->dead) return c.get();
        return nullptr;
    }
    Conn* conn_of(int32_t member) {
        for (auto& c : conns)
            if (c->kind == Conn::member && c->peer == member && !c->dead) return c.get();
        return nullptr;
    }
    bool full() const { return desc.max_players > 0 && int32_t(players.size()) >= desc.max_players; }
    void add_member(const MemberRec& m) {
        members.erase(std::remove_if(members.begin(), members.end(), [&](const MemberRec& x) { return x.id == m.id; }),
                      members.end());
        members.insert(std::upper_bound(members.begin(), members.end(), m,
                                        [](const MemberRec& a, const MemberRec& b) { return a.id < b.id; }),
                       m);
        next_member = std::max(next_member, m.id + 1);
    }
    void add_player(const PlayerInfo& info, int32_t owner, bool announced = false) {
        players.push_back(PlayerRec{info, owner, announced});
        next_player = std::max(next_player, info.id + 1);
    }

    // ---------------------------------------------------------------- sending

    void wake_io() {
        uint64_t one = 1;
        if (wake_fd >= 0) (void)!::write(wake_fd, &one, sizeof one);
    }
    // From the caller's thread the I/O thread must look again at what is left to send.
    void poke() {
        if (std::this_thread::get_id() != io_id) wake_io();
    }

    void drop(Conn* c, const char* why) {
        if (c->dead) return;
        c->dead = true;
        c->why = why;
        poke();
    }

    void flush(Conn* c) {
        if (c->dead || c->connecting) return;
        while (!c->out.empty()) {
            std::vector<uint8_t>& f = c->out.front();
            ssize_t n = ::send(c->fd, f.data() + c->out_front, f.size() - c->out_front, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) drop(c, "the connection broke");
                return;
            }
            c->out_front += size_t(n);
            c->out_bytes -= size_t(n);
            c->last_send = Clock::now();
            if (c->out_front == f.size()) {
                c->out.pop_front();
                c->out_front = 0;
            }
        }
    }

    void queue(Conn* c, std::vector<uint8_t> f) {
        if (c->dead) return;
        if (c->out_bytes && c->out_bytes + f.size() > cfg.max_queue) {
            // A peer that does not take what it is sent must not hold everyone's memory.
            drop(c, "it stopped reading");
            return;
        }
        c->out_bytes += f.size();
        c->out.push_back(std::move(f));
        flush(c);
        if (!c->out.empty()) poke();
    }

    void to_all_members(const std::vector<uint8_t>& f, const Conn* except = nullptr) {
        for (auto& c : conns)
            if (c->kind == Conn::member && c.get() != except) queue(c.get(), f);
        for (auto& [id, deadline] : expected)
            if (!conn_of(id)) hold(id, f);
    }

    void hold(int32_t member, std::vector<uint8_t> f) {
        size_t& n = held_bytes[member];
        if (n + f.size() > cfg.max_queue) return;
        n += f.size();
        held[member].push_back(std::move(f));
    }

    // Tells a member it is out of the session, then lets it go.
    void kick(Conn* c, const char* why) {
        log_line("\nplat::net: member %d removed: %s", c->peer, why);
        c->out.clear();
        c->out_front = 0;
        c->out_bytes = 0;
        queue(c, int_frame(f_kick, err_access_denied));
        drop(c, why);
    }

    void refuse(Conn* c, int reason) {
        queue(c, int_frame(f_join_nak, reason));
        c->closing = true;
        c->deadline = Clock::now() + milliseconds(close_flush_ms);
    }

    std::vector<uint8_t> data_frame(PlayerId from, PlayerId to, const uint8_t* p, size_t n) {
        FrameBuilder f(f_data);
        f.w().i32(from);
        f.w().i32(to);
        f.w().bytes(p, n);
        return f.done();
    }
    std::vector<uint8_t> chat_frame(PlayerId from, PlayerId to, const std::string& text) {
        FrameBuilder f(f_chat);
        f.w().i32(from);
        f.w().i32(to);
        f.w().str(text);
        return f.done();
    }
    std::vector<uint8_t> created_frame(const PlayerRec& p) {
        FrameBuilder f(f_player_created);
        f.w().i32(p.info.id);
        f.w().i32(p.owner);
        f.w().str(p.info.short_name);
        f.w().str(p.info.long_name);
        return f.done();
    }

    // The host hands a message on: to one player, or to the first player of every machine but the
    // sender's (machines without a player get nothing).
    void route(int32_t sender, PlayerId from, PlayerId to, bool chat, const uint8_t* p, size_t n,
               const std::string& text) {
        auto deliver = [&](int32_t member, PlayerId recipient) {
            if (member == me) {
                inbox.push(from, recipient, chat ? encode_chat(from, recipient, text) : std::vector<uint8_t>(p, p + n),
                           chat);
                return;
            }
            std::vector<uint8_t> f = chat ? chat_frame(from, recipient, text) : data_frame(from, recipient, p, n);
            if (Conn* c = conn_of(member))
                queue(c, std::move(f));
            else if (expected.count(member))
                hold(member, std::move(f));
        };
        if (to != all_players) {
            if (const PlayerRec* target = player(to)) deliver(target->owner, to);
            return;
        }
        for (const MemberRec& m : members) {
            if (m.id == sender) continue;
            if (const PlayerRec* first = first_player_of(m.id)) deliver(m.id, first->info.id);
        }
    }

    // ---------------------------------------------------------------- session events

    void remove_players_of(int32_t member, bool tell_members) {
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

    // On the host: a member left, crashed, went silent or was removed.
    void member_left(int32_t id) {
        expected.erase(id);
        held.erase(id);
        held_bytes.erase(id);
        members.erase(std::remove_if(members.begin(), members.end(), [&](const MemberRec& m) { return m.id == id; }),
                      members.end());
        remove_players_of(id, true);
        to_all_members(int_frame(f_member_left, id));
    }

    // Drops every link and reports the session lost to this machine.
    void session_lost(const char* why) {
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
        cv.notify_all();
    }

    bool open_search_port() {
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

    // Whole frames that never left for a host that is gone.
    std::deque<std::vector<uint8_t>> take_unsent(Conn* c) {
        std::deque<std::vector<uint8_t>> q = std::move(c->out);
        if (!q.empty() && c->out_front) q.pop_front();
        c->out.clear();
        c->out_front = c->out_bytes = 0;
        return q;
    }

    void become_host(std::deque<std::vector<uint8_t>> unsent) {
        role = Role::host;
        host_member = me;
        log_line("\nplat::net: this machine hosts the session now");
        open_search_port();
        auto now = Clock::now();
        for (const MemberRec& m : members)
            if (m.id != me) expected[m.id] = now + milliseconds(cfg.join_timeout_ms);
        inbox.push(all_players, all_players, encode_host(), true);
        // What was on its way to the old host is delivered from here.
        for (const std::vector<uint8_t>& f : unsent) {
            if (f.size() < 5) continue;
            WireReader r(f.data() + 5, f.size() - 5);
            PlayerId from, to;
            if (f[4] == f_data && r.i32(from) && r.i32(to)) {
                route(me, from, to, false, r.here(), r.left(), std::string());
            } else if (f[4] == f_chat) {
                std::string text;
                if (r.i32(from) && r.i32(to) && r.str(text, cfg.max_message))
                    route(me, from, to, true, nullptr, 0, text);
            }
        }
        for (auto& c : conns)
            if (c->kind == Conn::rejoin_wait && !c->dead) {
                std::vector<uint8_t> body = std::move(c->held_rejoin);
                c->kind = Conn::pending;
                on_rejoin(c.get(), body.data(), body.size());
            }
        cv.notify_all();
    }

    void connect_to_new_host(int32_t id, std::deque<std::vector<uint8_t>> unsent) {
        role = Role::migrating;
        host_member = id;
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
        c->last_recv = c->last_send = Clock::now();
        c->deadline = c->last_recv + milliseconds(cfg.join_timeout_ms);
        FrameBuilder f(f_rejoin);
        f.w().u32(session_magic);
        f.w().u16(protocol_version);
        f.w().guid(desc.application);
        f.w().guid(desc.instance);
        f.w().i32(me);
        f.w().guid(my_token);
        f.w().u32(uint32_t(players_of(me)));
        for (const PlayerRec& p : players)
            if (p.owner == me) {
                f.w().i32(p.info.id);
                f.w().str(p.info.short_name);
                f.w().str(p.info.long_name);
            }
        std::vector<uint8_t> rejoin = f.done();
        c->out_bytes = rejoin.size();
        c->out.push_back(std::move(rejoin));
        for (auto& u : unsent) {
            c->out_bytes += u.size();
            c->out.push_back(std::move(u));
        }
        log_line("\nplat::net: rejoining the session at member %d", id);
        conns.push_back(std::move(c));
    }

    // On a member: the link to the host is gone.
    void host_lost(Conn* old) {
        int32_t gone = host_member;
        int32_t chosen = migrate_to;
        migrate_to = 0;
        log_line("\nplat::net: lost the host (member %d): %s", gone, old->why);
        std::deque<std::vector<uint8_t>> unsent = take_unsent(old);
        members.erase(std::remove_if(members.begin(), members.end(), [&](const MemberRec& m) { return m.id == gone; }),
                      members.end());
        if (!(desc.flags & session_migrate_host) || members.empty()) {
            session_lost("the host left");
            return;
        }
        remove_players_of(gone, false);
        // Every member picks the same one: the host's choice, else the one that joined first.
        if (!chosen || chosen == gone || !member_rec(chosen)) chosen = members.front().id;
        if (chosen == me)
            become_host(std::move(unsent));
        else
            connect_to_new_host(chosen, std::move(unsent));
    }

    void lost(Conn* c) {
        if (stopping) return;
        switch (c->kind) {
        case Conn::member:
            if (role == Role::host) {
                log_line("\nplat::net: member %d left: %s", c->peer, c->why);
                member_left(c->peer);
            }
            break;
        case Conn::uplink:
            if (role == Role::member)
                host_lost(c);
            else if (role == Role::migrating)
                session_lost("the new host did not take this machine back");
            break;
        default: break;
        }
    }

    // ---------------------------------------------------------------- frames

    void on_join(Conn* c, WireReader& r) {
        uint32_t magic;
        uint16_t version, port;
        Guid app, instance;
        if (!r.u32(magic) || !r.u16(version) || !r.guid(app) || !r.guid(instance) || !r.u16(port) || !r.at_end() ||
            magic != session_magic || version != protocol_version) {
            drop(c, "not a join");
            return;
        }
        if (role != Role::host || app != desc.application || instance != desc.instance) {
            refuse(c, err_no_connection);
            return;
        }
        if (full() || members.size() >= max_members) {
            refuse(c, err_no_new_players);
            return;
        }
        MemberRec m{next_member, c->peer_addr, port, create_guid()};
        add_member(m);
        c->kind = Conn::member;
        c->peer = m.id;
        FrameBuilder f(f_join_ack);
        WireWriter& w = f.w();
        w.i32(m.id);
        w.i32(me);
        w.guid(desc.application);
        w.guid(desc.instance);
        w.i32(desc.max_players);
        w.u32(desc.flags);
        w.str(desc.name);
        w.i32(next_player);
        w.i32(next_member);
        w.u32(uint32_t(members.size()));
        for (const MemberRec& x : members) write_member(w, x);
        w.u32(uint32_t(players.size()));
        for (const PlayerRec& p : players) {
            w.i32(p.info.id);
            w.i32(p.owner);
            w.str(p.info.short_name);
            w.str(p.info.long_name);
        }
        queue(c, f.done());
        FrameBuilder j(f_member_joined);
        write_member(j.w(), m);
        to_all_members(j.done(), c);
        log_line("\nplat::net: member %d joined", m.id);
    }

    void on_rejoin(Conn* c, const uint8_t* body, size_t n) {
        WireReader r(body, n);
        uint32_t magic, count;
        uint16_t version;
        Guid app, instance, token;
        int32_t id;
        if (!r.u32(magic) || !r.u16(version) || !r.guid(app) || !r.guid(instance) || !r.i32(id) || !r.guid(token) ||
            !r.u32(count) || magic != session_magic || version != protocol_version || count > max_players_per_member) {
            drop(c, "not a rejoin");
            return;
        }
        std::vector<PlayerInfo> own(count);
        for (PlayerInfo& p : own)
            if (!r.i32(p.id) || !r.str(p.short_name, max_name) || !r.str(p.long_name, max_name) || p.id <= 0) {
                drop(c, "not a rejoin");
                return;
            }
        if (!r.at_end()) {
            drop(c, "not a rejoin");
            return;
        }
        if ((role == Role::member || role == Role::migrating) && c->kind == Conn::pending) {
            // It saw the host go before this machine did.
            c->kind = Conn::rejoin_wait;
            c->held_rejoin.assign(body, body + n);
            c->deadline = Clock::now() + milliseconds(cfg.join_timeout_ms);
            return;
        }
        const MemberRec* m = member_rec(id);
        if (role != Role::host || app != desc.application || instance != desc.instance || !expected.count(id) || !m ||
            m->token != token) {
            refuse(c, err_no_connection);
            return;
        }
        expected.erase(id);
        c->kind = Conn::member;
        c->peer = id;
        for (const PlayerInfo& p : own) {
            if (player(p.id) || players_of(id) >= max_players_per_member) continue;
            // A creation the old host had not passed on before it went.
            add_player(PlayerInfo{p.id, player_type_player, p.short_name, p.long_name}, id, true);
            inbox.push(all_players, all_players, encode_create_player(players.back().info, int32_t(players.size())),
                       true);
            to_all_members(created_frame(players.back()), c);
        }
        queue(c, simple_frame(f_rejoin_ack));
        for (auto& f : held[id]) queue(c, std::move(f));
        held.erase(id);
        held_bytes.erase(id);
        log_line("\nplat::net: member %d rejoined", id);
    }

    // Frames a member sends to the host.
    void on_member_frame(Conn* c, uint8_t type, WireReader& r) {
        auto now = Clock::now();
        double rate = double(cfg.flood_limit);
        c->tokens = std::min(2 * rate, c->tokens + rate * std::chrono::duration<double>(now - c->refill).count());
        c->refill = now;
        c->tokens -= double(std::max<size_t>(r.left(), 64));
        if (c->tokens < 0) {
            kick(c, "it sent too much too fast");
            return;
        }
        switch (type) {
        case f_create_req: {
            uint32_t seq;
            std::string sn, ln;
            if (!r.u32(seq) || !r.str(sn, max_name) || !r.str(ln, max_name) || !r.at_end()) break;
            FrameBuilder ack(f_create_ack);
            ack.w().u32(seq);
            if (full() || players_of(c->peer) >= max_players_per_member) {
                ack.w().i32(err_no_new_players);
                ack.w().i32(0);
                queue(c, ack.done());
                return;
            }
            add_player(PlayerInfo{next_player, player_type_player, sn, ln}, c->peer, true);
            const PlayerRec& p = players.back();
            ack.w().i32(ok);
            ack.w().i32(p.info.id);
            queue(c, ack.done());
            to_all_members(created_frame(p), c);
            inbox.push(all_players, all_players, encode_create_player(p.info, int32_t(players.size())), true);
            return;
        }
        case f_data:
        case f_chat: {
            PlayerId from, to;
            std::string text;
            if (!r.i32(from) || !r.i32(to)) break;
            if (type == f_chat && (!r.str(text, cfg.max_message) || !r.at_end())) break;
            if (type == f_data && r.left() > cfg.max_message) break;
            const PlayerRec* sender = player(from);
            if (!sender || sender->owner != c->peer) {
                kick(c, "it sent in another machine's name");
                return;
            }
            route(c->peer, from, to, type == f_chat, r.here(), r.left(), text);
            return;
        }
        case f_ping:
            if (r.at_end()) return;
            break;
        case f_leave: drop(c, "it left"); return;
        default: break;
        }
        kick(c, "it sent a frame that does not parse");
    }

    // Frames the host sends to a member.
    void on_host_frame(Conn* c, uint8_t type, WireReader& r) {
        switch (type) {
        case f_create_ack: {
            uint32_t seq;
            int32_t result, id;
            if (!r.u32(seq) || !r.i32(result) || !r.i32(id) || !r.at_end()) break;
            if (result == ok) {
                if (id <= 0 || player(id)) break;
                auto it = create_names.find(seq);
                if (it == create_names.end()) break;
                add_player(PlayerInfo{id, player_type_player, it->second.first, it->second.second}, me);
            }
            create_names.erase(seq);
            create_done[seq] = {result, id};
            cv.notify_all();
            return;
        }
        case f_player_created: {
            PlayerInfo p;
            int32_t owner;
            if (!r.i32(p.id) || !r.i32(owner) || !r.str(p.short_name, max_name) || !r.str(p.long_name, max_name) ||
                !r.at_end() || p.id <= 0)
                break;
            if (player(p.id) || owner == me) return;
            add_player(p, owner, true);
            inbox.push(all_players, all_players, encode_create_player(p, int32_t(players.size())), true);
            return;
        }
        case f_player_destroyed: {
            int32_t id;
            if (!r.i32(id) || !r.at_end()) break;
            if (PlayerRec* p = player(id)) {
                if (p->owner == me) return; // never ours: this machine says when its players go
                inbox.push(all_players, all_players, encode_destroy_player(p->info), true);
                players.erase(players.begin() + (p - players.data()));
            }
            return;
        }
        case f_member_joined: {
            MemberRec m;
            if (!read_member(r, m) || !r.at_end()) break;
            if (m.id != me && members.size() < max_members) add_member(m);
            return;
        }
        case f_member_left: {
            int32_t id;
            if (!r.i32(id) || !r.at_end()) break;
            if (id != me)
                members.erase(
                    std::remove_if(members.begin(), members.end(), [&](const MemberRec& m) { return m.id == id; }),
                    members.end());
            return;
        }
        case f_data:
        case f_chat: {
            PlayerId from, to;
            std::string text;
            if (!r.i32(from) || !r.i32(to)) break;
            if (type == f_chat && (!r.str(text, cfg.max_message) || !r.at_end())) break;
            const PlayerRec* target = player(to);
            if (!target || target->owner != me) return;
            if (type == f_chat)
                inbox.push(from, to, encode_chat(from, to, text), true);
            else
                inbox.push(from, to, std::vector<uint8_t>(r.here(), r.here() + r.left()), false);
            return;
        }
        case f_ping:
            if (r.at_end()) return;
            break;
        case f_migrate: {
            int32_t id;
            if (!r.i32(id) || !r.at_end()) break;
            migrate_to = id;
            return;
        }
        case f_kick: session_lost("the host removed this machine"); return;
        case f_rejoin_ack:
            if (!c->acked && r.at_end()) {
                c->acked = true;
                role = Role::member;
                log_line("\nplat::net: rejoined the session at member %d", host_member);
                cv.notify_all();
                return;
            }
            break;
        case f_join_nak:
            if (!c->acked) {
                session_lost("the new host refused this machine");
                return;
            }
            break;
        default: break;
        }
        session_lost("the host sent a frame that does not parse");
    }

    void on_frame(Conn* c, uint8_t type, const uint8_t* body, size_t n) {
        WireReader r(body, n);
        switch (c->kind) {
        case Conn::pending:
            if (type == f_join_req)
                on_join(c, r);
            else if (type == f_rejoin)
                on_rejoin(c, body, n);
            else
                drop(c, "it did not join");
            break;
        case Conn::member: on_member_frame(c, type, r); break;
        case Conn::uplink: on_host_frame(c, type, r); break;
        case Conn::rejoin_wait: drop(c, "it did not wait for the answer"); break;
        }
    }

    size_t max_frame() const { return size_t(cfg.max_message) + frame_overhead; }

    void read_from(Conn* c, Clock::time_point now) {
        bool eof = false;
        size_t total = 0;
        while (total < read_per_pass) {
            ssize_t n = ::recv(c->fd, chunk, read_chunk, MSG_DONTWAIT);
            if (n > 0) {
                c->in.insert(c->in.end(), chunk, chunk + n);
                total += size_t(n);
                c->last_recv = now;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) eof = true;
            break;
        }
        take_frames(c);
        if (eof) drop(c, "the connection closed");
    }

    // Handles every whole frame read so far.
    void take_frames(Conn* c) {
        size_t off = 0;
        while (!c->dead && !c->closing && c->in.size() - off >= 4) {
            const uint8_t* h = c->in.data() + off;
            uint32_t len = uint32_t(h[0]) | uint32_t(h[1]) << 8 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 24;
            if (len == 0 || len > max_frame()) {
                if (c->kind == Conn::member)
                    kick(c, "it sent a frame of a size that is not allowed");
                else if (c->kind == Conn::uplink)
                    session_lost("the host sent a frame of a size that is not allowed");
                else
                    drop(c, "bad frame");
                break;
            }
            if (c->in.size() - off - 4 < len) break;
            on_frame(c, h[4], h + 5, len - 1);
            off += 4 + size_t(len);
        }
        if (!c->dead) c->in.erase(c->in.begin(), c->in.begin() + ptrdiff_t(std::min(off, c->in.size())));
    }

    void answer_searches() {
        uint8_t buf[512];
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(udp_fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) return;
            WireReader r(buf, size_t(n));
            uint32_t magic, nonce;
            uint16_t version;
            Guid app;
            if (size_t(n) < probe_size || !r.u32(magic) || !r.u16(version) || !r.u32(nonce) || !r.guid(app) ||
                magic != search_magic || version != protocol_version || role != Role::host || app != desc.application)
                continue;
            std::vector<uint8_t> out;
            WireWriter w(out);
            w.u32(answer_magic);
            w.u16(protocol_version);
            w.u32(nonce);
            w.guid(desc.application);
            w.guid(desc.instance);
            w.i32(desc.max_players);
            w.i32(int32_t(players.size()));
            w.u32(desc.flags);
            w.u16(my_port);
            w.str(desc.name.substr(0, answered_name));
            ::sendto(udp_fd, out.data(), out.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    void accept_new(Clock::time_point now) {
        for (;;) {
            sockaddr_in sa{};
            socklen_t len = sizeof sa;
            int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            size_t waiting = size_t(std::count_if(conns.begin(), conns.end(), [](const std::unique_ptr<Conn>& c) {
                return c->kind == Conn::pending || c->kind == Conn::rejoin_wait;
            }));
            if (waiting >= max_pending || conns.size() >= max_members + max_pending) {
                ::close(fd);
                continue;
            }
            set_nodelay(fd);
            auto c = std::make_unique<Conn>();
            c->fd = fd;
            c->peer_addr = ntohl(sa.sin_addr.s_addr);
            c->last_recv = c->last_send = c->refill = now;
            c->tokens = 2.0 * cfg.flood_limit;
            c->deadline = now + milliseconds(cfg.join_timeout_ms);
            conns.push_back(std::move(c));
        }
    }

    void timers(Clock::time_point now) {
        const bool keepalive = desc.flags & session_keepalive;
        for (auto& cp : conns) {
            Conn* c = cp.get();
            if (c->dead) continue;
            if (c->closing) {
                if (c->out.empty() || now >= c->deadline) drop(c, "closed");
                continue;
            }
            switch (c->kind) {
            case Conn::pending:
                if (now >= c->deadline) drop(c, "it did not join in time");
                break;
            case Conn::rejoin_wait:
                if (now >= c->deadline) refuse(c, err_no_connection);
                break;
            case Conn::member:
            case Conn::uplink:
                if (!c->acked) {
                    if (now >= c->deadline) drop(c, "the new host did not answer");
                    break;
                }
                if (!keepalive) break;
                if (now - c->last_recv >= milliseconds(cfg.drop_after_ms)) {
                    if (c->kind == Conn::member)
                        kick(c, "it went silent");
                    else
                        drop(c, "the host went silent");
                } else if (now - c->last_send >= milliseconds(cfg.keepalive_ms)) {
                    queue(c, simple_frame(f_ping));
                }
                break;
            }
        }
        for (auto it = expected.begin(); it != expected.end();) {
            if (now < it->second) {
                ++it;
                continue;
            }
            int32_t id = it->first;
            ++it;
            log_line("\nplat::net: member %d did not come back", id);
            member_left(id);
        }
    }

    // Closes what died in this pass and reacts to each loss.
    void sweep() {
        std::vector<std::unique_ptr<Conn>> gone;
        for (auto it = conns.begin(); it != conns.end();) {
            if ((*it)->dead) {
                gone.push_back(std::move(*it));
                it = conns.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& c : gone) {
            close_fd(c->fd);
            lost(c.get());
        }
    }

    int poll_timeout() const {
        int t = 250;
        if (desc.flags & session_keepalive)
            t = int(std::min<uint32_t>(std::min(cfg.keepalive_ms, cfg.drop_after_ms) / 4, 250));
        for (const auto& c : conns)
            if (c->closing || c->kind == Conn::pending || !c->acked) t = std::min(t, 20);
        return std::max(t, 2);
    }

    void run() {
        std::unique_lock<std::mutex> lock(mu);
        io_id = std::this_thread::get_id();
        std::vector<pollfd> fds;
        std::vector<Conn*> owners;
        for (;;) {
            if (stopping) {
                bool flushed = std::all_of(conns.begin(), conns.end(),
                                           [](const std::unique_ptr<Conn>& c) { return c->dead || c->out.empty(); });
                if (flushed || Clock::now() >= stop_deadline) break;
            }
            fds.clear();
            owners.clear();
            fds.push_back({wake_fd, POLLIN, 0});
            owners.push_back(nullptr);
            const int listen_at = listen_fd >= 0 && !stopping ? int(fds.size()) : -1;
            if (listen_at >= 0) {
                fds.push_back({listen_fd, POLLIN, 0});
                owners.push_back(nullptr);
            }
            const int udp_at = udp_fd >= 0 && !stopping ? int(fds.size()) : -1;
            if (udp_at >= 0) {
                fds.push_back({udp_fd, POLLIN, 0});
                owners.push_back(nullptr);
            }
            for (auto& c : conns) {
                if (c->dead) continue;
                short ev = stopping ? 0 : POLLIN;
                if (c->connecting || !c->out.empty()) ev |= POLLOUT;
                fds.push_back({c->fd, ev, 0});
                owners.push_back(c.get());
            }
            const int timeout = stopping ? 10 : poll_timeout();
            lock.unlock();
            int n = ::poll(fds.data(), nfds_t(fds.size()), timeout);
            lock.lock();
            if (n < 0 && errno != EINTR) {
                log_line("\nplat::net: poll failed (%s)", std::strerror(errno));
                lock.unlock();
                std::this_thread::sleep_for(milliseconds(10));
                lock.lock();
            }
            auto now = Clock::now();
            if (fds[0].revents) {
                uint64_t v;
                while (::read(wake_fd, &v, sizeof v) > 0) {
                }
            }
            if (stopping) {
                for (size_t i = 0; i < fds.size(); ++i)
                    if (owners[i] && (fds[i].revents & POLLOUT)) flush(owners[i]);
                continue;
            }
            if (listen_at >= 0 && listen_fd >= 0 && (fds[size_t(listen_at)].revents & POLLIN)) accept_new(now);
            if (udp_at >= 0 && udp_fd >= 0 && (fds[size_t(udp_at)].revents & POLLIN)) answer_searches();
            for (size_t i = 0; i < fds.size(); ++i) {
                Conn* c = owners[i];
                short re = fds[i].revents;
                if (!c || c->dead || !re) continue;
                if (c->connecting) {
                    int err = 0;
                    socklen_t len = sizeof err;
                    ::getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &len);
                    if (err || (re & (POLLERR | POLLHUP))) {
                        drop(c, "the new host cannot be reached");
                        continue;
                    }
                    if (!(re & POLLOUT)) continue;
                    c->connecting = false;
                    c->last_send = c->last_recv = now;
                    flush(c);
                    continue;
                }
                if (re & (POLLIN | POLLHUP | POLLERR)) read_from(c, now);
                if (!c->dead && (re & POLLOUT)) flush(c);
            }
            timers(now);
            sweep();
        }
    }

    void start_io() {
        stopping = false;
        io = std::thread([this] { run(); });
    }

    // With mu not held.
    void stop_io() {
        {
            std::lock_guard<std::mutex> lock(mu);
            if (!io.joinable()) return;
            stopping = true;
            stop_deadline = Clock::now() + milliseconds(std::min(close_flush_ms, cfg.join_timeout_ms));
        }
        wake_io();
        io.join();
        std::lock_guard<std::mutex> lock(mu);
        stopping = false;
        io_id = std::thread::id();
    }

    // With the I/O thread stopped.
    void teardown() {
        std::lock_guard<std::mutex> lock(mu);
        for (auto& c : conns) close_fd(c->fd);
        conns.clear();
        close_fd(listen_fd);
        close_fd(udp_fd);
        role = Role::idle;
        members.clear();
        players.clear();
        expected.clear();
        held.clear();
        held_bytes.clear();
        create_done.clear();
        create_names.clear();
        me = host_member = migrate_to = 0;
        my_port = 0;
        cv.notify_all();
    }

    std::map<uint32_t, std::pair<std::string, std::string>> create_names;
    uint8_t chunk[read_chunk]; // the I/O thread's read buffer

    uint32_t local_bind_address() const {
        if (link.kind == ConnectionData::loopback || is_loopback(link.address)) return link.address;
        return 0; // INADDR_ANY: a configured address elsewhere
    }

    // ---------------------------------------------------------------- join handshake

    int handshake(const Found& where, std::vector<uint8_t>& leftover, int& fd_out, int& listen_out, uint16_t& port_out,
                  uint32_t& local_out, std::vector<uint8_t>& ack_bytes) {
        const auto deadline = Clock::now() + milliseconds(cfg.join_timeout_ms);
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return err_generic;
        set_nonblocking(fd);
        set_nodelay(fd);
        uint32_t local = local_bind_address();
        if (local) {
            sockaddr_in la = make_addr(local, 0);
            ::bind(fd, reinterpret_cast<sockaddr*>(&la), sizeof la);
        }
        sockaddr_in sa = make_addr(where.addr, where.port);
        auto fail = [&](int code) {
            ::close(fd);
            return code;
        };
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            if (errno != EINPROGRESS) return fail(err_no_connection);
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, ms_left(deadline)) != 1) return fail(err_timeout);
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err) return fail(err_no_connection);
        }
        sockaddr_in me_sa{};
        socklen_t len = sizeof me_sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&me_sa), &len);
        local_out = ntohl(me_sa.sin_addr.s_addr);
        uint16_t port = 0;
        int lfd = make_listener(local_out, port);
        if (lfd < 0) return fail(err_generic);
        auto fail2 = [&](int code) {
            ::close(lfd);
            return fail(code);
        };
        FrameBuilder f(f_join_req);
        f.w().u32(session_magic);
        f.w().u16(protocol_version);
        f.w().guid(where.application);
        f.w().guid(where.instance);
        f.w().u16(port);
        std::vector<uint8_t> req = f.done();
        size_t sent = 0;
        while (sent < req.size()) {
            ssize_t n = ::send(fd, req.data() + sent, req.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += size_t(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return fail2(err_connection_lost);
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, ms_left(deadline)) != 1) return fail2(err_timeout);
        }
        std::vector<uint8_t> in;
        for (;;) {
            if (in.size() >= 4) {
                uint32_t flen = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
                if (flen == 0 || flen > max_frame()) return fail2(err_connection_lost);
                if (in.size() - 4 >= flen) {
                    uint8_t type = in[4];
                    if (type == f_join_nak) {
                        WireReader r(in.data() + 5, flen - 1);
                        int32_t reason = err_no_connection;
                        r.i32(reason);
                        return fail2(reason < 0 ? reason : err_no_connection);
                    }
                    if (type != f_join_ack) return fail2(err_connection_lost);
                    ack_bytes.assign(in.begin() + 5, in.begin() + 4 + flen);
                    leftover.assign(in.begin() + 4 + flen, in.end());
                    break;
                }
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, ms_left(deadline)) != 1) return fail2(err_timeout);
            uint8_t buf[16384];
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return fail2(err_connection_lost);
            if (n > 0) in.insert(in.end(), buf, buf + n);
        }
        fd_out = fd;
        listen_out = lfd;
        port_out = port;
        return ok;
    }
};

SocketTransport::SocketTransport(const SocketConfig& config) : impl_(std::make_unique<Impl>(config)) {}

SocketTransport::~SocketTransport() { close(); }

int SocketTransport::enum_connections(const Guid&, const std::function<bool(const Provider&)>& cb) {
    const SocketConfig& c = impl_->cfg;
    ConnectionData lo{ConnectionData::loopback, c.loopback_address, c.port_base, c.port_count};
    ConnectionData ip{ConnectionData::tcpip, c.tcpip_address, c.port_base, c.port_count};
    Provider list[] = {
        {loopback_provider, lo.encode(), "Loopback (this computer)",
         "Sessions on this computer (" + format_ipv4(c.loopback_address) + ")"},
        {tcpip_provider, ip.encode(), "TCP/IP", "TCP/IP sessions at " + format_ipv4(c.tcpip_address)},
    };
    for (const Provider& p : list)
        if (cb && !cb(p)) break;
    return ok;
}

int SocketTransport::initialize_connection(const std::vector<uint8_t>& connection) {
    ConnectionData d;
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
    if (m.cfg.search_cap_ms) timeout_ms = std::min(timeout_ms, m.cfg.search_cap_ms);
    m.found.clear();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return err_generic;
    sockaddr_in la = make_addr(m.local_bind_address(), 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&la), sizeof la) != 0) {
        ::close(fd);
        return err_generic;
    }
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
    auto send_probes = [&] {
        for (uint32_t i = 0; i < m.link.port_count; ++i) {
            sockaddr_in to = make_addr(m.link.address, uint16_t(m.link.port_base + i));
            ::sendto(fd, probe.data(), probe.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    };
    const auto start = Clock::now();
    const auto deadline = start + milliseconds(timeout_ms);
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
        if (!r.u32(magic) || !r.u16(version) || !r.u32(got_nonce) || !r.guid(d.application) || !r.guid(d.instance) ||
            !r.i32(d.max_players) || !r.i32(d.current_players) || !r.u32(flags) || !r.u16(port) ||
            !r.str(d.name, max_session_name) || !r.at_end())
            continue;
        if (magic != answer_magic || version != protocol_version || got_nonce != nonce ||
            d.application != application || port == 0)
            continue;
        d.flags = flags;
        if (m.found.count(d.instance)) continue;
        if (available_only && d.max_players > 0 && d.current_players >= d.max_players) continue;
        m.found[d.instance] = Impl::Found{ntohl(from.sin_addr.s_addr), port, d.application, d.instance};
        if (cb && !cb(&d, false)) stopped = true;
    }
    ::close(fd);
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
        m.me = m.host_member = 1;
        m.next_member = 2;
        m.next_player = 1;
        m.my_token = create_guid();
        m.members = {MemberRec{1, m.bind_addr, port, m.my_token}};
        m.role = Impl::Role::host;
        m.open_search_port();
        m.start_io();
        return ok;
    }
    auto it = m.found.find(d.instance);
    if (it == m.found.end()) return err_no_connection;
    std::vector<uint8_t> leftover, ack;
    int fd = -1, lfd = -1;
    uint16_t port = 0;
    uint32_t local = 0;
    int rc = m.handshake(it->second, leftover, fd, lfd, port, local, ack);
    if (rc != ok) return rc;
    WireReader r(ack.data(), ack.size());
    std::lock_guard<std::mutex> lock(m.mu);
    SessionDesc s;
    int32_t me, host, next_player, next_member;
    uint32_t nm, np;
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
    for (uint32_t i = 0; good && i < np; ++i) {
        PlayerRec p;
        good = r.i32(p.info.id) && r.i32(p.owner) && r.str(p.info.short_name, max_name) &&
               r.str(p.info.long_name, max_name) && p.info.id > 0;
        players.push_back(p);
    }
    const MemberRec* mine = nullptr;
    for (const MemberRec& x : members)
        if (x.id == me) mine = &x;
    if (!good || !r.at_end() || !mine) {
        ::close(fd);
        ::close(lfd);
        return err_connection_lost;
    }
    m.desc = s;
    m.me = me;
    m.host_member = host;
    m.my_token = mine->token;
    m.members.clear();
    for (const MemberRec& x : members) m.add_member(x);
    m.players = players;
    m.next_player = std::max(next_player, 1);
    m.next_member = std::max(next_member, m.next_member);
    for (const PlayerRec& p : players) m.next_player = std::max(m.next_player, p.info.id + 1);
    m.bind_addr = local;
    m.listen_fd = lfd;
    m.my_port = port;
    auto c = std::make_unique<Conn>();
    c->fd = fd;
    c->kind = Conn::uplink;
    c->peer = host;
    c->peer_addr = it->second.addr;
    c->in = std::move(leftover);
    c->last_recv = c->last_send = Clock::now();
    Conn* up = c.get();
    m.conns.push_back(std::move(c));
    m.role = Impl::Role::member;
    // Frames that came right behind the answer.
    m.take_frames(up);
    m.start_io();
    return ok;
}

int SocketTransport::enum_players(const std::function<bool(const PlayerInfo&)>& cb) {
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

int SocketTransport::create_player(PlayerId* id, const std::string& short_name, const std::string& long_name,
                                   Wake wake) {
    Impl& m = *impl_;
    if (!id) return err_invalid_params;
    if (short_name.size() > max_name || long_name.size() > max_name) return err_invalid_params;
    std::unique_lock<std::mutex> lock(m.mu);
    const auto deadline = Clock::now() + milliseconds(m.cfg.join_timeout_ms);
    uint32_t seq = 0;
    for (;;) {
        if (m.role == Impl::Role::idle) return err_no_connection;
        if (m.role == Impl::Role::host && !seq) {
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
        m.cv.wait_until(lock, deadline, [&] {
            return m.create_done.count(seq) || m.role == Impl::Role::idle || m.role == Impl::Role::host;
        });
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
            seq = 0;
            continue;
        }
        if (m.role == Impl::Role::idle) return err_connection_lost;
        if (Clock::now() >= deadline) {
            m.create_names.erase(seq);
            return err_timeout;
        }
    }
    lock.unlock();
    m.inbox.arm(std::move(wake));
    return ok;
}

int SocketTransport::receive(PlayerId* from, PlayerId* to, void* buffer, uint32_t* size, bool* system) {
    return impl_->inbox.receive(from, to, buffer, size, system);
}

namespace {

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
    if (flags & ~send_guaranteed) return err_invalid_flags;
    if (size && !data) return err_invalid_params;
    if (size > m.cfg.max_message) return err_send_too_big;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> lock(m.mu);
    if (int rc = check_route(m, from, to)) return rc;
    if (to != all_players && m.player(to)->owner == m.me) {
        m.inbox.push(from, to, std::vector<uint8_t>(p, p + size), false);
        return ok;
    }
    if (m.role == Impl::Role::host) {
        m.route(m.me, from, to, false, p, size, std::string());
        return ok;
    }
    Conn* up = m.uplink();
    if (!up) return err_connection_lost;
    m.queue(up, m.data_frame(from, to, p, size));
    return ok;
}

int SocketTransport::send_chat(PlayerId from, PlayerId to, const std::string& text) {
    Impl& m = *impl_;
    if (text.size() > m.cfg.max_message) return err_send_too_big;
    std::lock_guard<std::mutex> lock(m.mu);
    if (int rc = check_route(m, from, to)) return rc;
    if (to != all_players && m.player(to)->owner == m.me) {
        m.inbox.push(from, to, encode_chat(from, to, text), true);
        return ok;
    }
    if (m.role == Impl::Role::host) {
        m.route(m.me, from, to, true, nullptr, 0, text);
        return ok;
    }
    Conn* up = m.uplink();
    if (!up) return err_connection_lost;
    m.queue(up, m.chat_frame(from, to, text));
    return ok;
}

int SocketTransport::close() {
    Impl& m = *impl_;
    {
        std::lock_guard<std::mutex> lock(m.mu);
        if (m.role == Impl::Role::host) {
            int32_t next = 0;
            for (const MemberRec& x : m.members)
                if (x.id != m.me && m.conn_of(x.id)) {
                    next = x.id;
                    break;
                }
            if (next && (m.desc.flags & session_migrate_host)) {
                m.to_all_members(int_frame(f_migrate, next));
            } else {
                for (auto& c : m.conns)
                    if (c->kind == Conn::member) m.queue(c.get(), int_frame(f_kick, err_connection_lost));
            }
        } else if (m.role != Impl::Role::idle) {
            if (Conn* up = m.uplink()) m.queue(up, simple_frame(f_leave));
        }
    }
    m.stop_io();
    m.teardown();
    m.inbox.clear();
    return ok;
}

void SocketTransport::crash() {
    Impl& m = *impl_;
    {
        std::lock_guard<std::mutex> lock(m.mu);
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

bool SocketTransport::hosting() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->role == Impl::Role::host;
}

} // namespace plat::net
