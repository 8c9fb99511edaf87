// What only the socket transport faces: peers that speak its protocol badly or not at all,
// members that flood, go silent or stop reading, strange search answers, and its settings.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "net_world.h"
#include "platform/core/guid.h"
#include "platform/core/log.h"
#include "platform/core/sha256.h"
#include "platform/net/connection_data.h"
#include "platform/net/system_messages.h"
#include "platform/net/wire_reader.h"
#include "platform/net/wire_writer.h"

extern char** environ;

using namespace nettest;

namespace {

// The session protocol's version, and its frame types as a hand-written peer needs them.
const uint16_t protocol = SocketTransport::protocol();
enum : uint8_t {
    join_req = 1,
    join_ack = 2,
    join_nak = 3,
    create_req = 4,
    create_ack = 5,
    data = 10,
    chat = 11,
    ping = 12,
    leave = 13,
    migrate = 14,
    rejoin = 15,
    rejoin_ack = 16,
    kick = 17,
    ack = 18,
    resend = 19
};

// The most the kernel holds of what one socket sends: the top of its automatic sizing.
uint32_t kernel_send_buffer_max() {
    std::ifstream f("/proc/sys/net/ipv4/tcp_wmem");
    uint32_t least = 0, usual = 0, most = 0;
    return f >> least >> usual >> most ? most : 4u << 20;
}

// Bytes that differ from one message to the next and along each.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    constexpr size_t period = 4093;
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < std::min(size, period); ++i) v[i] = uint8_t(seed * 31 + i * 7);
    for (size_t done = period; done < size; done *= 2)
        std::memcpy(v.data() + done, v.data(), std::min(done, size - done));
    return v;
}

// Bytes that differ from one message to the next and along each, the message's number first.
std::vector<uint8_t> numbered_pattern(size_t size, uint32_t n) {
    std::vector<uint8_t> v = pattern(size, uint8_t(n * 13 + 1));
    if (size >= 4) std::memcpy(v.data(), &n, 4);
    return v;
}

// What a join's answer tells a member of itself and of another member.
struct Joined {
    int32_t me = 0;
    int32_t host = 0;
    std::array<uint8_t, 32> proof{};                   // what it rejoins with, of which the others hold the digest
    std::array<uint8_t, 32> check{};                   // its record's
    uint16_t port_of_2 = 0;                            // the listening port of member 2
    std::map<int32_t, std::array<uint8_t, 32>> checks; // every member's record, as it was told
};

bool read_join_ack(const std::vector<uint8_t>& ack, Joined& out) {
    WireReader r(ack.data(), ack.size());
    int32_t max, next_player, next_member;
    uint32_t flags, members;
    plat::Guid app, instance;
    std::string name;
    if (!r.i32(out.me) || !r.i32(out.host) || !r.guid(app) || !r.guid(instance) || !r.i32(max) || !r.u32(flags) ||
        !r.str(name, 1024) || !r.i32(next_player) || !r.i32(next_member) || !r.u32(members))
        return false;
    for (uint32_t i = 0; i < members; ++i) {
        int32_t id;
        uint32_t addr;
        uint16_t port;
        std::array<uint8_t, 32> check;
        if (!r.i32(id) || !r.u32(addr) || !r.u16(port) || !r.bytes(check)) return false;
        if (id == out.me) out.check = check;
        out.checks[id] = check;
        if (id == 2) out.port_of_2 = port;
    }
    return true;
}

std::vector<uint8_t> frame(uint8_t type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f;
    WireWriter w(f);
    w.u32(uint32_t(body.size() + 1));
    w.u8(type);
    w.bytes(body.data(), body.size());
    return f;
}

// A peer that speaks to a host's TCP port directly; with receive_buffer, its kernel holds no more
// than about that much of what comes in.
class RawPeer {
public:
    RawPeer(uint32_t addr, uint16_t port, int receive_buffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receive_buffer) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(addr);
        sa.sin_port = htons(port);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~RawPeer() { ::close(fd_); }
    bool connected() const { return connected_; }

    bool write(const std::vector<uint8_t>& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }

    // The next frame's type and body; false at the end of the stream or after timeout_ms.
    bool read_frame(uint8_t& type, std::vector<uint8_t>& body, int timeout_ms = 3000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (in_.size() >= 5) {
                uint32_t len;
                std::memcpy(&len, in_.data(), 4);
                if (in_.size() - 4 >= len) {
                    type = in_[4];
                    body.assign(in_.begin() + 5, in_.begin() + 4 + len);
                    in_.erase(in_.begin(), in_.begin() + 4 + len);
                    return true;
                }
            }
            int left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                        .count());
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) != 1) return false;
            uint8_t buf[65536];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return false;
            in_.insert(in_.end(), buf, buf + n);
        }
    }

    // Up to max bytes as they come, waiting up to timeout_ms for the first; empty at the end.
    std::vector<uint8_t> read_bytes(size_t max, int timeout_ms = 10000) {
        std::vector<uint8_t> got(max);
        pollfd p{fd_, POLLIN, 0};
        ssize_t n = ::poll(&p, 1, timeout_ms) == 1 ? ::recv(fd_, got.data(), got.size(), 0) : 0;
        got.resize(n > 0 ? size_t(n) : 0);
        return got;
    }

    // Bytes this side sent that the other side's kernel has not acknowledged yet.
    int unacknowledged() const {
        int n = -1;
        ::ioctl(fd_, SIOCOUTQ, &n);
        return n;
    }
    // Waits until the other side's kernel has everything written so far.
    bool delivered(int timeout_ms = 10000) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (unacknowledged() != 0) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Ends the connection as a process that dies with words unread: a reset.
    void reset() {
        linger now{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(fd_);
        fd_ = -1;
    }

    // Skips frames until one of the type comes; false when the stream ends first.
    bool wait_for(uint8_t want, std::vector<uint8_t>& body, int timeout_ms = 3000) {
        uint8_t type;
        while (read_frame(type, body, timeout_ms))
            if (type == want) return true;
        return false;
    }

    // True when the host closes the connection within timeout_ms (frames before it are skipped).
    bool closed_by_peer(int timeout_ms = 3000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            int left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                        .count());
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) != 1) return false;
            uint8_t buf[65536];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return true;
        }
    }

    bool join(const plat::Guid& app, const plat::Guid& instance, Joined* joined = nullptr) {
        std::array<uint8_t, 32> proof;
        for (size_t i = 0; i < proof.size(); ++i) proof[i] = uint8_t(std::rand());
        const plat::Sha256Digest check = plat::sha256(proof.data(), proof.size());
        std::vector<uint8_t> body;
        WireWriter w(body);
        w.u32(0x534E544D);
        w.u16(protocol);
        w.guid(app);
        w.guid(instance);
        w.u16(0);
        w.bytes(check.data(), check.size());
        std::vector<uint8_t> ack;
        if (!write(frame(join_req, body)) || !wait_for(join_ack, ack)) return false;
        if (!joined) return true;
        joined->proof = proof;
        return read_join_ack(ack, *joined) && joined->check == check;
    }

    // A member's rejoin at a new host, with one player of its own.
    static std::vector<uint8_t> rejoin_frame(const plat::Guid& app, const plat::Guid& instance, const Joined& as,
                                             PlayerId player, const std::string& name) {
        return rejoin_frame(app, instance, as.me, as.proof, player, name);
    }
    // A rejoin as member `as` with proof.
    static std::vector<uint8_t> rejoin_frame(const plat::Guid& app, const plat::Guid& instance, int32_t as,
                                             const std::array<uint8_t, 32>& proof, PlayerId player,
                                             const std::string& name) {
        std::vector<uint8_t> body;
        WireWriter w(body);
        w.u32(0x534E544D);
        w.u16(protocol);
        w.guid(app);
        w.guid(instance);
        w.i32(as);
        w.bytes(proof.data(), proof.size());
        w.u32(1);
        w.i32(player);
        w.str(name);
        w.str(name);
        return frame(rejoin, body);
    }

    // Creates a player through the host; its id, or 0.
    PlayerId create(const std::string& name) {
        std::vector<uint8_t> body;
        WireWriter w(body);
        w.u32(1);
        w.str(name);
        w.str(name);
        std::vector<uint8_t> ack;
        if (!write(frame(create_req, body)) || !wait_for(create_ack, ack)) return 0;
        WireReader r(ack.data(), ack.size());
        uint32_t seq;
        int32_t rc, id = 0;
        return r.u32(seq) && r.i32(rc) && r.i32(id) && rc == 0 ? id : 0;
    }

    // A message to the host, numbered after the last one, its bytes given or payload of 0x5A.
    std::vector<uint8_t> data_frame(PlayerId from, PlayerId to, size_t payload,
                                    const std::vector<uint8_t>& bytes = {}) {
        return message_frame(++seq_, from, to, bytes.empty() ? std::vector<uint8_t>(payload, 0x5A) : bytes);
    }
    static std::vector<uint8_t> message_frame(uint32_t seq, PlayerId from, PlayerId to,
                                              const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> body;
        WireWriter w(body);
        w.u32(seq);
        w.i32(from);
        w.i32(to);
        w.bytes(bytes.data(), bytes.size());
        return frame(data, body);
    }
    // A message sent again to a new host, for the members listed.
    static std::vector<uint8_t> resend_frame(uint32_t seq, PlayerId from, PlayerId to,
                                             const std::vector<int32_t>& members, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> body;
        WireWriter w(body);
        w.u32(seq);
        w.u8(0);
        w.i32(from);
        w.i32(to);
        w.u32(uint32_t(members.size()));
        for (int32_t m : members) w.i32(m);
        w.bytes(bytes.data(), bytes.size());
        return frame(resend, body);
    }

    // Says that this member has the messages of member origin up to seq.
    static std::vector<uint8_t> ack_frame(int32_t origin, uint32_t seq) {
        std::vector<uint8_t> body;
        WireWriter w(body);
        w.u32(1);
        w.i32(origin);
        w.u32(seq);
        return frame(ack, body);
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::vector<uint8_t> in_;
    uint32_t seq_ = 0;
};

