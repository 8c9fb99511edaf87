// The socket transport's machinery, shared by its source files: the frame format, the records
// of members, players and connections, and the state behind SocketTransport.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/connection_data.h"
#include "platform/net/inbox.h"
#include "platform/net/socket_transport.h"
#include "platform/net/wire_reader.h"
#include "platform/net/wire_writer.h"
#include "platform/core/byte_order.h"
#include "platform/core/sha256.h"

namespace plat::net {

namespace socket_detail {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint32_t session_magic = 0x534E544D; // "MTNS": joins and rejoins
constexpr uint32_t search_magic = 0x454E544D;  // "MTNE": a session search probe
constexpr uint32_t answer_magic = 0x524E544D;  // "MTNR": a host's answer
// Copies of different versions must still tell each other so. What every release writes first
// and reads before anything else, and that therefore never changes:
// - a probe: u32 search_magic, u16 version, u32 nonce, guid application, padded with zeros to at
//   least probe_size. A host answers a probe of any version that has these.
// - an answer: u32 answer_magic, u16 version, u32 nonce, guid application, guid instance,
//   i32 max players, i32 current players, u32 flags, u16 port, str name; a later release may add
//   after the name. An answer of another version is read that far and listed as such.
// - a join: the frame's u32 length and u8 f_join_req, then u32 session_magic and u16 version;
//   what follows is the version's own. A host reads the magic and the version first and refuses
//   a join of another version with f_join_nak, whose body (i32 reason, u16 the host's version)
//   is the same in every release.
// 2: guaranteed messages are numbered per sending member, acknowledged by the members they reach
// and sent again to the next host until they are (f_data, f_chat, f_ack, f_resend below).
// 3: f_member_left says whether the member chose to go, so that each sender knows what was lost.
// 4: a member proves itself at a rejoin with a secret of its own, of which the others hold only the
// digest (f_join_req, member records, f_rejoin); a sender says which member holds back what it
// keeps past its bound (f_overdue).
constexpr uint16_t protocol_version = 4;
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
constexpr uint32_t refuse_flush_ms = 500; // a refused joiner's answer goes out within this
// Whole frames handed to the kernel are remembered until the other side has them; past this many
// the kernel is asked how far it got.
constexpr size_t ledger_prune_at = 64;
// What a kept message costs beyond its bytes, so that many small ones are bounded too.
constexpr size_t kept_overhead = 64;
// A receiver acknowledges once this many messages or bytes came since it last did, or this long
// after the first of them (on the steady clock: it is no session timer), whichever is first; a
// message had twice, and what a member acknowledged through the host, go at the end of the pass.
// Each acknowledgement wakes the sender's I/O thread, which then contends with its sending thread.
constexpr size_t ack_every = 1024;
constexpr size_t ack_bytes = 4u << 20;
constexpr milliseconds ack_delay{10};
// The size of a block of kept messages' bytes (a larger message has one of its own).
constexpr size_t kept_block = 256 * 1024;
// What the kernels between a sender and a receiver may hold of its messages: two connections,
// each with a sending and a receiving side.
constexpr size_t kernels_on_the_way = 32u << 20;

// Frames between machines: u32 length (of what follows), u8 type, then the body.
//
// Every message a player sends is numbered by its machine (the sending member): 1, 2, 3, ... in
// the order of its sends to anyone, one count per member. The sender keeps each message until
// every member it went to has acknowledged it; the acknowledgement is cumulative ("I have all of
// yours that came to me, up to n") and comes back through the host, which only relays it: the
// host's own receipt proves nothing, since it may die before passing the message on. When the
// host changes, a member sends the next host every message still waiting, with the members still
// to have it (f_resend); a receiver drops a number it has had already and acknowledges it again.
// Acknowledgements go together, for many messages at a time (ack_every below); after a rejoin
// both sides say again what they have had, since those on their way through the old host went
// with it. A host that leaves hands on what its members send each other until it sends each its
// end; what came after, the senders send again to the next host. The numbers only grow on one
// connection: a member whose numbers do not is removed. f_join_req and f_join_nak keep their
// numbers, and the frame its length and type first, in every release (see the magics above).
enum FrameType : uint8_t {
    f_join_req = 1,     // u32 magic, u16 version, guid app, guid instance, u16 listen port, check
    f_join_ack,         // i32 member, i32 host member, guid app, guid instance, i32 max, u32 flags,
                        // str name, i32 next player, i32 next member, members, players
    f_join_nak,         // i32 reason, u16 the refusing host's protocol version
    f_create_req,       // u32 seq, str short, str long
    f_create_ack,       // u32 seq, i32 result, i32 id
    f_player_created,   // i32 id, i32 owner, str short, str long
    f_player_destroyed, // i32 id
    f_member_joined,    // member record
    f_member_left,      // i32 member, u8 1 when it left by its own choice, 0 when it was lost or removed
    f_data,             // to the host: u32 seq, i32 from, i32 to, bytes;
                        // from the host: i32 sending member, u32 seq, i32 from, i32 to, bytes
    f_chat,             // as f_data, with str text in place of the bytes
    f_ping,             // -
    f_leave,            // -
    f_migrate,          // i32 the member that hosts next
    f_rejoin,           // u32 magic, u16 version, guid app, guid instance, i32 member, proof,
                        // u32 n, n x (i32 id, str short, str long)
    f_rejoin_ack,       // -
    f_kick,             // i32 reason
    f_ack,              // u32 n, n x (i32 member, u32 seq). To the host: this member has every
                        // message of that sending member up to seq that went to it; from the host:
                        // that member has every message of yours up to seq that went to it
    f_resend,           // to a new host: u32 seq, u8 chat, i32 from, i32 to, u32 n, n x i32 member
                        // (only these still need it), then the bytes or the chat's text to the end
    f_overdue,          // to the host: i32 member, u32 seq: that member has not acknowledged this
                        // sender's message seq, and what the sender keeps from it on is past its bound
};

class FrameBuilder {
public:
    explicit FrameBuilder(uint8_t type) : w_(bytes_) {
        bytes_.resize(4);
        w_.u8(type);
    }
    WireWriter& w() { return w_; }
    std::vector<uint8_t> done() {
        store_le32(bytes_.data(), uint32_t(bytes_.size() - 4));
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
    WireWriter w_;
};

inline std::vector<uint8_t> simple_frame(uint8_t type) { return FrameBuilder(type).done(); }

inline std::vector<uint8_t> int_frame(uint8_t type, int32_t v) {
    FrameBuilder f(type);
    f.w().i32(v);
    return f.done();
}

// An f_ack of (member, seq) pairs.
template <class Pairs>
std::vector<uint8_t> ack_frame(const Pairs& acks) {
    FrameBuilder f(f_ack);
    f.w().u32(uint32_t(std::size(acks)));
    for (const auto& [member, seq] : acks) {
        f.w().i32(member);
        f.w().u32(seq);
    }
    return f.done();
}

// Reads an f_ack's body into each(member, seq); false when it does not parse.
template <class Each>
bool read_acks(WireReader& r, Each each) {
    uint32_t n;
    if (!r.u32(n) || n > max_members || r.left() != size_t(n) * 8) return false;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t member = 0;
        uint32_t seq = 0;
        r.i32(member);
        r.u32(seq);
        each(member, seq);
    }
    return true;
}

inline sockaddr_in make_addr(uint32_t addr, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(addr);
    sa.sin_port = htons(port);
    return sa;
}

inline void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

inline void set_nodelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

inline void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

inline int ms_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(std::min<long long>(left, 1000000));
}

// A TCP listener on addr (port 0: any); returns the fd and the port, or -1.
inline int make_listener(uint32_t addr, uint16_t& port) {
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

// What a member proves itself with when it rejoins a new host: a secret it made, which it shows
// only to the host it rejoins. Every other machine holds the secret's digest, which checks a proof
// but cannot make one.
using Proof = std::array<uint8_t, 32>;
using ProofCheck = Sha256Digest;

inline Proof make_proof() {
    Proof p;
    if (!random_bytes(p.data(), p.size()))
        for (size_t i = 0; i < p.size(); i += Guid::size) create_guid().to_bytes(p.data() + i);
    return p;
}

inline ProofCheck check_of(const Proof& p) { return sha256(p.data(), p.size()); }

// Looks at every byte whatever differs, so that the time taken tells nothing of where.
inline bool proves(const Proof& p, const ProofCheck& check) {
    const ProofCheck got = check_of(p);
    uint8_t diff = 0;
    for (size_t i = 0; i < got.size(); ++i) diff |= uint8_t(got[i] ^ check[i]);
    return diff == 0;
}

struct MemberRec {
    int32_t id;
    uint32_t addr;
    uint16_t port;
    ProofCheck check; // checks the proof it rejoins with
};

struct PlayerRec {
    PlayerInfo info;
    int32_t owner;
    bool announced = false; // this machine was told of it by a create message, so it is not listed
};

inline void write_member(WireWriter& w, const MemberRec& m) {
    w.i32(m.id);
    w.u32(m.addr);
    w.u16(m.port);
    w.bytes(m.check.data(), m.check.size());
}

inline bool read_member(WireReader& r, MemberRec& m) {
    return r.i32(m.id) && r.u32(m.addr) && r.u16(m.port) && r.bytes(m.check) && m.id > 0;
}

struct Conn {
    enum Kind { pending, member, uplink, rejoin_wait };
    int fd = -1;
    Kind kind = pending;
    bool connecting = false;   // a connect to a new host under way
    bool acked = true;         // an uplink to a new host is acked once it answers the rejoin
    bool closing = false;      // close once the queue is out
    bool shut = false;         // this side's end sent, behind the queue, as the transport closes
    bool peer_gone = false;    // a send found the other side gone: nothing more goes out, and what it
                               // sent before is still read to its end
    bool ended_in = false;     // while closing: the other side has ended what it sends
    bool given_up = false;     // while closing: it took nothing for too long; the rest was dropped
    bool host_leaving = false; // an uplink whose host said it goes: messages wait for the next one
    bool said_leave = false;   // a member that said it leaves: it went by its own choice
    bool dead = false;
    const char* why = "";
    int32_t peer = 0; // the member at the other end
    uint32_t peer_addr = 0;
    std::vector<uint8_t> in;
    std::deque<std::vector<uint8_t>> out;
    size_t out_front = 0; // bytes of out.front() already sent
    size_t out_bytes = 0;
    size_t allowance = 0;               // queued beyond cfg.max_queue without a drop: what was sent again to it
    uint32_t last_seq = 0;              // on the host: the number of the last message the member sent on it
    uint64_t handed = 0;                // bytes handed to the kernel
    std::deque<uint64_t> handed_frames; // where each whole frame handed over ends, until the other
                                        // side's kernel has taken it
    // While closing: what was left to go at the last look, when it last became less, and what was
    // left when the connection was given up.
    size_t left_seen = SIZE_MAX;
    Clock::time_point progress;
    size_t lost_frames = 0, lost_bytes = 0;
    Clock::time_point last_recv, last_send, deadline, refill;
    double tokens = 0;
    std::vector<uint8_t> held_rejoin; // a rejoin waiting for this machine to become host
};

} // namespace socket_detail

using namespace socket_detail;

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
        uint16_t version;
        std::string name;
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
    Proof my_proof; // never logged, shown only to a host this machine rejoins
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
    bool lingering = false; // the stop ends each connection gracefully (close), not at once (crash)
    // The last search of another version that was logged: its nonce, then its version.
    uint64_t foreign_search = UINT64_MAX;
    std::map<uint32_t, std::pair<std::string, std::string>> create_names;
    uint8_t chunk[read_chunk]; // the I/O thread's read buffer

