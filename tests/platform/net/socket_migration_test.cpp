// Sessions of four machines around the host's going: who may take a member's place, a next host
// that leaves as the host dies, a member that holds back what it was sent, and hosts that go one
// after the other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "net_world.h"
#include "platform/core/guid.h"
#include "platform/core/log.h"
#include "platform/net/system_messages.h"

using namespace nettest;

namespace {

std::vector<uint8_t> stream_item(uint32_t n, size_t size) {
    std::vector<uint8_t> b(size, uint8_t(n * 7 + 3));
    std::memcpy(b.data(), &n, 4);
    return b;
}

uint32_t item_of(const Msg& m) {
    uint32_t n = 0xFFFFFFFFu;
    if (m.bytes.size() >= 4) std::memcpy(&n, m.bytes.data(), 4);
    return n;
}

std::string line_of(const Msg& m) { return std::string(m.bytes.begin(), m.bytes.end()); }

struct FourMember {
    std::unique_ptr<SocketTransport> t;
    PlayerId id = 0;
    std::string name;
    SocketTransport* operator->() { return t.get(); }
};

// A hosts; B, C and D join in that order, one player each, every creation taken.
class FourMembers : public ::testing::Test {
protected:
    void start(SocketConfig c) {
        config = c;
        app = plat::create_guid();
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i) {
            FourMember& m = *all[i];
            m.name = names[i];
            m.t = std::make_unique<SocketTransport>(c);
            if (i == 0) {
                ASSERT_EQ(select_first_provider(*m.t), ok);
                SessionDesc d;
                d.application = app;
                d.name = "A's game";
                d.flags = session_migrate_host | session_keepalive;
                ASSERT_EQ(m->open(d, OpenMode::create), ok);
                ASSERT_EQ(m->create_player(&m.id, m.name, "", nullptr), ok);
            } else {
                ASSERT_EQ(join_session(*m.t, app, m.name, m.id), ok);
            }
            for (int j = 0; j < i; ++j) ASSERT_EQ(take(*all[j]->t, 1).size(), 1u) << all[j]->name;
        }
    }

    // Each of from sends one line to each of to, and each line arrives once.
    void expect_talking(std::vector<FourMember*> members) {
        for (FourMember* from : members)
            for (FourMember* to : members)
                if (from != to) {
                    const std::string line = from->name + " to " + to->name;
                    ASSERT_EQ((*from)->send(from->id, to->id, send_guaranteed, line.data(), uint32_t(line.size())), ok);
                }
        for (FourMember* to : members) {
            std::vector<Msg> got = take_until(
                *to->t, [&, n = size_t(0)](const Msg& m) mutable { return !m.system && ++n == members.size() - 1; });
            size_t lines = 0;
            for (const Msg& m : got)
                if (!m.system) {
                    ++lines;
                    EXPECT_EQ(line_of(m).substr(line_of(m).size() - to->name.size()), to->name);
                }
            EXPECT_EQ(lines, members.size() - 1) << "at " << to->name;
        }
    }

    void stream_while_hosts_die(bool at_once);

    SocketConfig config;
    plat::Guid app;
    FourMember a, b, c, d;
    FourMember* all[4] = {&a, &b, &c, &d};
};

// D streams to C while the host dies, and then the one that hosted next: before it took the
// others back, or once it did. C hosts in the end, and every message arrives once and in order.
// On a clock standing still, and on the real clock with silence bounds a stalled machine does
// not reach.
TEST_F(FourMembers, TwoHostsDyingInTurnLoseNothingOfAStream) {
    for (const bool real_clock : {false, true})
        for (const bool at_once : {true, false}) {
            SCOPED_TRACE(std::string(at_once ? "the next host dies before it took the others back"
                                             : "the next host dies once it hosts") +
                         (real_clock ? ", on the real clock" : ", on a clock standing still"));
            TestClock still;
            SocketConfig conf = test_socket_config();
            conf.drop_after_ms = 60000;
            conf.join_timeout_ms = 30000;
            conf.flood_limit = 1u << 30;
            if (!real_clock) conf.clock = still.reader();
            start(conf);
            stream_while_hosts_die(at_once);
            for (FourMember* m : all) m->t.reset();
        }
}