// A hosts and B joins. A's timers read clock, which moves only when a test moves it; B's stand
// still, so that only A judges who is gone.
class SocketSession : public ::testing::Test {
protected:
    // host_on_test_clock false: A's timers read the steady clock like B's.
    void start(SocketConfig c = test_socket_config(), bool host_on_test_clock = true) {
        config = c;
        app = plat::create_guid();
        c.clock = host_on_test_clock ? clock.reader() : nullptr;
        a = std::make_unique<SocketTransport>(c);
        c.clock = still.reader();
        b = std::make_unique<SocketTransport>(c);
        ASSERT_EQ(select_first_provider(*a), ok);
        ASSERT_EQ(select_first_provider(*b), ok);
        SessionDesc d;
        d.application = app;
        d.name = "A's game";
        d.flags = session_flags;
        ASSERT_EQ(a->open(d, OpenMode::create), ok);
        ASSERT_EQ(a->create_player(&a_id, "A", "", nullptr), ok);
        std::vector<SessionDesc> found = search_until(*b, app, [](const auto&) { return true; });
        ASSERT_EQ(found.size(), 1u);
        session = found[0];
        ASSERT_EQ(b->open(session, OpenMode::join), ok);
        ASSERT_EQ(b->create_player(&b_id, "B", "", nullptr), ok);
        ASSERT_EQ(take(*a, 1).size(), 1u);
    }

    // Whatever a test left: a close could wait for members that a raw peer never brings back, on
    // a clock that stands still.
    void TearDown() override {
        for (auto* t : {&b, &a})
            if (*t) (*t)->crash();
    }

    uint16_t host_port() { return a->listen_port(); }

    // A and B still exchange messages both ways, and nothing else waits for either.
    void expect_session_healthy() {
        ASSERT_EQ(a->send(a_id, all_players, send_guaranteed, "ping", 4), ok);
        ASSERT_EQ(b->send(b_id, a_id, send_guaranteed, "pong", 4), ok);
        std::vector<Msg> at_b = take(*b, 1), at_a = take(*a, 1);
        ASSERT_EQ(at_b.size(), 1u);
        ASSERT_EQ(at_a.size(), 1u);
        EXPECT_EQ(std::string(at_b[0].bytes.begin(), at_b[0].bytes.end()), "ping");
        EXPECT_EQ(at_b[0].from, a_id);
        EXPECT_EQ(std::string(at_a[0].bytes.begin(), at_a[0].bytes.end()), "pong");
        EXPECT_TRUE(take_for(*a, 100).empty());
        EXPECT_TRUE(take_for(*b, 100).empty());
    }

    // p joins and makes a player, M, whose creation A and B both see; M's id, or 0.
    PlayerId join_raw(RawPeer& p, Joined* joined = nullptr) {
        if (!p.join(app, session.instance, joined)) return 0;
        PlayerId id = p.create("M");
        if (id <= 0 || take(*a, 1).size() != 1 || take(*b, 1).size() != 1) return 0;
        return id;
    }

    // A's player sends count chunks of chunk_size bytes to one player, numbered from 0.
    void send_chunks(PlayerId to, int count) {
        std::vector<uint8_t> chunk(chunk_size);
        for (int i = 0; i < count; ++i) {
            std::memcpy(chunk.data(), &i, 4);
            ASSERT_EQ(a->send(a_id, to, send_guaranteed, chunk.data(), uint32_t(chunk.size())), ok);
        }
    }

    // What a member reads of those chunks (in order) and of the host's farewell.
    struct FromTheHost {
        int chunks = 0;
        bool farewell = false;
        void see(uint8_t type, const std::vector<uint8_t>& body) {
            // After the sending member, the message's number, from and to.
            if (type == data && body.size() == 16 + chunk_size) {
                int n;
                std::memcpy(&n, body.data() + 16, 4);
                EXPECT_EQ(n, chunks);
                ++chunks;
            }
            farewell = farewell || type == migrate;
        }
    };

    // The destroy message of one player at both machines: after its create message when came,
    // else its creation was taken already.
    void expect_gone(PlayerId id, bool came = false) {
        for (Transport* t : {a.get(), b.get()}) {
            std::vector<Msg> got = take(*t, came ? 2 : 1);
            ASSERT_EQ(got.size(), came ? 2u : 1u);
            PlayerId seen = 0;
            std::string name;
            if (came) {
                EXPECT_EQ(got.front().type(), sys_create_player_or_group);
            }
            EXPECT_EQ(got.back().type(), sys_destroy_player_or_group);
            ASSERT_TRUE(got.back().player(seen, name));
            EXPECT_EQ(seen, id);
        }
    }
    void expect_came_and_went(PlayerId id) { expect_gone(id, true); }

    void leave_while_a_member_reads_slowly(bool real_time);

    static constexpr size_t chunk_size = 64 * 1024;
    uint32_t session_flags = session_migrate_host | session_keepalive;
    SocketConfig config;
    TestClock clock, still;
    plat::Guid app;
    SessionDesc session;
    std::unique_ptr<SocketTransport> a, b;
    PlayerId a_id = 0, b_id = 0;
};

TEST_F(SocketSession, PeersThatSpeakNonsenseAreCutOffWithoutHarm) {
    start();
    std::vector<uint8_t> random_bytes(3000);
    for (size_t i = 0; i < random_bytes.size(); ++i) random_bytes[i] = uint8_t(i * 131 + 7);
    std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, data};
    std::vector<uint8_t> empty_frame = {0, 0, 0, 0};
    RawPeer probe(config.loopback_address, host_port());
    std::vector<uint8_t> data_before_join = probe.data_frame(b_id, a_id, 4);
    std::vector<uint8_t> bad_join = frame(join_req, {1, 2, 3});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"random bytes", random_bytes},           {"a frame longer than any message", huge},
        {"an empty frame", empty_frame},          {"data before joining", data_before_join},
        {"a join that does not parse", bad_join},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RawPeer p(config.loopback_address, host_port());
        ASSERT_TRUE(p.connected());
        p.write(k.bytes);
        EXPECT_TRUE(p.closed_by_peer());
        expect_session_healthy();
    }
}

TEST_F(SocketSession, JoinsForAnotherSessionAreRefused) {
    start();
    RawPeer p(config.loopback_address, host_port());
    EXPECT_FALSE(p.join(app, plat::create_guid()));
    RawPeer q(config.loopback_address, host_port());
    EXPECT_FALSE(q.join(plat::create_guid(), session.instance));
    expect_session_healthy();
}