    // Guaranteed delivery. A message this machine sent, kept until each member it went to has it.
    // Its bytes lie in kept_blocks, which are filled in turn and let go once every message in
    // them is done: keeping a message is a copy, not an allocation of its own.
    struct Kept {
        uint32_t seq;
        bool chat;
        PlayerId from, to;
        std::span<const uint8_t> bytes; // the message, or the chat's text
        size_t block;                   // which of kept_blocks, counted from the first ever made
        uint32_t count;                 // of members
        int32_t few[3];                 // the members, when they are few
        std::vector<int32_t> more;      // else
        std::span<const int32_t> members() const {
            return count <= std::size(few) ? std::span<const int32_t>(few, count) : std::span<const int32_t>(more);
        }
    };
    std::deque<Kept> kept; // oldest first
    size_t kept_bytes = 0;
    std::deque<std::vector<uint8_t>> kept_blocks;
    size_t kept_first_block = 0; // the number of kept_blocks.front()
    size_t kept_block_used = 0;  // of kept_blocks.back()
    std::vector<uint8_t> kept_spare;
    std::vector<int32_t> dests; // send_kept's list of members, its room kept for the next send

    uint32_t last_seq = 0;                                   // the number of this machine's last message
    std::map<int32_t, uint32_t> acked;                       // member: this machine's messages it has, up to
    std::map<int32_t, uint32_t> had;                         // sending member: its messages this machine has, up to
    std::map<int32_t, std::map<int32_t, uint32_t>> acks_due; // sending member: (member: up to)
    size_t owed_count = 0, owed_bytes = 0;                   // messages taken since the last acknowledgement
    bool owed_now = false;                                   // a repeat or a relayed one: at the end of this pass
    Clock::time_point owed_by;                               // on the steady clock
    bool refusing = false;                                   // a refused send was logged; said again after one goes
    // What one member holds back costs that member alone. Messages are let go oldest first, so the
    // members that lack the oldest hold back everything kept after it: once that passes the bound
    // (max_kept) the host is told (f_overdue), and removes them if they acknowledge nothing of the
    // sender's for a keepalive period. A send is refused only at twice the bound, while no host
    // could remove them (it is frozen, or gone).
    std::map<int32_t, uint32_t> claimed; // member: the oldest message the host was told it lacks
    // On the host: how far each member is behind each sender (sending member, member).
    struct Lag {
        uint32_t routed = 0;     // the sender's last message this host passed on to it
        uint32_t acked = 0;      // the last it acknowledged
        Clock::time_point since; // when it last acknowledged, or began to lack one
    };
    std::map<std::pair<int32_t, int32_t>, Lag> lags;
    std::map<std::pair<int32_t, int32_t>, uint32_t> overdue; // (sender, member): the message it lacks
    std::set<int32_t> lapsed;                                // expected back, but more waited for it than is held
    // A member's close waits until what it sent is acknowledged, for as long as acknowledgements
    // come: the I/O thread gives up after cfg.drop_after_ms without one while there is a host to
    // pass them.
    bool awaiting_acks = false, acks_given_up = false;
    // A member left the session with messages of this machine it had not acknowledged.
    bool lost_undelivered = false;
    size_t kept_seen = SIZE_MAX;
    Clock::time_point kept_progress;

