// Sessions of four machines around the host's going: who may take a member's place, a next host
// that leaves as the host dies, a member that holds back what it was sent, and hosts that go one
// after the other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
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
            ASSERT_EQ(select_first_provider(*m.t), ok);
            if (i == 0) {
                SessionDesc d;
                d.application = app;
                d.name = "A's game";
                d.flags = session_migrate_host | session_keepalive;
                ASSERT_EQ(m->open(d, OpenMode::create), ok);
            } else {
                std::vector<SessionDesc> found = search_until(*m.t, app, [](const auto&) { return true; });
                ASSERT_EQ(found.size(), 1u);
                ASSERT_EQ(m->open(found[0], OpenMode::join), ok);
            }
            ASSERT_EQ(m->create_player(&m.id, m.name, "", nullptr), ok);
            for (int j = 0; j < i; ++j) ASSERT_EQ(take(*all[j]->t, 1).size(), 1u) << all[j]->name;
        }
    }

    // Each of from sends one line to each of to, and each line arrives once.
    void expect_talking(std::vector<FourMember*> members) {
        for (FourMember* from : members)
            for (FourMember* to : members)
                if (from != to) {
                    const std::string line = from->name + " to " + to->name;
                    ASSERT_EQ((*from)->send(from->id, to->id, send_guaranteed, line.data(), uint32_t(line.size())),
                              ok);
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
    std::atomic<bool> stop{false};
    std::atomic<int> failed{ok};
    ScopedThread stream(
        [&] {
            for (uint32_t i = 0; i < count && !stop;) {
                const std::vector<uint8_t> m = stream_item(i, i % 2 ? 4096 : 200);
                const int rc = d->send(d.id, c.id, send_guaranteed, m.data(), uint32_t(m.size()));
                // Refused while what the sender keeps is at its bound: it is told, and sends again.
                if (rc == err_send_too_big) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                if (rc != ok) {
                    failed = rc;
                    return;
                }
                ++i;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        },
        [&] { stop = true; });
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
    collect(take_until(*c.t, [&](const Msg& m) { return !m.system && item_of(m) == count - 1; }, 30000));
    stream.join();
    EXPECT_EQ(failed, ok);
    ASSERT_EQ(numbers.size(), count);
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(numbers[i], i);
    EXPECT_TRUE(c->hosting());
    expect_talking({&c, &d});
}

} // namespace