// A member that sends in another player's name, or numbers a message no higher than its last,
// is removed, and what it sent that way reaches nobody.
TEST_F(SocketSession, AMemberSendingFalselyIsRemoved) {
    start();
    struct Case {
        const char* what;
        uint32_t first; // the number of a true message before, 0: none
        bool as_b;
        uint32_t seq;
    } cases[] = {
        {"in another player's name", 0, true, 1},
        {"a number not above the last", 5, false, 5},
        {"the number 0", 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RawPeer p(config.loopback_address, host_port());
        ASSERT_TRUE(p.join(app, session.instance));
        PlayerId mine = p.create("M");
        ASSERT_GT(mine, 0);
        if (k.first) {
            ASSERT_TRUE(p.write(RawPeer::message_frame(k.first, mine, a_id, {9})));
        }
        ASSERT_TRUE(p.write(RawPeer::message_frame(k.seq, k.as_b ? b_id : mine, a_id, {1})));
        std::vector<uint8_t> body;
        EXPECT_TRUE(p.wait_for(kick, body));
        EXPECT_TRUE(p.closed_by_peer());
        // M came, said what it truly said, and went; B heard only that it came and went.
        std::vector<Msg> at_a = take_until(*a, [](const Msg& m) { return m.type() == sys_destroy_player_or_group; });
        ASSERT_EQ(at_a.size(), k.first ? 3u : 2u);
        if (k.first) {
            EXPECT_EQ(at_a[1].bytes, std::vector<uint8_t>{9});
        }
        std::vector<Msg> at_b = take(*b, 2);
        ASSERT_EQ(at_b.size(), 2u);
        EXPECT_EQ(at_b[1].type(), sys_destroy_player_or_group);
        expect_session_healthy();
    }
}

TEST_F(SocketSession, AFloodingMemberIsRemovedAndTheOthersCarryOn) {
    SocketConfig c = test_socket_config();
    c.flood_limit = 64 * 1024;
    start(c);
    RawPeer p(c.loopback_address, host_port());
    ASSERT_TRUE(p.join(app, session.instance));
    PlayerId mine = p.create("M");
    ASSERT_GT(mine, 0);
    std::vector<uint8_t> burst;
    for (int i = 0; i < 64; ++i) {
        std::vector<uint8_t> f = p.data_frame(mine, a_id, 8192);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    p.write(burst);
    EXPECT_TRUE(p.closed_by_peer());
    // A took what came within the allowance; then M's player went.
    std::vector<Msg> got = take_until(*a, [](const Msg& m) { return m.type() == sys_destroy_player_or_group; });
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().type(), sys_create_player_or_group);
    EXPECT_EQ(got.back().type(), sys_destroy_player_or_group);
    EXPECT_LT(got.size(), 66u);
    std::vector<Msg> at_b = take(*b, 2);
    ASSERT_EQ(at_b.size(), 2u);
    EXPECT_EQ(at_b[1].type(), sys_destroy_player_or_group);
    expect_session_healthy();
}

// A member that never answers the host's pings is dropped once it has been silent for the bound,
// and not before; B, which speaks, stays.
TEST_F(SocketSession, ASilentMemberIsDroppedAtTheKeepaliveBound) {
    start();
    RawPeer p(config.loopback_address, host_port());
    PlayerId mine = join_raw(p);
    ASSERT_GT(mine, 0);
    clock.advance(std::chrono::milliseconds(config.drop_after_ms - 1));
    ASSERT_TRUE(clock.wait_reads(4, [] { return false; }));
    expect_session_healthy(); // B has spoken since, and M is still there
    clock.advance(std::chrono::milliseconds(1));
    for (Transport* t : {a.get(), b.get()}) {
        std::vector<Msg> got = take(*t, 1);
        ASSERT_EQ(got.size(), 1u);
        PlayerId gone = 0;
        std::string name;
        EXPECT_EQ(got[0].type(), sys_destroy_player_or_group);
        EXPECT_TRUE(got[0].player(gone, name));
        EXPECT_EQ(gone, mine);
    }
    EXPECT_TRUE(p.closed_by_peer());
    expect_session_healthy();
}

// Silence is judged on what has come, not on what a pass saw before it stalled: a member whose
// ping reached the host while the host's thread stood still between its poll and its timers is
// not dropped when the timers find the bound passed.
TEST_F(SocketSession, AMemberIsJudgedSilentOnlyAfterWhatCameIsRead) {
    start();
    RawPeer p(config.loopback_address, host_port());
    PlayerId mine = join_raw(p);
    ASSERT_GT(mine, 0);
    clock.advance(std::chrono::milliseconds(config.drop_after_ms - 1));
    ASSERT_TRUE(clock.wait_reads(4, [] { return false; }));
    expect_session_healthy(); // B has spoken since; M last spoke a bound ago, less a millisecond
    {
        TestClock::Hold stall(clock);
        ASSERT_TRUE(stall.wait_held());
        ASSERT_TRUE(p.write(frame(ping, {})));
        ASSERT_TRUE(p.delivered()); // in the host's kernel, after the stalled pass polled
        clock.advance(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(p.write(p.data_frame(mine, a_id, 8)));
    std::vector<Msg> got = take(*a, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].system) << "M was dropped";
    EXPECT_EQ(got[0].from, mine);
}

// A send that finds the member gone does not end the connection before what the member sent
// before it went is read: it reaches the others, and then its departure.
TEST_F(SocketSession, WhatAMemberSentBeforeItDiedIsReadWhenASendFindsItGone) {
    start();
    auto p = std::make_unique<RawPeer>(config.loopback_address, host_port());
    PlayerId mine = join_raw(*p);
    ASSERT_GT(mine, 0);
    constexpr uint32_t count = 5;
    {
        // The host's thread stands between a poll and its timers; meanwhile M's last words come,
        // M dies, and a ping to M falls due, so that the timers' ping finds M gone first.
        TestClock::Hold stall(clock);
        ASSERT_TRUE(stall.wait_held());
        for (uint32_t i = 0; i < count; ++i) {
            std::vector<uint8_t> n(4);
            std::memcpy(n.data(), &i, 4);
            ASSERT_TRUE(p->write(p->data_frame(mine, a_id, 0, n)));
        }
        ASSERT_TRUE(p->delivered());
        p->reset();
        clock.advance(std::chrono::milliseconds(config.keepalive_ms));
    }
    std::vector<Msg> got = take_until(*a, [](const Msg& m) { return m.type() == sys_destroy_player_or_group; });
    ASSERT_EQ(got.size(), count + 1) << "what M sent before it went was lost";
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_FALSE(got[i].system);
        uint32_t n = 0;
        std::memcpy(&n, got[i].bytes.data(), 4);
        EXPECT_EQ(n, i);
    }
    EXPECT_EQ(got[count].type(), sys_destroy_player_or_group);
}

// A member removed while a message to it is half sent gets the rest of it before the word that
// it is out, never that word inside the message: whatever its kernel took is whole frames.
TEST_F(SocketSession, AKickedMemberGetsWholeFramesAndThenTheKick) {
    const uint32_t big = kernel_send_buffer_max() + (2u << 20);
    SocketConfig c = test_socket_config();
    c.max_message = big;
    c.max_queue = c.max_unacked = 4 * big;
    start(c);
    RawPeer p(c.loopback_address, host_port(), 64 * 1024);
    Joined joined;
    PlayerId mine = join_raw(p, &joined);
    ASSERT_GT(mine, 0);
    const std::vector<uint8_t> message = pattern(big, 9);
    // More than the kernels hold: it is under way when send returns.
    ASSERT_EQ(a->send(a_id, mine, send_guaranteed, message.data(), big), ok);
    std::vector<uint8_t> got;
    {
        // The host's thread stands still while M takes some (room in the host's kernel) and then
        // speaks in B's name: the next pass sees both at once, and removes M with room to send.
        TestClock::Hold stall(clock);
        ASSERT_TRUE(stall.wait_held());
        while (got.size() < kernel_send_buffer_max() / 2) {
            std::vector<uint8_t> more = p.read_bytes(1 << 20);
            ASSERT_FALSE(more.empty());
            got.insert(got.end(), more.begin(), more.end());
        }
        ASSERT_TRUE(p.write(p.data_frame(b_id, a_id, 4)));
        ASSERT_TRUE(p.delivered());
    }
    for (std::vector<uint8_t> more; !(more = p.read_bytes(1 << 20)).empty();)
        got.insert(got.end(), more.begin(), more.end());
    // The message's frame: the host's first message (number 1), from A to M; then the kick.
    std::vector<uint8_t> body;
    WireWriter w(body);
    w.i32(joined.host);
    w.u32(1);
    w.i32(a_id);
    w.i32(mine);
    w.bytes(message.data(), message.size());
    std::vector<uint8_t> expected = frame(data, body);
    body.clear();
    w.i32(int32_t(err_access_denied));
    const std::vector<uint8_t> kicked = frame(kick, body);
    expected.insert(expected.end(), kicked.begin(), kicked.end());
    ASSERT_LE(got.size(), expected.size());
    const size_t same = size_t(std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin());
    EXPECT_EQ(same, got.size()) << "the stream is not whole frames: it differs at byte " << same << " of " << got.size()
                                << " (the message's frame has " << expected.size() - kicked.size() << ")";
    expect_gone(mine);
}

// A machine keeps what it sent until the members it went to have it. Past its bound the member
// that holds it back is removed once it has acknowledged nothing for a keepalive period, and not
// before; meanwhile sends go on up to twice the bound and are then refused, nothing of them sent,
// until an acknowledgement frees room. An acknowledgement of more than was sent frees nothing.
TEST_F(SocketSession, WhatIsKeptForAMemberThatDoesNotAcknowledgeIsBounded) {
    SocketConfig c = test_socket_config();
    c.max_unacked = 256 * 1024;
    c.drop_after_ms = 60000; // silence is not what removes it
    start(c);
    RawPeer p(c.loopback_address, host_port());
    Joined joined;
    PlayerId mine = join_raw(p, &joined);
    ASSERT_GT(mine, 0);
    constexpr size_t size = 16 * 1024;
    const std::vector<uint8_t> message(size, 0x33);
    auto fill = [&] {
        uint32_t accepted = 0;
        int rc = ok;
        while ((rc = a->send(a_id, mine, send_guaranteed, message.data(), size)) == ok && accepted < 1000) ++accepted;
        EXPECT_EQ(rc, err_send_too_big);
        return accepted;
    };
    const uint32_t accepted = fill();
    // Twice the bound holds what was sent, but not one message more (give or take what keeping
    // one costs beyond its bytes).
    EXPECT_LE(accepted * size, 2 * c.max_unacked);
    EXPECT_GT((accepted + 1) * size, 2 * c.max_unacked - 4096);
    // A number never sent is not acknowledged, and the member's own messages still go.
    ASSERT_TRUE(p.write(RawPeer::ack_frame(joined.host, accepted + 1)));
    ASSERT_TRUE(p.write(p.data_frame(mine, a_id, 4)));
    ASSERT_EQ(take(*a, 1).size(), 1u);
    EXPECT_EQ(a->send(a_id, mine, send_guaranteed, message.data(), size), err_send_too_big);
    // All of it acknowledged: there is room again, and B was never held up.
    ASSERT_TRUE(p.write(RawPeer::ack_frame(joined.host, accepted)));
    ASSERT_TRUE(p.write(p.data_frame(mine, a_id, 4)));
    ASSERT_EQ(take(*a, 1).size(), 1u);
    EXPECT_EQ(a->send(a_id, mine, send_guaranteed, message.data(), size), ok);
    expect_session_healthy();
    // Held back again, past the bound: a keepalive period less a millisecond keeps it in.
    fill();
    clock.advance(std::chrono::milliseconds(c.keepalive_ms - 1));
    ASSERT_TRUE(clock.wait_reads(4, [] { return false; }));
    EXPECT_TRUE(take_for(*b, 100).empty()) << "it was removed too soon";
    clock.advance(std::chrono::milliseconds(1));
    // Removed and told; the others go on.
    std::vector<uint8_t> body;
    EXPECT_TRUE(p.wait_for(kick, body, 10000));
    expect_gone(mine);
    expect_session_healthy();
    EXPECT_EQ(a->send(a_id, b_id, send_guaranteed, message.data(), size), ok);
}

// One member that acknowledges nothing does not stop what another sends a third. M, a member that
// speaks the wire by hand, has B's line and never acknowledges it; B then sends a third alone many
// times its bound, which it acknowledges: every one arrives, and M is removed, and told, once B's
// bound is passed and M has acknowledged nothing for a keepalive period. On the real clock the
// line goes to all and the third is C. On the test clock the test moves the host's patience on
// while B is held up, which would find anyone behind that moment: the line goes to M alone and
// the third is the host, so that only M can be.
TEST_F(SocketSession, AMemberThatAcknowledgesNothingIsRemovedAndTheOthersMessagesGoOn) {
    for (const bool real_clock : {false, true}) {
        SCOPED_TRACE(real_clock ? "on the real clock" : "on the test clock");
        LogCapture log;
        SocketConfig conf = test_socket_config();
        conf.max_unacked = 256 * 1024;
        conf.drop_after_ms = 60000; // nobody is judged silent
        conf.keepalive_ms = 500;    // beyond what C takes to acknowledge on a busy machine
        conf.flood_limit = 1u << 30;
        start(conf, !real_clock);
        SocketConfig cc = conf;
        cc.clock = still.reader();
        SocketTransport c(cc);
        CrashAtEnd c_goes{c};
        PlayerId c_id = 0;
        ASSERT_EQ(join_session(c, app, "C", c_id), ok);
        ASSERT_EQ(take(*a, 1).size(), 1u);
        ASSERT_EQ(take(*b, 1).size(), 1u);
        auto p = std::make_unique<RawPeer>(config.loopback_address, host_port());
        Joined joined;
        const PlayerId m_id = join_raw(*p, &joined);
        ASSERT_GT(m_id, 0);
        ASSERT_EQ(take(c, 1).size(), 1u);
        Transport& third = real_clock ? static_cast<Transport&>(c) : *a;
        const PlayerId third_id = real_clock ? c_id : a_id;
        ASSERT_EQ(b->send_chat(b_id, real_clock ? all_players : m_id, "the line"), ok);
        if (real_clock) {
            ASSERT_EQ(take(c, 1).size(), 1u);
        }
        std::vector<uint8_t> body;
        ASSERT_TRUE(p->wait_for(chat, body));
        constexpr uint32_t count = 2000, round = 64;
        const std::vector<uint8_t> kb(1024, 0x44);
        uint32_t sent = 0, arrived = 0, refused = 0;
        bool m_gone = false, advanced = false;
        auto take_at_third = [&](int timeout_ms) {
            uint32_t seen = arrived;
            const auto all_in = [&](const Msg& x) { return !x.system && ++seen == sent; };
            for (const Msg& m : arrived < sent ? take_until(third, all_in, timeout_ms) : take_for(third, 0)) {
                PlayerId gone = 0;
                std::string name;
                if (m.type() == sys_destroy_player_or_group && m.player(gone, name) && gone == m_id) m_gone = true;
                if (m.system) continue;
                uint32_t n = 0;
                std::memcpy(&n, m.bytes.data(), 4);
                EXPECT_EQ(n, arrived);
                ++arrived;
            }
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // In rounds that C takes before the next: what B keeps for C stays well within its bound.
        while (sent < count && std::chrono::steady_clock::now() < deadline) {
            for (uint32_t k = 0; k < round && sent < count && std::chrono::steady_clock::now() < deadline;) {
                std::vector<uint8_t> m = kb;
                std::memcpy(m.data(), &sent, 4);
                const int rc = b->send(b_id, third_id, send_guaranteed, m.data(), uint32_t(m.size()));
                if (rc == ok) {
                    ++sent;
                    ++k;
                    continue;
                }
                ASSERT_EQ(rc, err_send_too_big) << log.text();
                // Held up while M is still in: the host's patience runs out.
                ++refused;
                if (!real_clock && !advanced) clock.advance(std::chrono::milliseconds(conf.keepalive_ms));
                advanced = true;
                take_at_third(1);
            }
            if (arrived < sent) take_at_third(10000);
        }
        EXPECT_EQ(sent, count);
        EXPECT_EQ(arrived, count);
        EXPECT_TRUE(m_gone);
        EXPECT_EQ(sent, count);
        EXPECT_EQ(arrived, count);
        // M was removed and told, and B said of whom and why.
        EXPECT_TRUE(p->wait_for(kick, body, 10000));
        for (Transport* t :
             {static_cast<Transport*>(a.get()), static_cast<Transport*>(b.get()), static_cast<Transport*>(&c)}) {
            if (t == &third && m_gone) continue;
            std::vector<Msg> got = take_until(*t, [](const Msg& m) { return m.type() == sys_destroy_player_or_group; });
            ASSERT_FALSE(got.empty());
            PlayerId gone = 0;
            std::string name;
            ASSERT_TRUE(got.back().player(gone, name));
            EXPECT_EQ(gone, m_id);
        }
        const std::string text = log.text();
        EXPECT_NE(text.find("plat::net: member " + std::to_string(joined.me) + " holds back"), std::string::npos)
            << text;
        EXPECT_NE(text.find("plat::net: member " + std::to_string(joined.me) +
                            " removed: it acknowledged nothing of member 2's"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("removed: it acknowledged nothing of member 2's"),
                  text.rfind("removed: it acknowledged nothing of member 2's"));
        // C was never taken for one that holds back.
        EXPECT_EQ(text.find("member 3 removed"), std::string::npos) << text;
        TearDown();
        a.reset();
        b.reset();
    }
}

TEST_F(SocketSession, AMemberThatStopsReadingIsDroppedAndTheOthersGetEverything) {
    SocketConfig c = test_socket_config();
    c.max_queue = 256 * 1024;
    c.drop_after_ms = 60000; // keepalive is not what drops it here
    start(c);
    RawPeer p(c.loopback_address, host_port());
    PlayerId mine = join_raw(p);
    ASSERT_GT(mine, 0);
    // The host broadcasts far more than the kernel and the queue hold for M, at the pace B reads.
    const int count = 512;
    std::vector<uint8_t> chunk(chunk_size);
    std::vector<Msg> at_b;
    for (int i = 0; i < count; ++i) {
        std::memcpy(chunk.data(), &i, 4);
        ASSERT_EQ(a->send(a_id, all_players, send_guaranteed, chunk.data(), uint32_t(chunk.size())), ok);
        if (i % 2) {
            std::vector<Msg> got = take(*b, 2);
            at_b.insert(at_b.end(), got.begin(), got.end());
        }
    }
    int data_seen = 0;
    bool destroyed = false;
    auto everything = [&] { return data_seen == count && destroyed; };
    auto seen = [&](const Msg& m) {
        if (m.bytes.size() == chunk.size()) {
            int n;
            std::memcpy(&n, m.bytes.data(), 4);
            EXPECT_EQ(n, data_seen);
            ++data_seen;
        } else if (m.type() == sys_destroy_player_or_group) {
            destroyed = true;
        }
        return everything();
    };
    for (const Msg& m : at_b) seen(m);
    if (!everything()) take_until(*b, seen);
    EXPECT_EQ(data_seen, count);
    EXPECT_TRUE(destroyed);
}

// A host that leaves while a member still talks to it gets everything it sent there, and then its
// farewell, to the member: its socket, closed with words still coming in, is reset, and the reset
// throws away what its kernel had not sent yet, so it closes only once the member's kernel has all
// of it. The member reads on to the end of the stream when its own words no longer go out.
TEST_F(SocketSession, AHostThatLeavesWhileSpokenToDeliversAllItSentAndItsFarewell) {
    start();
    auto p = std::make_unique<RawPeer>(config.loopback_address, host_port());
    PlayerId mine = join_raw(*p);
    ASSERT_GT(mine, 0);
    constexpr int count = 16;
    send_chunks(all_players, count);
    // Should the test fail midway, the member goes, which ends the close.
    Closing leaving(*a, [&] { p.reset(); });
    FromTheHost got;
    uint8_t type = 0;
    std::vector<uint8_t> body;
    for (bool talking = true;;) {
        talking = talking && p->write(p->data_frame(mine, a_id, 16));
        if (!p->read_frame(type, body, 10000)) break;
        got.see(type, body);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    leaving.join();
    EXPECT_EQ(got.chunks, count);
    EXPECT_TRUE(got.farewell);
}

// A host that leaves while a member reads slowly, taking a little only after long pauses, waits
// for it however long that takes: the member keeps taking, so everything sent to it arrives, and
// then the farewell. The pauses are long on the host's clock, or on the real one.
void SocketSession::leave_while_a_member_reads_slowly(bool real_time) {
    SocketConfig c = test_socket_config();
    c.max_queue = 64u << 20;
    c.max_unacked = c.max_queue; // the member never acknowledges
    c.drop_after_ms = 60000;
    start(c, !real_time);
    auto p = std::make_unique<RawPeer>(c.loopback_address, host_port(), 128 * 1024);
    PlayerId mine = join_raw(*p);
    ASSERT_GT(mine, 0);
    // Far more than the kernels hold (the host's sending side takes up to a few megabytes).
    constexpr int count = 512;
    send_chunks(mine, count);
    // Should the test fail midway, the member goes, which ends the close.
    Closing leaving(*a, [&] { p.reset(); });
    ASSERT_EQ(take(*b, 2).size(), 2u); // A left B: its close is under way
    FromTheHost got;
    uint8_t type = 0;
    std::vector<uint8_t> body;
    // Each step the member takes nothing for a while, then a share of what was sent; until the
    // stream ends. On the host's clock the pause is most of the host's patience, seen by the host;
    // in real time it is a pause the member makes (the steps together last more than a second).
    const size_t step = real_time ? count * chunk_size / 8 : 1u << 20;
    for (bool more = true; more;) {
        if (real_time) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        } else {
            clock.advance(std::chrono::milliseconds(c.drop_after_ms * 2 / 3));
            ASSERT_TRUE(clock.wait_reads(2, [&] { return leaving.left(); }));
        }
        for (size_t taken = 0; taken < step && (more = p->read_frame(type, body, 10000));) {
            taken += 5 + body.size();
            got.see(type, body);
        }
    }
    leaving.join();
    EXPECT_EQ(leaving.closed(), ok);
    EXPECT_EQ(got.chunks, count);
    EXPECT_TRUE(got.farewell);
}

TEST_F(SocketSession, AHostThatLeavesWhileAMemberReadsSlowlyDeliversEverything) {
    leave_while_a_member_reads_slowly(false);
}

TEST_F(SocketSession, AHostThatLeavesWhileAMemberReadsSlowlyInRealTimeDeliversEverything) {
    leave_while_a_member_reads_slowly(true);
}

// A host that leaves hands on what its members send it while it goes: Q sends to P once A's
// leave was heard, and never again (it does not take part in a next host), and P gets it after
// everything A sent it. P takes nothing until then, so A is still going.
TEST_F(SocketSession, AHostThatLeavesHandsOnWhatItsMembersSendWhileItGoes) {
    SocketConfig c = test_socket_config();
    c.max_queue = c.max_unacked = 64u << 20;
    c.drop_after_ms = 60000;
    start(c);
    auto p = std::make_unique<RawPeer>(c.loopback_address, host_port(), 128 * 1024);
    const PlayerId p_id = join_raw(*p);
    ASSERT_GT(p_id, 0);
    RawPeer q(c.loopback_address, host_port());
    const PlayerId q_id = join_raw(q);
    ASSERT_GT(q_id, 0);
    // More than the kernels on the way hold.
    const int count = int((kernel_send_buffer_max() + (4u << 20)) / chunk_size);
    send_chunks(p_id, count);
    // Should the test fail midway, P goes, which ends the close.
    Closing leaving(*a, [&] { p.reset(); });
    ASSERT_EQ(take(*b, 2).size(), 2u); // A left B: it is going
    constexpr uint32_t from_q = 50;
    for (uint32_t n = 0; n < from_q; ++n) ASSERT_TRUE(q.write(q.data_frame(q_id, p_id, 0, numbered_pattern(100, n))));
    ASSERT_TRUE(q.delivered());

    FromTheHost got;
    uint32_t q_got = 0;
    uint8_t type = 0;
    std::vector<uint8_t> body;
    while (p->read_frame(type, body, 10000)) {
        got.see(type, body);
        // After the sending member and the message's number, from and to.
        if (type != data || body.size() != 16 + 100) continue;
        int32_t from;
        uint32_t n;
        std::memcpy(&from, body.data() + 8, 4);
        std::memcpy(&n, body.data() + 16, 4);
        EXPECT_EQ(from, q_id);
        EXPECT_EQ(n, q_got);
        EXPECT_EQ(got.chunks, count) << "Q's message came before all of A's";
        ++q_got;
    }
    leaving.join();
    EXPECT_EQ(leaving.closed(), ok);
    EXPECT_EQ(got.chunks, count);
    EXPECT_EQ(q_got, from_q);
}

// The host's own receipt is no delivery: what a host took for another member and had not passed
// on when it died comes again from its sender. B stalls (its timers wait at a clock read) while M
// sends it more than the kernels on the way hold; A has taken all of it, for M's next message, to
// A, came after it; A dies. B then has everything, once and in order.
TEST_F(SocketSession, WhatTheHostTookButHadNotPassedOnWhenItDiedComesFromItsSender) {
    SocketConfig c = test_socket_config();
    c.max_queue = c.max_unacked = 64u << 20;
    c.drop_after_ms = 60000;
    start(c);
    TestClock its_own;
    c.clock = its_own.reader();
    SocketTransport m(c);
    CrashAtEnd m_goes_at_once{m}; // its clock stands still: it would wait for B for ever
    PlayerId m_id = 0;
    ASSERT_EQ(join_session(m, app, "M", m_id), ok);
    ASSERT_EQ(take(*a, 1).size(), 1u);
    ASSERT_EQ(take(*b, 1).size(), 1u);
    const std::string took = "took", seen = "seen";
    auto text = [](const Msg& x) { return std::string(x.bytes.begin(), x.bytes.end()); };
    std::vector<std::vector<uint8_t>> sent;
    {
        TestClock::Hold stalled(still);
        ASSERT_TRUE(stalled.wait_held());
        const size_t count = (kernel_send_buffer_max() + (8u << 20)) / chunk_size;
        for (uint32_t n = 0; n < count; ++n) {
            sent.push_back(numbered_pattern(chunk_size, n));
            ASSERT_EQ(m.send(m_id, b_id, send_guaranteed, sent.back().data(), uint32_t(chunk_size)), ok);
        }
        ASSERT_EQ(m.send(m_id, a_id, send_guaranteed, took.data(), uint32_t(took.size())), ok);
        std::vector<Msg> at_a = take_until(*a, [](const Msg& x) { return !x.system; });
        ASSERT_FALSE(at_a.empty());
        ASSERT_EQ(text(at_a.back()), took);
        // What A said to M before this reply, M has read when the reply comes.
        ASSERT_EQ(a->send(a_id, m_id, send_guaranteed, seen.data(), uint32_t(seen.size())), ok);
        std::vector<Msg> at_m = take_until(m, [](const Msg& x) { return !x.system; });
        ASSERT_FALSE(at_m.empty());
        ASSERT_EQ(text(at_m.back()), seen);
        a->crash();
    }
    std::vector<std::vector<uint8_t>> got;
    take_until(*b, [&](const Msg& x) {
        if (x.system) return false;
        EXPECT_EQ(x.from, m_id);
        got.push_back(x.bytes);
        return got.size() == sent.size() || got.back() != sent[got.size() - 1];
    });
    ASSERT_EQ(got.size(), sent.size());
    for (size_t n = 0; n < sent.size(); ++n)
        ASSERT_TRUE(got[n] == sent[n]) << "message " << n << " of " << sent.size() << " is not as it was sent";
    // And nothing of it twice: what M sends next comes next.
    ASSERT_EQ(m.send(m_id, b_id, send_guaranteed, "next", 4), ok);
    std::vector<Msg> after = take_until(*b, [](const Msg& x) { return !x.system; });
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(text(after.back()), "next");
}

// A host that leaves while a member takes nothing of what it was sent gives up on it once it has
// taken nothing for as long as a silent member is kept, and not before; its close does not report
// success, and it says to whom and how many messages were not delivered. What the member's kernel
// had taken is there to read, and with what was said to be lost it is everything that was sent.
TEST_F(SocketSession, AHostThatLeavesBeforeAMemberTookItsMessagesSaysWhatWasNotDelivered) {
    LogCapture log;
    SocketConfig c = test_socket_config();
    c.max_queue = 64u << 20;
    c.max_unacked = c.max_queue; // the member never acknowledges
    start(c);
    RawPeer p(c.loopback_address, host_port(), 128 * 1024);
    Joined joined;
    PlayerId mine = join_raw(p, &joined);
    ASSERT_GT(mine, 0);
    // Far more than the kernels hold, and then the farewell.
    constexpr int count = 512;
    send_chunks(mine, count);
    Closing leaving(*a, clock, std::chrono::milliseconds(c.drop_after_ms));
    ASSERT_EQ(take(*b, 2).size(), 2u); // A left B: its close is under way
    clock.advance(std::chrono::milliseconds(c.drop_after_ms - 1));
    ASSERT_TRUE(clock.wait_reads(4, [&] { return leaving.left(); }));
    EXPECT_FALSE(leaving.left());
    leaving.stop(); // the clock moves on until A gives up
    EXPECT_EQ(leaving.closed(), err_timeout);
    const std::string logged = log.text();

    // Said once, for M alone: B took everything.
    const std::string cause = "were not delivered: it took nothing for " + std::to_string(c.drop_after_ms) + " ms.";
    const size_t at = logged.find("plat::net: closing, ");
    ASSERT_NE(at, std::string::npos) << logged;
    EXPECT_EQ(logged.find("were not delivered"), logged.rfind("were not delivered")) << logged;
    EXPECT_NE(logged.find(cause, at), std::string::npos) << logged;
    size_t lost = 0, bytes = 0;
    int member = 0;
    ASSERT_EQ(std::sscanf(logged.c_str() + at, "plat::net: closing, %zu messages for member %d (%zu bytes", &lost,
                          &member, &bytes),
              3)
        << logged;
    EXPECT_EQ(member, joined.me);
    EXPECT_GT(lost, 0u);
    size_t got = 0;
    uint8_t type = 0;
    std::vector<uint8_t> body;
    while (p.read_frame(type, body, 10000)) ++got;
    EXPECT_EQ(got + lost, size_t(count) + 1);
}

// A member that leaves waits until the machines its messages went to have them; when one
// acknowledges nothing for as long as a silent machine is kept, and not before, the close says
// so and which member, and leaves all the same.
TEST_F(SocketSession, AMemberThatLeavesSaysWhatWasNotKnownToArrive) {
    LogCapture log;
    session_flags = session_migrate_host; // nobody judges another silent: only the close's wait
    start();
    RawPeer p(config.loopback_address, host_port());
    Joined joined;
    PlayerId mine = join_raw(p, &joined);
    ASSERT_GT(mine, 0);
    constexpr int count = 3;
    for (int i = 0; i < count; ++i) ASSERT_EQ(b->send(b_id, mine, send_guaranteed, "to M", 4), ok);
    ASSERT_EQ(b->send(b_id, a_id, send_guaranteed, "to A", 4), ok);
    ASSERT_EQ(take(*a, 1).size(), 1u);
    Closing leaving(*b, still, std::chrono::milliseconds(config.drop_after_ms));
    auto has_left = [&] { return leaving.left(); };
    // B's clock: its timers have looked at the wait, then a bound less a millisecond passes.
    ASSERT_TRUE(still.wait_reads(4, has_left));
    still.advance(std::chrono::milliseconds(config.drop_after_ms - 1));
    ASSERT_TRUE(still.wait_reads(4, has_left));
    EXPECT_FALSE(leaving.left());
    leaving.stop();
    EXPECT_EQ(leaving.closed(), err_timeout);
    const std::string said = "plat::net: closing, " + std::to_string(count) + " messages for member " +
                             std::to_string(joined.me) + " are not known to have arrived";
    EXPECT_NE(log.text().find(said), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("not known to have arrived"), log.text().rfind("not known to have arrived"));
    // It left: A hears that B's player went.
    std::vector<Msg> got = take_until(*a, [](const Msg& m) { return m.type() == sys_destroy_player_or_group; });
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().type(), sys_destroy_player_or_group);
}

// A member lost without a word (its program killed, its cable pulled) with messages it had not
// acknowledged: the host, and a member, each say how many of theirs may not have reached it, and
// their closes that not everything was taken. One that says it leaves went by its own choice:
// said, not counted.
TEST_F(SocketSession, AMemberLostBeforeItAcknowledgedIsToldAndTheCloseSaysSo) {
    for (const bool says_leave : {false, true}) {
        SCOPED_TRACE(says_leave ? "it said it leaves" : "lost without a word");
        LogCapture log;
        start();
        auto p = std::make_unique<RawPeer>(config.loopback_address, host_port());
        Joined joined;
        PlayerId mine = join_raw(*p, &joined);
        ASSERT_GT(mine, 0);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(a->send(a_id, mine, send_guaranteed, "to M", 4), ok);
        for (int i = 0; i < 2; ++i) ASSERT_EQ(b->send(b_id, mine, send_guaranteed, "B to M", 6), ok);
        if (says_leave) {
            ASSERT_TRUE(p->write(frame(leave, {})));
        }
        p.reset();
        for (Transport* t : {a.get(), b.get()}) {
            std::vector<Msg> got = take_until(*t, [](const Msg& m) { return m.type() == sys_destroy_player_or_group; });
            ASSERT_FALSE(got.empty());
        }
        // B's close waits for what B sent M until it hears that M is out.
        EXPECT_EQ(b->close(), says_leave ? ok : err_connection_lost) << "the member's close";
        EXPECT_EQ(a->close(), says_leave ? ok : err_connection_lost) << "the host's close";
        const std::string m = " messages for member " + std::to_string(joined.me);
        for (const std::string& said : {"plat::net: 3" + m + " (12 bytes) are not known to have arrived",
                                        "plat::net: 2" + m + " (12 bytes) are not known to have arrived"})
            EXPECT_NE(log.text().find(said), std::string::npos) << said << "\n" << log.text();
    }
}

TEST_F(SocketSession, APeerThatNeverJoinsIsLetGo) {
    SocketConfig c = test_socket_config();
    c.drop_after_ms = 60000; // B, whose clock stands still, does not ping
    start(c);
    RawPeer p(config.loopback_address, host_port());
    ASSERT_TRUE(p.connected());
    // Its time runs from when the host took it in, which the test does not see: the clock moves
    // on by the join's time until the host lets it go.
    bool let_go = false;
    for (int i = 0; i < 100 && !let_go; ++i) {
        clock.advance(std::chrono::milliseconds(config.join_timeout_ms));
        let_go = p.closed_by_peer(100);
    }
    EXPECT_TRUE(let_go);
    expect_session_healthy();
}

TEST_F(SocketSession, SearchesSkipAnswersThatAreNotRealSessions) {
    start();
    // A fake host on another port of the range answers each probe three wrong ways, twice for one
    // session, then rightly for a session of its own, which shows that the search has read the
    // others before.
    const plat::Guid marker = plat::create_guid(), twice = plat::create_guid();
    int fake = ::socket(AF_INET, SOCK_DGRAM, 0);
    bool bound = false;
    for (uint16_t i = 0; i < config.port_count && !bound; ++i) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(config.loopback_address);
        sa.sin_port = htons(uint16_t(config.port_base + i));
        bound = ::bind(fake, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ASSERT_TRUE(bound);
    std::atomic<bool> stop{false};
    ScopedThread responder(
        [&] {
            while (!stop) {
                pollfd p{fake, POLLIN, 0};
                if (::poll(&p, 1, 20) != 1) continue;
                uint8_t buf[512];
                sockaddr_in from{};
                socklen_t len = sizeof from;
                ssize_t n = ::recvfrom(fake, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n < 10) continue;
                uint32_t nonce;
                std::memcpy(&nonce, buf + 6, 4);
                auto answer = [&](uint32_t with_nonce, const plat::Guid& with_app, int32_t name_len,
                                  const plat::Guid& instance = plat::create_guid()) {
                    std::vector<uint8_t> out;
                    WireWriter w(out);
                    w.u32(0x524E544D);
                    w.u16(protocol);
                    w.u32(with_nonce);
                    w.guid(with_app);
                    w.guid(instance);
                    w.i32(8);
                    w.i32(1);
                    w.u32(0);
                    w.u16(1234);
                    w.i32(name_len);
                    w.bytes("fake", 4);
                    ::sendto(fake, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
                };
                answer(nonce + 1, app, 4);             // an answer to some other search
                answer(nonce, plat::create_guid(), 4); // another application
                answer(nonce, app, 4000);              // a name longer than the datagram
                uint8_t junk[7] = {1, 2, 3, 4, 5, 6, 7};
                ::sendto(fake, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&from), len);
                answer(nonce, app, 4, twice);
                answer(nonce, app, 4, twice);
                answer(nonce, app, 4, marker);
            }
        },
        [&] { stop = true; });
    auto has = [](const std::vector<SessionDesc>& found, const plat::Guid& instance) {
        return std::count_if(found.begin(), found.end(), [&](const SessionDesc& d) { return d.instance == instance; });
    };
    std::vector<SessionDesc> found = search_until(*b, app, [&](const std::vector<SessionDesc>& so_far) {
        return has(so_far, session.instance) && has(so_far, marker);
    });
    responder.stop();
    ::close(fake);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(has(found, session.instance), 1);
    EXPECT_EQ(has(found, twice), 1);
    EXPECT_EQ(has(found, marker), 1);
}

// The versions a copy of another release may speak: the one before this and the one after.
std::vector<uint16_t> other_versions() { return {uint16_t(protocol - 1), uint16_t(protocol + 1)}; }

// A UDP socket on the loopback address bound to a free port of the search range; -1 when none is.
int bind_search_port(const SocketConfig& c) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    for (uint16_t i = 0; i < c.port_count; ++i) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(c.loopback_address);
        sa.sin_port = htons(uint16_t(c.port_base + i));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return fd;
    }
    ::close(fd);
    return -1;
}

// A copy of another version searching by hand: its probe goes to every port of the range and
// the first answer to it comes back whole (empty after 5 s).
std::vector<uint8_t> probe_as(const SocketConfig& c, const plat::Guid& app, uint16_t version, uint32_t nonce) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(c.loopback_address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me);
    std::vector<uint8_t> probe;
    WireWriter w(probe);
    w.u32(0x454E544D);
    w.u16(version);
    w.u32(nonce);
    w.guid(app);
    probe.resize(128);
    std::vector<uint8_t> answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (answer.empty() && std::chrono::steady_clock::now() < deadline) {
        for (uint16_t i = 0; i < c.port_count; ++i) {
            sockaddr_in to = me;
            to.sin_port = htons(uint16_t(c.port_base + i));
            ::sendto(fd, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) != 1) continue;
        uint8_t buf[2048];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        uint32_t got = 0;
        if (n >= 10) std::memcpy(&got, buf + 6, 4);
        if (got == nonce) answer.assign(buf, buf + n);
    }
    ::close(fd);
    return answer;
}