    // Lookups (socket_transport_lookups.cpp).
    PlayerRec* player(PlayerId id);
    MemberRec* member_rec(int32_t id);
    const PlayerRec* first_player_of(int32_t member);
    size_t players_of(int32_t member);
    Conn* uplink();
    Conn* conn_of(int32_t member);
    bool full() const { return desc.max_players > 0 && int32_t(players.size()) >= desc.max_players; }
    void add_member(const MemberRec& m);
    void add_player(const PlayerInfo& info, int32_t owner, bool announced = false);
    uint32_t local_bind_address() const;

    // Sending (socket_transport_sending.cpp).
    void wake_io();
    // From the caller's thread the I/O thread must look again at what is left to send.
    void poke();
    void drop(Conn* c, const char* why);
    void flush(Conn* c);
    // Bytes handed to the kernel that the other side has not taken yet (its end not counted);
    // forgets the frames it has taken.
    size_t unacked(Conn* c);
    // What has not reached the other side: frames (one begun counts) and bytes.
    std::pair<size_t, size_t> left_to_deliver(Conn* c);
    void queue(Conn* c, std::vector<uint8_t> f);
    void to_all_members(const std::vector<uint8_t>& f, const Conn* except = nullptr);
    // Keeps a frame for a member that is to come back to this new host. One that would be held
    // more than cfg.max_queue plus the most one machine keeps (most_kept) lapses: it is taken
    // out of the session, since it could not be given everything.
    void hold(int32_t member, std::vector<uint8_t> f);
    // Tells a member it is out of the session, then lets it go.
    void kick(Conn* c, const char* why);
    void refuse(Conn* c, int reason);
    // A message as the host hands it on.
    std::vector<uint8_t> relayed_frame(int32_t origin, uint32_t seq, PlayerId from, PlayerId to, bool chat,
                                       const uint8_t* p, size_t n);
    std::vector<uint8_t> created_frame(const PlayerRec& p);
    // The host hands on message seq of member origin: to one player, or to the first player of
    // every machine but the sender's (machines without a player get nothing); with only, to those
    // of the members listed that are still there.
    void route(int32_t origin, uint32_t seq, PlayerId from, PlayerId to, bool chat, const uint8_t* p, size_t n,
               const std::span<const int32_t>* only = nullptr);