void FourMembers::stream_while_hosts_die(bool at_once) {
    constexpr uint32_t count = 3000;
    Stream stream(*d.t, d.id, c.id, count, [](uint32_t i) { return stream_item(i, i % 2 ? 4096 : 200); });
    std::vector<uint32_t> numbers;
    auto collect = [&](const std::vector<Msg>& got) {
        for (const Msg& m : got)
            if (!m.system) numbers.push_back(item_of(m));
    };
    collect(take_until(*c.t, [&](const Msg& m) { return !m.system && item_of(m) >= 300; }));
    a->crash();
    if (!at_once)
        collect(take_until(
            *c.t, [&](const Msg& m) { return !m.system && item_of(m) >= 1200; }, 30000));
    b->crash();
    collect(take_until(
        *c.t, [&](const Msg& m) { return !m.system && item_of(m) == count - 1; }, 30000));
    stream.join();
    EXPECT_EQ(stream.failed(), ok);
    ASSERT_EQ(numbers.size(), count);
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(numbers[i], i);
    EXPECT_TRUE(c->hosting());
    expect_talking({&c, &d});
}

// Host A, a process of its own, and members B, C and D. A stops; B says a last line to all and
// leaves, and its close waits, since no acknowledgement comes back through A. Then A dies, or
// stays stopped until the others judge it silent. B, next in line, hosts on its way out: it takes
// C and D back, gives them its line and hands the session on. C and D go on together, each with
// B's line once, and B's close says everything was taken. On a clock standing still, moved on
// only to judge A silent, and on the real clock.
TEST(NextHostLeaving, TheOthersGoOnTogetherWhenTheNextHostLeavesAsTheHostGoes) {
    for (const bool real_clock : {false, true})
        for (const bool host_dies : {true, false}) {
            SCOPED_TRACE(std::string(host_dies ? "the host dies" : "the host stays stopped") +
                         (real_clock ? ", on the real clock" : ", on a clock standing still"));
            TestClock clock;
            SocketConfig conf = test_socket_config();
            // On the real clock beyond the stopped host's own pings (every 2 s), and beyond any stall.
            conf.drop_after_ms = real_clock ? 5000 : 600;
            conf.join_timeout_ms = 30000;
            if (!real_clock) conf.clock = clock.reader();
            const plat::Guid app = plat::create_guid();
            SocketTransport b(conf), c(conf), d(conf);
            PlayerId b_id = 0, c_id = 0, d_id = 0;
            // Made last, so that it is killed first.
            HostProcess a(conf, app, session_migrate_host | session_keepalive);
            ASSERT_TRUE(a.opened());
            std::vector<std::tuple<SocketTransport*, PlayerId*, const char*>> members = {
                {&b, &b_id, "B"}, {&c, &c_id, "C"}, {&d, &d_id, "D"}};
            for (size_t i = 0; i < members.size(); ++i) {
                auto [t, id, name] = members[i];
                ASSERT_EQ(join_session(*t, app, name, *id), ok);
                for (size_t j = 0; j < i; ++j) ASSERT_EQ(take(*std::get<0>(members[j]), 1).size(), 1u);
            }
            ASSERT_TRUE(a.stop());
            ASSERT_EQ(b.send_chat(b_id, all_players, "B's last words"), ok);
            // Should the test fail midway, B's clock moves on until it gives up.
            std::optional<Closing> leaving;
            if (real_clock)
                leaving.emplace(b, [] {});
            else
                leaving.emplace(b, clock, std::chrono::milliseconds(conf.join_timeout_ms));
            if (host_dies) {
                a.kill();
            } else if (!real_clock) {
                clock.advance(std::chrono::milliseconds(conf.drop_after_ms));
            }
            for (auto [t, id, name] : {std::tuple{&c, &c_id, "C"}, std::tuple{&d, &d_id, "D"}}) {
                SCOPED_TRACE(name);
                int lines = 0;
                bool lost = false;
                std::vector<Msg> got = take_until(
                    *t,
                    [&](const Msg& m) {
                        PlayerId from = 0;
                        std::string text;
                        if (m.chat(from, text) && text == "B's last words" && from == b_id) ++lines;
                        lost = lost || m.type() == sys_session_lost;
                        return lost || lines == 1;
                    },
                    30000);
                EXPECT_EQ(lines, 1);
                EXPECT_FALSE(lost);
            }
            leaving->join();
            EXPECT_EQ(leaving->closed(), ok);
            // C hosts now, and C and D speak to each other through it.
            ASSERT_EQ(c.send(c_id, d_id, send_guaranteed, "C to D", 6), ok);
            ASSERT_EQ(d.send(d_id, c_id, send_guaranteed, "D to C", 6), ok);
            for (auto [t, want] : {std::pair{&c, "D to C"}, std::pair{&d, "C to D"}}) {
                std::vector<Msg> got =
                    take_until(*t, [](const Msg& m) { return !m.system || m.type() == sys_session_lost; });
                ASSERT_FALSE(got.empty());
                EXPECT_EQ(line_of(got.back()), want);
                for (const Msg& m : got) {
                    PlayerId from = 0;
                    std::string text;
                    EXPECT_FALSE(m.chat(from, text)) << "B's line came twice";
                }
            }
            EXPECT_TRUE(c.hosting());
            d.crash();
            c.crash();
        }
}