// What a copy of another version learns from the host's answer: the layout every release reads.
struct Answer {
    uint32_t magic = 0, nonce = 0, flags = 0;
    uint16_t version = 0, port = 0;
    plat::Guid app, instance;
    int32_t most = 0, now = 0;
    std::string name;
};

bool read_answer(const std::vector<uint8_t>& bytes, Answer& a) {
    WireReader r(bytes.data(), bytes.size());
    return r.u32(a.magic) && r.u16(a.version) && r.u32(a.nonce) && r.guid(a.app) && r.guid(a.instance) &&
           r.i32(a.most) && r.i32(a.now) && r.u32(a.flags) && r.u16(a.port) && r.str(a.name, 1024);
}

// A search of another version, older or newer, is answered with the host's version in the first
// bytes, which every release reads, and the host says which versions met.
TEST_F(SocketSession, ASearchOfAnotherVersionIsAnsweredWithTheHostsVersionAndLogged) {
    start();
    for (uint16_t version : other_versions()) {
        SCOPED_TRACE(version);
        LogCapture log;
        const uint32_t nonce = plat::create_guid().Data1;
        Answer a;
        ASSERT_TRUE(read_answer(probe_as(config, app, version, nonce), a)) << "no answer";
        EXPECT_EQ(a.magic, 0x524E544Du);
        EXPECT_EQ(a.version, protocol);
        EXPECT_EQ(a.nonce, nonce);
        EXPECT_EQ(a.app, app);
        EXPECT_EQ(a.instance, session.instance);
        EXPECT_EQ(a.port, host_port());
        EXPECT_EQ(a.name, "A's game");
        const std::string said = "plat::net: a search of protocol version " + std::to_string(version) +
                                 " met this host's version " + std::to_string(protocol) + ".";
        EXPECT_NE(log.text().find(said), std::string::npos) << log.text();
    }
    expect_session_healthy();
}