    // Guaranteed delivery (socket_transport_delivery.cpp).
    // The members a message to `to` goes to, as this machine knows them, into out.
    void destinations(PlayerId to, std::vector<int32_t>& out);
    // Numbers, keeps and sends a message of a player of this machine; err_send_too_big when what
    // is kept is at its bound (max_kept), and then nothing of it is sent.
    int send_kept(PlayerId from, PlayerId to, bool chat, const uint8_t* p, size_t n);
    // Copies a message into the blocks and keeps it.
    const Kept& keep(bool chat, PlayerId from, PlayerId to, const uint8_t* p, size_t n,
                     std::span<const int32_t> members);
    // Forgets the oldest kept message.
    void drop_oldest();
    void clear_kept();
    std::vector<uint8_t> kept_frame(const Kept& k);
    std::vector<uint8_t> resend_frame(const Kept& k, const std::vector<int32_t>& members);
    // Whether member, still there, does not have k yet.
    bool lacks(int32_t member, const Kept& k);
    // The members of k that lack it.
    std::vector<int32_t> pending(const Kept& k);
    bool delivered(const Kept& k);
    // Message seq of member origin, of size bytes, came to this machine: true the first time;
    // acknowledged either way.
    bool take_message(int32_t origin, uint32_t seq, size_t size);
    // Member has this machine's messages up to seq.
    void on_ack(int32_t member, uint32_t seq);
    // Forgets the oldest messages, as long as every member they went to has them.
    void prune();
    // A member is out of the session, its record gone: what it had not acknowledged is logged, and
    // counts against the close unless it went by its own choice; nothing waits for it any more.
    void remove_member(int32_t id, bool chose);
    // Sends the acknowledgements owed, once enough are (or at once).
    void send_acks(bool now = false);
    // Past the bound, tells the host which members hold back what this machine keeps.
    void claim_overdue();
    // Forgets who was said to hold back what and how far each member lags: that was said to, or
    // seen by, the host this machine had.
    void forget_holdbacks();
    // On the host: message seq of origin went to member, or member has origin's up to seq.
    void note_routed(int32_t origin, int32_t member, uint32_t seq);
    void note_acked(int32_t origin, int32_t member, uint32_t seq);
    // On the host: a sender says member lacks its message seq, past the sender's bound.
    void note_overdue(int32_t origin, int32_t member, uint32_t seq);
    // On the host: removes the members that were said to hold back and still do, for a keepalive
    // period.
    void remove_overdue(Clock::time_point now);
    // Before a close: a member waits while what it sent is still to be acknowledged (see
    // awaiting_acks); a host, while members it is to take back have not come (expected).
    int await_leave();