// A member that closes as the host dies waits for what it sent for as long as finding the next
// host takes, however long that is; only silence from a host that is there ends the wait.
TEST(ClosingMember, TheTimeItSpendsFindingTheNextHostDoesNotCountAgainstItsWait) {
    SocketConfig conf = test_socket_config();
    conf.drop_after_ms = 600;
    conf.join_timeout_ms = 30000;
    const plat::Guid app = plat::create_guid();
    // Each on a clock of its own that stands still unless moved.
    TestClock a_clock, n_clock, b_clock;
    SocketConfig ac = conf, nc = conf, bc = conf;
    ac.clock = a_clock.reader();
    nc.clock = n_clock.reader();
    bc.clock = b_clock.reader();
    SocketTransport a(ac), n(nc), b(bc);
    CrashAtEnd a_goes{a}, n_goes{n}, b_goes{b};
    PlayerId a_id = 0, n_id = 0, b_id = 0;
    ASSERT_EQ(select_first_provider(a), ok);
    SessionDesc d;
    d.application = app;
    d.name = "A's game";
    d.flags = session_migrate_host | session_keepalive;
    ASSERT_EQ(a.open(d, OpenMode::create), ok);
    ASSERT_EQ(a.create_player(&a_id, "A", "", nullptr), ok);
    ASSERT_EQ(join_session(n, app, "N", n_id), ok); // the next host: it joined first
    ASSERT_EQ(take(a, 1).size(), 1u);
    ASSERT_EQ(join_session(b, app, "B", b_id), ok);
    ASSERT_EQ(take(a, 1).size(), 1u);
    ASSERT_EQ(take(n, 1).size(), 1u);
    // N stalls before it has B's line, or knows that the host died: B cannot be taken back yet.
    TestClock::Hold stalled(n_clock);
    ASSERT_TRUE(stalled.wait_held());
    LogCapture log;
    ASSERT_EQ(b.send(b_id, n_id, send_guaranteed, "B's last", 8), ok);
    Closing leaving(b, b_clock, std::chrono::milliseconds(conf.join_timeout_ms));
    a.crash();
    ASSERT_TRUE(log.logged("rejoining the session at member")) << log.text();
    // Each time longer than B waits for an acknowledgement from a host that is there, a few
    // times over: its close may not have begun to wait at the first.
    for (int i = 0; i < 4 && !leaving.left(); ++i) {
        b_clock.advance(std::chrono::milliseconds(conf.drop_after_ms + 100));
        ASSERT_TRUE(b_clock.wait_reads(2, [&] { return leaving.left(); }));
    }
    EXPECT_FALSE(leaving.left());
    stalled.release();
    std::vector<Msg> got = take_until(
        n, [&](const Msg& m) { return !m.system && line_of(m) == "B's last"; }, 30000);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(line_of(got.back()), "B's last");
    ASSERT_TRUE(b_clock.wait_reads(
        int64_t(1) << 40, [&] { return leaving.left(); }, 30000));
    leaving.join();
    EXPECT_EQ(leaving.closed(), ok);
    // What came behind it, up to B's leave, does not hold it again.
    got = take_until(n, [&](const Msg& m) {
        PlayerId id = 0;
        std::string name;
        return m.type() == sys_destroy_player_or_group && m.player(id, name) && id == b_id;
    });
    ASSERT_FALSE(got.empty());
    for (const Msg& m : got) EXPECT_FALSE(!m.system && line_of(m) == "B's last") << "B's line came twice";
}

} // namespace