// A join of another version is refused with a reason that says so and the host's version, read
// before anything of the joiner's own version; the host says which versions met.
TEST_F(SocketSession, AJoinOfAnotherVersionIsRefusedWithTheHostsVersion) {
    start();
    for (uint16_t version : other_versions()) {
        SCOPED_TRACE(version);
        LogCapture log;
        RawPeer p(config.loopback_address, host_port());
        ASSERT_TRUE(p.connected());
        // After the version, a body this version does not know.
        std::vector<uint8_t> body;
        WireWriter w(body);
        w.u32(0x534E544D);
        w.u16(version);
        w.guid(app);
        w.guid(session.instance);
        w.u16(0);
        w.guid(plat::create_guid());
        ASSERT_TRUE(p.write(frame(join_req, body)));
        uint8_t type = 0;
        std::vector<uint8_t> nak;
        ASSERT_TRUE(p.read_frame(type, nak));
        EXPECT_EQ(type, join_nak);
        WireReader r(nak.data(), nak.size());
        int32_t reason = 0;
        uint16_t hosts = 0;
        ASSERT_TRUE(r.i32(reason) && r.u16(hosts) && r.at_end());
        EXPECT_EQ(reason, err_other_version);
        EXPECT_EQ(hosts, protocol);
        EXPECT_TRUE(p.closed_by_peer());
        const std::string said = "plat::net: a join of protocol version " + std::to_string(version) +
                                 " met this machine's version " + std::to_string(protocol) + ": refused.";
        EXPECT_NE(log.text().find(said), std::string::npos) << log.text();
    }
    expect_session_healthy();
}