    // Session events (socket_transport_session.cpp).
    void remove_players_of(int32_t member, bool tell_members);
    // On the host: a member left, crashed, went silent or was removed.
    void member_left(int32_t id, bool chose);
    // Drops every link and reports the session lost to this machine.
    void session_lost(const char* why);
    bool open_search_port();
    // The player creations that never left for a host that is gone (the messages are kept, the
    // pings and acknowledgements made afresh).
    std::deque<std::vector<uint8_t>> take_unsent(Conn* c);
    void become_host();
    void connect_to_new_host(int32_t id, std::deque<std::vector<uint8_t>> unsent);
    // On a member: the link to the host is gone.
    void host_lost(Conn* old);
    void lost(Conn* c);

    // Frames from other machines (socket_transport_frames.cpp).
    void on_join(Conn* c, WireReader& r);
    void on_rejoin(Conn* c, const uint8_t* body, size_t n);
    // Frames a member sends to the host.
    void on_member_frame(Conn* c, uint8_t type, WireReader& r);
    // Frames the host sends to a member.
    void on_host_frame(Conn* c, uint8_t type, WireReader& r);
    void on_frame(Conn* c, uint8_t type, const uint8_t* body, size_t n);
    size_t max_frame() const { return size_t(cfg.max_message) + frame_overhead; }
    size_t max_kept() const {
        return cfg.max_unacked ? size_t(cfg.max_unacked) : 2 * size_t(cfg.max_queue) + kernels_on_the_way;
    }
    // The most a machine keeps: past the bound, until a member holding it back is removed.
    size_t most_kept() const { return 2 * max_kept(); }
    // The time by the session's clock.
    Clock::time_point now() const { return cfg.clock ? cfg.clock() : Clock::now(); }
    void read_from(Conn* c, Clock::time_point now);
    // Handles every whole frame read so far.
    void take_frames(Conn* c);