// Stands in for a copy of another version hosting: it answers each probe of this application
// with its version and a body that a later version may make longer, and refuses each join as
// such a host does, with its version. One more session answers in this version but refuses by
// version all the same, as a host that changed its release between the search and the join.
class OtherVersionHosts {
public:
    OtherVersionHosts(const SocketConfig& c, const plat::Guid& app, uint16_t version) : app_(app), version_(version) {
        udp_ = bind_search_port(c);
        tcp_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(c.loopback_address);
        socklen_t len = sizeof sa;
        ::bind(tcp_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(tcp_, 8);
        ::getsockname(tcp_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
        thread_.emplace([this] { run(); }, [this] { stop_ = true; });
    }
    ~OtherVersionHosts() {
        thread_.reset();
        ::close(udp_);
        ::close(tcp_);
    }
    bool ready() const { return udp_ >= 0 && port_ != 0; }
    int joins() const { return joins_; }

    const plat::Guid other = plat::create_guid(), changed = plat::create_guid();

private:
    void answer(const sockaddr_in& to, uint32_t nonce, uint16_t version, const plat::Guid& instance, const char* name) {
        std::vector<uint8_t> out;
        WireWriter w(out);
        w.u32(0x524E544D);
        w.u16(version);
        w.u32(nonce);
        w.guid(app_);
        w.guid(instance);
        w.i32(8);
        w.i32(2);
        w.u32(0);
        w.u16(port_);
        w.str(name);
        if (version > protocol) w.guid(plat::create_guid()); // what a later version may add
        ::sendto(udp_, out.data(), out.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    void run() {
        while (!stop_) {
            pollfd p[2] = {{udp_, POLLIN, 0}, {tcp_, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            if (p[0].revents & POLLIN) {
                uint8_t buf[512];
                sockaddr_in from{};
                socklen_t len = sizeof from;
                ssize_t n = ::recvfrom(udp_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n < 10) continue;
                uint32_t nonce;
                std::memcpy(&nonce, buf + 6, 4);
                answer(from, nonce, version_, other, "Old game");
                answer(from, nonce, protocol, changed, "Changed game");
            }
            if (p[1].revents & POLLIN) {
                int fd = ::accept(tcp_, nullptr, nullptr);
                if (fd < 0) continue;
                ++joins_;
                std::vector<uint8_t> body;
                WireWriter w(body);
                w.i32(err_other_version);
                w.u16(version_);
                std::vector<uint8_t> nak = frame(join_nak, body);
                uint8_t buf[512];
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 3000) == 1 && ::recv(fd, buf, sizeof buf, 0) > 0)
                    ::send(fd, nak.data(), nak.size(), MSG_NOSIGNAL);
                ::close(fd);
            }
        }
    }

    plat::Guid app_;
    uint16_t version_;
    int udp_ = -1, tcp_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> joins_{0};
    std::optional<ScopedThread> thread_;
};

// A copy of this version that meets a session of another one lists it as such and says which
// versions met; joining it from the list is refused in words without a word to its host, and a
// host that refuses by version at the join is told of too.
TEST_F(SocketSession, ASessionOfAnotherVersionIsListedAsSuchAndItsJoinRefused) {
    start();
    for (uint16_t version : other_versions()) {
        SCOPED_TRACE(version);
        OtherVersionHosts hosts(config, app, version);
        ASSERT_TRUE(hosts.ready());
        SocketTransport c(config);
        ASSERT_EQ(select_first_provider(c), ok);
        LogCapture log;
        auto has = [](const std::vector<SessionDesc>& found, const plat::Guid& instance) {
            return std::find_if(found.begin(), found.end(),
                                [&](const SessionDesc& d) { return d.instance == instance; });
        };
        std::vector<SessionDesc> found = search_until(c, app, [&](const std::vector<SessionDesc>& so_far) {
            return has(so_far, session.instance) != so_far.end() && has(so_far, hosts.other) != so_far.end() &&
                   has(so_far, hosts.changed) != so_far.end();
        });
        ASSERT_EQ(found.size(), 3u);
        EXPECT_FALSE(has(found, session.instance)->other_version);
        const SessionDesc old = *has(found, hosts.other);
        EXPECT_TRUE(old.other_version);
        EXPECT_EQ(old.name, "Old game");
        EXPECT_EQ(old.current_players, 2);
        EXPECT_FALSE(has(found, hosts.changed)->other_version);
        const std::string versions =
            "is of protocol version " + std::to_string(version) + ", this copy speaks " + std::to_string(protocol);
        const std::string listed =
            "plat::net: the session \"Old game\" at " + format_ipv4(config.loopback_address) + " " + versions + ".";
        EXPECT_NE(log.text().find(listed), std::string::npos) << log.text();

        EXPECT_EQ(c.open(old, OpenMode::join), err_other_version);
        EXPECT_NE(log.text().find("plat::net: the session \"Old game\" " + versions + ": it cannot be joined."),
                  std::string::npos)
            << log.text();
        EXPECT_EQ(hosts.joins(), 0) << "no join of this version went to a host of another";

        EXPECT_EQ(c.open(*has(found, hosts.changed), OpenMode::join), err_other_version);
        EXPECT_EQ(hosts.joins(), 1);
        const std::string refused = "plat::net: the host refused this machine: its session is of protocol version " +
                                    std::to_string(version) + ", this copy speaks " + std::to_string(protocol) + ".";
        EXPECT_NE(log.text().find(refused), std::string::npos) << log.text();
    }
    expect_session_healthy();
}

TEST(SocketConfig, EnvironmentValuesAreCheckedBeforeUse) {
    struct Case {
        const char* var;
        const char* value;
        bool taken;
    } cases[] = {
        {"MARBLETIDE_NET_LOOPBACK", "127.1.2.3", true},
        {"MARBLETIDE_NET_LOOPBACK", "10.0.0.1", false}, // loopback means this computer only
        {"MARBLETIDE_NET_LOOPBACK", "127.1.2", false},
        {"MARBLETIDE_NET_ADDRESS", "192.168.7.9", true}, // a user may point TCP/IP anywhere
        {"MARBLETIDE_NET_PORT_BASE", "40000", true},
        {"MARBLETIDE_NET_PORT_BASE", "70000", false},
        {"MARBLETIDE_NET_PORT_BASE", "12ab", false},
        {"MARBLETIDE_NET_KEEPALIVE_MS", "250", true},
        {"MARBLETIDE_NET_KEEPALIVE_MS", "0", false},
        {"MARBLETIDE_NET_MAX_MESSAGE", "-5", false},
    };
    const SocketConfig def;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.var) + "=" + k.value);
        ::setenv(k.var, k.value, 1);
        SocketConfig c = SocketConfig::from_environment();
        ::unsetenv(k.var);
        uint32_t addr = 0;
        parse_ipv4(k.value, addr);
        std::string var = k.var;
        bool changed = var == "MARBLETIDE_NET_LOOPBACK"       ? c.loopback_address != def.loopback_address
                       : var == "MARBLETIDE_NET_ADDRESS"      ? c.tcpip_address == addr
                       : var == "MARBLETIDE_NET_PORT_BASE"    ? c.port_base != def.port_base
                       : var == "MARBLETIDE_NET_KEEPALIVE_MS" ? c.keepalive_ms != def.keepalive_ms
                                                              : c.max_message != def.max_message;
        EXPECT_EQ(changed, k.taken);
    }
    // The defaults stay on this computer.
    EXPECT_EQ(def.loopback_address, 0x7F000001u);
    EXPECT_EQ(def.tcpip_address, 0x7F000001u);
}

// The connection the player picks names the address it searches, so a wrong setting is seen
// before a search.
TEST(SocketConfig, TheTcpIpConnectionIsNamedWithTheAddressItSearches) {
    for (const auto& [address, name] :
         {std::pair{0x7F000001u, "TCP/IP (127.0.0.1)"}, std::pair{0xC0A80714u, "TCP/IP (192.168.7.20)"}}) {
        SocketConfig c;
        c.tcpip_address = address;
        SocketTransport t(c);
        std::vector<std::string> names;
        t.enum_connections(plat::Guid{}, [&](const Provider& p) {
            names.push_back(p.short_name);
            return true;
        });
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "Loopback (this computer)");
        EXPECT_EQ(names[1], name);
    }
}

TEST(ConnectionData, OnlyWellFormedConnectionsDecode) {
    ConnectionData good{ConnectionData::loopback, 0x7F000001, 28760, 16};
    std::vector<uint8_t> bytes = good.encode();
    ConnectionData back;
    ASSERT_TRUE(ConnectionData::decode(bytes, back));
    EXPECT_EQ(back.kind, good.kind);
    EXPECT_EQ(back.address, good.address);
    EXPECT_EQ(back.port_base, good.port_base);
    EXPECT_EQ(back.port_count, good.port_count);

    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = bytes;
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"magic", with(0, 'X')},
        {"version", with(4, 2)},
        {"kind", with(5, 9)},
        {"loopback kind off this computer", with(6, 10)},
        {"no ports", with(12, 0)},
        {"ports past 65535", ConnectionData{ConnectionData::tcpip, 0x0A000001, 65530, 16}.encode()},
        {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"trailing byte", longer},
    };
    for (const Case& k : cases) EXPECT_FALSE(ConnectionData::decode(k.bytes, back)) << k.what;
}

// A member that sees the host go before the one that hosts next may rejoin and go on sending at
// once: what it sent behind the rejoin waits until the new host has taken it back. What it sends
// again there, the new host had already through the old one, and takes once.
TEST_F(SocketSession, FramesBehindAnEarlyRejoinReachTheNewHostOnce) {
    start();
    RawPeer p(config.loopback_address, host_port());
    Joined as;
    ASSERT_TRUE(p.join(app, session.instance, &as));
    ASSERT_GT(as.port_of_2, 0);
    PlayerId mine = p.create("M");
    ASSERT_GT(mine, 0);
    ASSERT_EQ(take(*b, 1).size(), 1u);
    auto text = [](const char* t) { return std::vector<uint8_t>(t, t + std::strlen(t)); };
    ASSERT_TRUE(p.write(RawPeer::message_frame(1, mine, b_id, text("one"))));
    std::vector<Msg> first = take(*b, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].bytes, text("one"));
    // B (member 2) still has its host when the rejoin, the first message again and two more come
    // in one piece.
    RawPeer q(config.loopback_address, as.port_of_2);
    ASSERT_TRUE(q.connected());
    std::vector<uint8_t> bytes = RawPeer::rejoin_frame(app, session.instance, as, mine, "M");
    for (const std::vector<uint8_t>& f :
         {RawPeer::resend_frame(1, mine, b_id, {2}, text("one")), RawPeer::message_frame(2, mine, b_id, text("two")),
          RawPeer::message_frame(3, mine, all_players, text("three"))})
        bytes.insert(bytes.end(), f.begin(), f.end());
    ASSERT_TRUE(q.write(bytes));
    ASSERT_TRUE(q.delivered());
    a->crash();
    std::vector<uint8_t> body;
    EXPECT_TRUE(q.wait_for(rejoin_ack, body, 5000));
    std::vector<Msg> got = take(*b, 4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].type(), sys_destroy_player_or_group);
    EXPECT_EQ(got[1].type(), sys_host);
    for (size_t i : {2, 3}) {
        EXPECT_FALSE(got[i].system);
        EXPECT_EQ(got[i].from, mine);
    }
    EXPECT_EQ(got[2].bytes, text("two"));
    EXPECT_EQ(got[3].bytes, text("three"));
    EXPECT_TRUE(take_for(*b, 100).empty());
}