    // The I/O thread (socket_transport_io.cpp).
    void answer_searches();
    void accept_new(Clock::time_point now);
    void timers(Clock::time_point now);
    // A connect to a new host has finished (or failed).
    void connected(Conn* c, short revents, Clock::time_point now);
    // Closes what died in this pass and reacts to each loss.
    void sweep();
    int poll_timeout() const;
    void run();
    // While the thread stops, lingering: true once every connection is done. One is done when the
    // other side's kernel has taken all of its queue and its end (sent here behind the queue);
    // when the connection ended; or when the other side took nothing for cfg.drop_after_ms, and
    // then the rest is dropped with the connection. Each is looked at afresh: a pass that waited
    // for the lock has an old poll.
    bool drained();
    // Drops the connection with what it did not take, which is what is said to be lost.
    void give_up(Conn* c);
    // What one pass of reading a connection came to.
    enum class Reading { more, stopped, ended, broke };
    // Reads what has come on the connection, up to read_per_pass bytes, handing each piece to
    // take, which stops the reading by returning false. ended: the other side has ended; broke:
    // the connection broke. Either way nothing more will come.
    Reading receive(Conn* c, const std::function<bool(const uint8_t*, size_t)>& take);
    // While stopping: a host reads what its members send and hands their messages on to those
    // whose end it has not sent yet; anything else read is dropped.
    void read_while_stopping(Conn* c);
    void start_io();
    // With mu not held. Lingering, each connection's queue goes out and then its end, for as long
    // as the other side goes on taking it (drained). A socket closed with data still coming in is
    // reset, and the reset throws away what its kernel had not sent yet, so a connection is done
    // only once the other side's kernel has everything: what that kernel holds is read out after a
    // reset all the same. ok; lingering, what undelivered says of what was left.
    int stop_io(bool linger = false);
    // With mu held, once stopped: logs what did not reach each member. ok when nothing was left;
    // err_timeout when a member was given up on; err_connection_lost when only connections that
    // had ended lost some.
    int undelivered();
    // With the I/O thread stopped.
    void teardown();

    // The join handshake (socket_transport_handshake.cpp).
    int handshake(const Found& where, std::vector<uint8_t>& leftover, int& fd_out, int& listen_out, uint16_t& port_out,
                  uint32_t& local_out, std::vector<uint8_t>& ack_bytes);
};

} // namespace plat::net