// No member can take another's place: M, a member that speaks the wire by hand, rejoins the
// next host as C with what it was told of C (C's record), or with its own proof under C's id,
// before the host dies and after C came back. Each is refused and said so; C stays, and what
// M then sends in C's player's name never arrives. On the test clock and on the real clock.
TEST_F(SocketSession, NoMemberCanRejoinInAnothersPlace) {
    for (const bool real_clock : {false, true}) {
        SCOPED_TRACE(real_clock ? "on the real clock" : "on the test clock");
        LogCapture log;
        SocketConfig conf = test_socket_config();
        conf.drop_after_ms = 60000; // nobody is judged silent: only the rejoins matter
        start(conf, !real_clock);
        SocketConfig cc = conf;
        cc.clock = real_clock ? nullptr : still.reader();
        SocketTransport c(cc);
        CrashAtEnd c_goes{c};
        PlayerId c_id = 0;
        ASSERT_EQ(join_session(c, app, "C", c_id), ok);
        ASSERT_EQ(take(*a, 1).size(), 1u);
        ASSERT_EQ(take(*b, 1).size(), 1u);
        RawPeer m(config.loopback_address, host_port());
        Joined told;
        const PlayerId m_id = join_raw(m, &told);
        ASSERT_GT(m_id, 0);
        ASSERT_EQ(take(c, 1).size(), 1u);
        ASSERT_EQ(told.me, 4);
        ASSERT_EQ(told.checks.count(3), 1u);
        // Before the host dies: held by the member that hosts next.
        RawPeer early(config.loopback_address, told.port_of_2);
        ASSERT_TRUE(early.write(RawPeer::rejoin_frame(app, session.instance, 3, told.checks[3], c_id, "C")));
        ASSERT_TRUE(early.delivered());
        a->crash();
        std::vector<uint8_t> body;
        EXPECT_TRUE(early.wait_for(join_nak, body, 5000)) << "the rejoin with C's record was taken";
        EXPECT_TRUE(early.closed_by_peer());
        // C comes back; the host's loss is all it hears.
        std::vector<Msg> at_c = take(c, 1);
        ASSERT_EQ(at_c.size(), 1u);
        EXPECT_EQ(at_c[0].type(), sys_destroy_player_or_group);
        std::vector<Msg> at_b = take(*b, 2);
        ASSERT_EQ(at_b.size(), 2u);
        EXPECT_EQ(at_b[1].type(), sys_host);
        ASSERT_EQ(c.send(c_id, b_id, send_guaranteed, "C is back", 9), ok);
        at_b = take_until(*b, [](const Msg& x) { return !x.system; });
        ASSERT_FALSE(at_b.empty());
        EXPECT_EQ(std::string(at_b.back().bytes.begin(), at_b.back().bytes.end()), "C is back");
        // Once C is back, M tries with its own proof under C's id, and with C's record again.
        for (const auto& proof : {told.proof, told.checks[3]}) {
            RawPeer late(config.loopback_address, told.port_of_2);
            ASSERT_TRUE(late.write(RawPeer::rejoin_frame(app, session.instance, 3, proof, c_id, "C")));
            ASSERT_TRUE(late.write(RawPeer::message_frame(1, c_id, b_id, {'f', 'a', 'k', 'e'})));
            EXPECT_TRUE(late.wait_for(join_nak, body, 5000)) << "a late rejoin as C was taken";
            EXPECT_TRUE(late.closed_by_peer());
        }
        const std::string said = "plat::net: a rejoin as member 3 was refused: it could not prove it is that member";
        size_t refusals = 0;
        for (size_t at = log.text().find(said); at != std::string::npos; at = log.text().find(said, at + 1)) ++refusals;
        EXPECT_EQ(refusals, 3u) << log.text();
        EXPECT_EQ(log.text().find("session lost"), std::string::npos) << log.text();
        // C is still there, and still itself.
        ASSERT_EQ(b->send(b_id, c_id, send_guaranteed, "to C", 4), ok);
        ASSERT_EQ(c.send(c_id, b_id, send_guaranteed, "from C", 6), ok);
        std::vector<Msg> got_c = take_until(c, [](const Msg& x) { return !x.system; });
        std::vector<Msg> got_b = take_until(*b, [](const Msg& x) { return !x.system; });
        ASSERT_FALSE(got_c.empty());
        ASSERT_FALSE(got_b.empty());
        EXPECT_EQ(std::string(got_c.back().bytes.begin(), got_c.back().bytes.end()), "to C");
        EXPECT_EQ(std::string(got_b.back().bytes.begin(), got_b.back().bytes.end()), "from C");
        EXPECT_EQ(got_b.back().from, c_id);
        EXPECT_TRUE(take_for(*b, 100).empty());
        b->crash();
        a.reset();
        b.reset();
    }
}

// A member goes on sending when its host stopped reading: what it sends stays in its queue, in
// part in its kernel, in part in the stopped host's kernel, which the host never reads. When the
// host dies, everything the member sent reaches the one that hosts next, whole, in order and
// once: a message larger than the kernels hold, which the old host never had whole; messages the
// member's kernel had taken whole; small ones, as a game sends each frame, all of them in the
// kernels. So too when the member gave up on the host first because its queue was full, and when
// it leaves before the host dies: it goes once the next host has everything. On timers that
// stand still without keepalive, and on the real clock with the session's keepalive.
TEST(SocketHostLoss, WhatAMemberSentReachesTheNextHostWhenTheHostDies) {
    // Beyond what the member's kernel and the stopped host's (socket_host keeps it small) hold
    // together.
    const uint32_t big = kernel_send_buffer_max() + (2u << 20);
    struct Case {
        const char* what;
        std::vector<size_t> sizes;
        uint32_t member_queue; // 0: room for everything
        bool leaves;
    } cases[] = {
        {"larger and smaller than the kernels hold", {256 * 1024, 4096, big, 64 * 1024}, 0, false},
        {"small ones, every frame", std::vector<size_t>(300, 100), 0, false},
        // The second does not fit in the queue beside the first.
        {"the member gives up on the host first", {big, 64 * 1024}, 64 * 1024, false},
        {"the member leaves", {256 * 1024, 4096, big, 64 * 1024}, 0, true},
    };
    for (bool real_clock : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (real_clock ? ", on the real clock" : ", on a clock standing still"));
            SocketConfig c = test_socket_config();
            c.max_message = big;
            c.max_queue = c.max_unacked = 4 * big;
            c.flood_limit = std::max(c.flood_limit, big);
            // Standing still, nobody judges the stopped host silent and the member is waited for
            // as long as it takes to come back; on the real clock the bounds are beyond any stall.
            TestClock still;
            c.clock = real_clock ? nullptr : still.reader();
            c.drop_after_ms = 60000;
            c.join_timeout_ms = 30000;
            SocketTransport b(c);
            SocketConfig mc = c;
            if (k.member_queue) mc.max_queue = k.member_queue;
            SocketTransport m(mc);
            // Made last, so that it is killed first: a member's close would wait for a stopped host.
            const plat::Guid app = plat::create_guid();
            HostProcess a(c, app, session_migrate_host | (real_clock ? session_keepalive : 0));
            // Should the test fail midway, B goes before M, which, alone, stops waiting for it.
            CrashAtEnd b_goes_first{b};
            ASSERT_TRUE(a.opened());
            PlayerId b_id = 0, m_id = 0;
            for (auto [t, id, name] : {std::tuple{&b, &b_id, "B"}, std::tuple{&m, &m_id, "M"}})
                ASSERT_EQ(join_session(*t, app, name, *id), ok);
            // B has heard of M's player from the host, which has nothing more to do.
            std::vector<Msg> joined = take(b, 1);
            ASSERT_EQ(joined.size(), 1u);
            ASSERT_EQ(joined[0].type(), sys_create_player_or_group);
            ASSERT_TRUE(a.stop());
            std::vector<std::vector<uint8_t>> sent;
            for (size_t size : k.sizes) {
                sent.push_back(numbered_pattern(size, uint32_t(sent.size())));
                ASSERT_EQ(m.send(m_id, b_id, send_guaranteed, sent.back().data(), uint32_t(size)), ok);
            }
            std::optional<Closing> leaving;
            if (k.leaves) leaving.emplace(m, [&] { b.crash(); });
            a.kill();

            // B hosts now, and takes M back with everything it sent.
            std::vector<std::vector<uint8_t>> got;
            take_until(b, [&](const Msg& x) {
                if (x.system) return false;
                EXPECT_EQ(x.from, m_id);
                got.push_back(x.bytes);
                return got.size() == sent.size() || got.back() != sent[got.size() - 1];
            });
            ASSERT_EQ(got.size(), sent.size());
            for (size_t n = 0; n < sent.size(); ++n)
                ASSERT_TRUE(got[n] == sent[n]) << "message " << n << " of " << sent.size() << " is not as it was sent";
            if (k.leaves) {
                // Then it leaves, its close content, and nothing came twice.
                leaving->join();
                EXPECT_EQ(leaving->closed(), ok);
                std::vector<Msg> after = take(b, 1);
                ASSERT_EQ(after.size(), 1u);
                EXPECT_EQ(after[0].type(), sys_destroy_player_or_group);
                continue;
            }
            // And nothing of it twice: what M sends next comes next.
            const std::vector<uint8_t> next = numbered_pattern(4, uint32_t(sent.size()));
            ASSERT_EQ(m.send(m_id, b_id, send_guaranteed, next.data(), uint32_t(next.size())), ok);
            std::vector<Msg> after = take_until(b, [](const Msg& x) { return !x.system; });
            ASSERT_FALSE(after.empty());
            EXPECT_TRUE(after.back().bytes == next) << after.back().bytes.size() << " bytes";
            EXPECT_TRUE(b.hosting());
        }
    }
}

} // namespace
