// One suite for both transports (the in-process hub and sockets on a loopback address of the
// test's own), so that they cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "net_world.h"
#include "platform/core/guid.h"
#include "platform/net/system_messages.h"

using namespace nettest;

namespace {

constexpr uint32_t migrate_keepalive = session_migrate_host | session_keepalive;

std::vector<uint8_t> numbered(uint32_t n, size_t size = 8) {
    std::vector<uint8_t> b(size, uint8_t(n * 7));
    std::memcpy(b.data(), &n, 4);
    return b;
}

uint32_t number_of(const Msg& m) {
    uint32_t n = 0xFFFFFFFFu;
    if (m.bytes.size() >= 4) std::memcpy(&n, m.bytes.data(), 4);
    return n;
}

struct Machine {
    std::unique_ptr<Transport> t;
    PlayerId id = 0;
    std::string name;
    std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);

    Transport* operator->() { return t.get(); }
    Wake wake() {
        auto w = wakes;
        return [w] { ++*w; };
    }
};

class Conformance : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The socket transport's timers stand still: these tests are about what arrives, not about
        // when a peer counts as gone. On the real clock they run, with a silence bound that a
        // stalled machine does not reach. Members send as fast as they like.
        SocketConfig config = test_socket_config();
        config.flood_limit = 1u << 30;
        if (GetParam() == "socket_real_clock")
            config.drop_after_ms = 60000;
        else
            config.clock = still.reader();
        world = GetParam() == "hub" ? make_hub_world() : make_socket_world(config);
        app = plat::create_guid();
    }

    Machine machine(const std::string& name) {
        Machine m;
        m.t = world->make();
        m.name = name;
        EXPECT_EQ(select_first_provider(*m.t), ok);
        return m;
    }

    Machine host(const std::string& name, int32_t max_players = 64, uint32_t flags = migrate_keepalive) {
        Machine m = machine(name);
        SessionDesc d;
        d.application = app;
        d.max_players = max_players;
        d.name = name + "'s game";
        d.flags = flags;
        EXPECT_EQ(m->open(d, OpenMode::create), ok);
        EXPECT_EQ(m->create_player(&m.id, name, name + " long", m.wake()), ok);
        return m;
    }

    // The test's one session (its application is the test's own).
    SessionDesc the_session(Machine& m) {
        std::vector<SessionDesc> found = search_until(*m.t, app, [](const auto&) { return true; });
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? SessionDesc{} : found[0];
    }

    Machine join(const std::string& name) {
        Machine m = machine(name);
        SessionDesc d = the_session(m);
        EXPECT_EQ(m->open(d, OpenMode::join), ok);
        EXPECT_EQ(m->create_player(&m.id, name, name + " long", m.wake()), ok);
        return m;
    }

    // A hosts, B and C join in that order; every create message is taken.
    void party(int n = 3) {
        a = host("A");
        if (n >= 2) {
            b = join("B");
            ASSERT_EQ(take(*a.t, 1).size(), 1u);
        }
        if (n >= 3) {
            c = join("C");
            ASSERT_EQ(take(*a.t, 1).size(), 1u);
            ASSERT_EQ(take(*b.t, 1).size(), 1u);
        }
    }

    void expect_quiet(Machine& m) { EXPECT_TRUE(take_for(*m.t, world->quiet_ms()).empty()) << m.name; }

    std::vector<PlayerInfo> players_of(Machine& m) {
        std::vector<PlayerInfo> list;
        EXPECT_EQ(m->enum_players([&](const PlayerInfo& p) {
            list.push_back(p);
            return true;
        }),
                  ok);
        return list;
    }

    void expect_player_message(const Msg& msg, uint32_t type, const Machine& who) {
        PlayerId id = 0;
        std::string name;
        EXPECT_EQ(msg.type(), type);
        EXPECT_TRUE(msg.system);
        ASSERT_TRUE(msg.player(id, name));
        EXPECT_EQ(id, who.id);
        EXPECT_EQ(name, who.name);
        EXPECT_EQ(msg.from, all_players);
    }

    void check_migration(bool crash);

    TestClock still;
    std::unique_ptr<World> world;
    plat::Guid app;
    Machine a, b, c;
};

TEST_P(Conformance, EverythingNeedsAProviderAndASession) {
    Machine m;
    m.t = world->make();
    SessionDesc d;
    d.application = app;
    EXPECT_EQ(m->enum_sessions(app, 100, false, nullptr), err_uninitialized);
    EXPECT_EQ(m->open(d, OpenMode::create), err_uninitialized);

    std::vector<Provider> providers;
    m->enum_connections(app, [&](const Provider& p) {
        providers.push_back(p);
        return true;
    });
    ASSERT_FALSE(providers.empty());
    for (const Provider& p : providers) {
        EXPECT_FALSE(p.short_name.empty());
        EXPECT_FALSE(p.connection.empty());
    }
    EXPECT_NE(m->initialize_connection({1, 2, 3}), ok);
    EXPECT_NE(m->initialize_connection({}), ok);
    EXPECT_EQ(m->initialize_connection(providers[0].connection), ok);

    PlayerId id = 0, from = 0, to = 0;
    uint32_t size = 0;
    EXPECT_EQ(m->create_player(&id, "x", "y", nullptr), err_no_connection);
    EXPECT_EQ(m->send(1, all_players, send_guaranteed, "x", 1), err_no_connection);
    EXPECT_EQ(m->send_chat(1, all_players, "x"), err_no_connection);
    EXPECT_EQ(m->enum_players(nullptr), err_no_connection);
    EXPECT_EQ(m->receive(&from, &to, nullptr, &size), err_no_messages);
    EXPECT_EQ(m->close(), ok);
}

TEST_P(Conformance, JoinersSeeEveryOtherPlayerExactlyOnce) {
    a = host("A");
    Machine bm = machine("B"), cm = machine("C");
    SessionDesc found = the_session(bm);
    EXPECT_EQ(found.name, "A's game");
    EXPECT_EQ(found.max_players, 64);
    EXPECT_EQ(found.current_players, 1);
    EXPECT_FALSE(found.instance.is_zero());
    EXPECT_EQ(the_session(cm).instance, found.instance);

    // B joins the session its last search found: it knows A from the snapshot and only A; A
    // learns of B by a message.
    b = std::move(bm);
    ASSERT_EQ(b->open(found, OpenMode::join), ok);
    std::vector<PlayerInfo> seen = players_of(b);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, a.id);
    EXPECT_EQ(seen[0].short_name, "A");
    EXPECT_EQ(seen[0].long_name, "A long");
    EXPECT_EQ(seen[0].type, player_type_player);
    ASSERT_EQ(b->create_player(&b.id, "B", "B long", b.wake()), ok);
    EXPECT_NE(b.id, a.id);
    std::vector<Msg> at_a = take(*a.t, 1);
    ASSERT_EQ(at_a.size(), 1u);
    expect_player_message(at_a[0], sys_create_player_or_group, b);

    // C joins after B: both are in its snapshot, and neither machine hears of its own player.
    c = std::move(cm);
    ASSERT_EQ(c->open(the_session(c), OpenMode::join), ok);
    seen = players_of(c);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, a.id);
    EXPECT_EQ(seen[1].id, b.id);
    ASSERT_EQ(c->create_player(&c.id, "C", "C long", c.wake()), ok);
    for (Machine* m : {&a, &b}) {
        std::vector<Msg> got = take(*m->t, 1);
        ASSERT_EQ(got.size(), 1u) << m->name;
        expect_player_message(got[0], sys_create_player_or_group, c);
    }
    for (Machine* m : {&a, &b, &c}) expect_quiet(*m);

    std::set<PlayerId> ids = {a.id, b.id, c.id};
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(ids.count(-1), 0u);
    EXPECT_EQ(the_session(c).current_players, 3);
}

TEST_P(Conformance, APlayerMadeDuringAJoinIsAnnouncedNotListed) {
    a = host("A");
    b = machine("B");
    ASSERT_EQ(b->open(the_session(b), OpenMode::join), ok);
    // A's second player comes after B's snapshot but before B lists the players.
    Machine a2;
    a2.name = "A2";
    ASSERT_EQ(a->create_player(&a2.id, "A2", "", nullptr), ok);
    std::vector<Msg> got = take(*b.t, 1);
    ASSERT_EQ(got.size(), 1u);
    expect_player_message(got[0], sys_create_player_or_group, a2);
    std::vector<PlayerInfo> seen = players_of(b);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, a.id);
}

TEST_P(Conformance, BroadcastsArriveCompleteInOrderAndNeverAtTheSender) {
    party();
    // The host's own sends, then a member's, which the host relays.
    for (Machine* sender : {&a, &b}) {
        for (uint32_t i = 0; i < 1000; ++i)
            ASSERT_EQ((*sender)->send(sender->id, all_players, send_guaranteed, numbered(i).data(), 8), ok);
        for (Machine* m : {&a, &b, &c}) {
            if (m == sender) continue;
            std::vector<Msg> got = take(*m->t, 1000);
            ASSERT_EQ(got.size(), 1000u) << m->name << " from " << sender->name;
            for (uint32_t i = 0; i < 1000; ++i) {
                ASSERT_EQ(number_of(got[i]), i);
                ASSERT_EQ(got[i].bytes, numbered(i));
                ASSERT_EQ(got[i].from, sender->id);
                ASSERT_EQ(got[i].to, m->id);
                ASSERT_FALSE(got[i].system);
            }
        }
        expect_quiet(*sender);
    }
}

TEST_P(Conformance, UnicastReachesOnlyItsTarget) {
    party();
    struct Case {
        Machine* from;
        Machine* to;
    } cases[] = {{&a, &b}, {&b, &c}, {&c, &a}, {&b, &a}};
    uint32_t n = 0;
    for (const Case& k : cases) {
        ASSERT_EQ((*k.from)->send(k.from->id, k.to->id, 0, numbered(n).data(), 8), ok);
        std::vector<Msg> got = take(*k.to->t, 1);
        ASSERT_EQ(got.size(), 1u) << k.from->name << " to " << k.to->name;
        EXPECT_EQ(number_of(got[0]), n);
        EXPECT_EQ(got[0].from, k.from->id);
        EXPECT_EQ(got[0].to, k.to->id);
        ++n;
    }
    for (Machine* m : {&a, &b, &c}) expect_quiet(*m);

    // Only a machine's own players send, only to players that exist.
    EXPECT_EQ(a->send(a.id, 999999, 0, "x", 1), err_invalid_player);
    EXPECT_EQ(a->send(b.id, all_players, 0, "x", 1), err_invalid_player);
    EXPECT_EQ(b->send(a.id, c.id, 0, "x", 1), err_invalid_player);
    EXPECT_EQ(b->send(all_players, c.id, 0, "x", 1), err_invalid_player);
    EXPECT_EQ(b->send(-1, c.id, 0, "x", 1), err_invalid_player);
    EXPECT_EQ(b->send(b.id, c.id, 0x80, "x", 1), err_invalid_flags);
    EXPECT_EQ(b->send_chat(c.id, a.id, "x"), err_invalid_player);
    for (Machine* m : {&a, &b, &c}) expect_quiet(*m);
}

TEST_P(Conformance, LargeMessagesArriveIntactAndAskForTheirBufferSize) {
    party();
    std::vector<uint8_t> big(200 * 1024);
    std::mt19937 rng(7);
    for (uint8_t& x : big) x = uint8_t(rng());
    ASSERT_EQ(b->send(b.id, all_players, send_guaranteed, big.data(), uint32_t(big.size())), ok);
    ASSERT_EQ(b->send(b.id, all_players, send_guaranteed, "after", 5), ok);
    for (Machine* m : {&a, &c}) {
        // Wait for it, then ask with a buffer that is too small: the size comes back, the message stays.
        PlayerId from = 0, to = 0;
        std::vector<uint8_t> small(16);
        uint32_t size = 0;
        int rc = err_no_messages;
        for (int i = 0; i < 10000 && rc == err_no_messages; ++i) {
            size = uint32_t(small.size());
            rc = (*m)->receive(&from, &to, small.data(), &size);
            if (rc == err_no_messages) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(rc, err_buffer_too_small) << m->name;
        EXPECT_EQ(size, big.size());
        size = 0;
        EXPECT_EQ((*m)->receive(&from, &to, nullptr, &size), err_buffer_too_small);
        EXPECT_EQ(size, big.size());
        std::vector<Msg> got = take(*m->t, 2);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(got[0].bytes == big) << m->name;
        EXPECT_EQ(got[0].from, b.id);
        EXPECT_EQ(std::string(got[1].bytes.begin(), got[1].bytes.end()), "after");
    }
    std::vector<uint8_t> too_big((1u << 20) + 1);
    EXPECT_EQ(b->send(b.id, all_players, send_guaranteed, too_big.data(), uint32_t(too_big.size())), err_send_too_big);
}

TEST_P(Conformance, ChatIsRoutedLikeDataAndNamesItsSender) {
    party();
    ASSERT_EQ(b->send_chat(b.id, all_players, "hello, all"), ok);
    for (Machine* m : {&a, &c}) {
        std::vector<Msg> got = take(*m->t, 1);
        ASSERT_EQ(got.size(), 1u) << m->name;
        PlayerId from_field = 0;
        std::string text;
        ASSERT_TRUE(got[0].chat(from_field, text));
        EXPECT_EQ(text, "hello, all");
        EXPECT_EQ(from_field, b.id);
        EXPECT_EQ(got[0].from, b.id);
        EXPECT_TRUE(got[0].system);
        EXPECT_EQ(got[0].to, m->id);
    }
    ASSERT_EQ(a->send_chat(a.id, c.id, ""), ok);
    std::vector<Msg> got = take(*c.t, 1);
    ASSERT_EQ(got.size(), 1u);
    PlayerId from_field = 0;
    std::string text = "not empty";
    EXPECT_TRUE(got[0].chat(from_field, text));
    EXPECT_EQ(text, "");
    for (Machine* m : {&a, &b, &c}) expect_quiet(*m);
}

TEST_P(Conformance, WakeUpsComeForEveryMessageAndForThoseWaitingForAPlayer) {
    a = host("A");
    b = machine("B");
    ASSERT_EQ(b->open(the_session(b), OpenMode::join), ok);
    // A second player of A's arrives while B has no player: nobody is woken yet.
    Machine a2;
    ASSERT_EQ(a->create_player(&a2.id, "A2", "", nullptr), ok);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto until = [&](auto pred) {
        while (!pred() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pred();
    };
    if (GetParam() != "hub") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(*b.wakes, 0);
    // Its first player's wake-up fires at once for what waited.
    ASSERT_EQ(b->create_player(&b.id, "B", "", b.wake()), ok);
    EXPECT_TRUE(until([&] { return *b.wakes >= 1; }));
    ASSERT_EQ(take(*b.t, 1).size(), 1u);
    int before = *b.wakes;
    ASSERT_EQ(a->send(a.id, b.id, 0, "x", 1), ok);
    EXPECT_TRUE(until([&] { return *b.wakes > before; }));
    ASSERT_EQ(take(*b.t, 1).size(), 1u);
}

TEST_P(Conformance, MembersThatLeaveOrDieAreDestroyedForTheOthers) {
    party();
    ASSERT_EQ(c->close(), ok);
    for (Machine* m : {&a, &b}) {
        std::vector<Msg> got = take(*m->t, 1);
        ASSERT_EQ(got.size(), 1u) << m->name;
        expect_player_message(got[0], sys_destroy_player_or_group, c);
    }
    world->crash(*b.t);
    std::vector<Msg> got = take(*a.t, 1);
    ASSERT_EQ(got.size(), 1u);
    expect_player_message(got[0], sys_destroy_player_or_group, b);
    expect_quiet(a);
    EXPECT_EQ(a->send(a.id, b.id, 0, "x", 1), err_invalid_player);
    Machine d = machine("D");
    EXPECT_EQ(the_session(d).current_players, 1);
}

// Everything a member sent before it left arrives, in order and followed by its departure, even
// while the others go on sending to it: leaving cuts off nothing that was on its way.
TEST_P(Conformance, WhatAMemberSentBeforeItLeftArrivesWhileOthersSpeakToIt) {
    party(2);
    std::atomic<bool> talking{true};
    ScopedThread talker(
        [&] {
            for (uint32_t i = 0; talking; ++i) {
                a->send(a.id, b.id, send_guaranteed, numbered(i, 512).data(), 512);
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        },
        [&] { talking = false; });
    ASSERT_EQ(take(*b.t, 1).size(), 1u); // A's words reach B
    constexpr uint32_t count = 3000;
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_EQ(b->send(b.id, all_players, send_guaranteed, numbered(i, 4096).data(), 4096), ok);
    ASSERT_EQ(b->close(), ok);
    std::vector<Msg> got = take(*a.t, count + 1);
    talker.stop();
    ASSERT_EQ(got.size(), count + 1);
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(number_of(got[i]), i);
    expect_player_message(got[count], sys_destroy_player_or_group, b);
}

void Conformance::check_migration(bool crash) {
    party();
    SessionDesc before = the_session(c);
    if (crash)
        world->crash(*a.t);
    else
        ASSERT_EQ(a->close(), ok);

    // B joined first, so it hosts now; both hear that A's player is gone.
    std::vector<Msg> at_b = take(*b.t, 2);
    ASSERT_EQ(at_b.size(), 2u);
    expect_player_message(at_b[0], sys_destroy_player_or_group, a);
    EXPECT_EQ(at_b[1].type(), sys_host);
    EXPECT_TRUE(at_b[1].system);
    std::vector<Msg> at_c = take(*c.t, 1);
    ASSERT_EQ(at_c.size(), 1u);
    expect_player_message(at_c[0], sys_destroy_player_or_group, a);

    // The session goes on through the new host, both ways.
    for (uint32_t i = 0; i < 50; ++i) {
        ASSERT_EQ(c->send(c.id, all_players, send_guaranteed, numbered(i).data(), 8), ok);
        ASSERT_EQ(b->send(b.id, c.id, send_guaranteed, numbered(100 + i).data(), 8), ok);
    }
    std::vector<Msg> got_b = take(*b.t, 50), got_c = take(*c.t, 50);
    ASSERT_EQ(got_b.size(), 50u);
    ASSERT_EQ(got_c.size(), 50u);
    for (uint32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(number_of(got_b[i]), i);
        EXPECT_EQ(got_b[i].from, c.id);
        EXPECT_EQ(number_of(got_c[i]), 100 + i);
    }
    expect_quiet(c);

    // It answers searches for the same session, and a newcomer sees exactly B and C.
    Machine d = machine("D");
    std::optional<SessionDesc> again = find(*d.t, app, before.instance);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->current_players, 2);
    EXPECT_EQ(again->name, "A's game");
    ASSERT_EQ(d->open(*again, OpenMode::join), ok);
    std::vector<PlayerInfo> seen = players_of(d);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, b.id);
    EXPECT_EQ(seen[1].id, c.id);
    ASSERT_EQ(d->create_player(&d.id, "D", "", d.wake()), ok);
    EXPECT_GT(d.id, c.id); // ids are never given twice
    for (Machine* m : {&b, &c}) {
        std::vector<Msg> got = take(*m->t, 1);
        ASSERT_EQ(got.size(), 1u) << m->name;
        expect_player_message(got[0], sys_create_player_or_group, d);
    }
}

TEST_P(Conformance, HostThatLeavesHandsTheSessionToTheFirstJoinedMember) { check_migration(false); }

TEST_P(Conformance, HostThatDiesIsReplacedByTheFirstJoinedMember) { check_migration(true); }

TEST_P(Conformance, WithoutMigrationTheHostsDepartureLosesTheSession) {
    for (bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "crash" : "close");
        a = host("A", 64, session_keepalive);
        b = join("B");
        ASSERT_EQ(take(*a.t, 1).size(), 1u);
        if (crash)
            world->crash(*a.t);
        else
            a->close();
        std::vector<Msg> got = take(*b.t, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].type(), sys_session_lost);
        expect_quiet(b);
        EXPECT_EQ(b->send(b.id, all_players, 0, "x", 1), err_no_connection);
        b->close();
        a->close();
    }
}

TEST_P(Conformance, FullSessionsAndUnknownSessionsRefuseJoins) {
    a = host("A", 1);
    PlayerId extra = 0;
    EXPECT_EQ(a->create_player(&extra, "A2", "", nullptr), err_no_new_players);

    Machine m = machine("B");
    EXPECT_TRUE(search(*m.t, app, true, 300).empty());
    SessionDesc full = the_session(m);
    EXPECT_EQ(full.current_players, 1);
    EXPECT_NE(m->open(full, OpenMode::join), ok);

    SessionDesc stranger = full;
    stranger.instance = plat::create_guid();
    EXPECT_EQ(m->open(stranger, OpenMode::join), err_no_connection);
    EXPECT_TRUE(search(*m.t, plat::create_guid(), false, 300).empty()); // another application's sessions
    expect_quiet(a);
}

TEST_P(Conformance, CloseDropsWhatWaitedAndAllowsANewSession) {
    party(2);
    SessionDesc d;
    d.application = app;
    EXPECT_EQ(b->open(d, OpenMode::create), err_already_initialized);
    for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(a->send(a.id, b.id, 0, numbered(i).data(), 8), ok);
    ASSERT_EQ(take(*b.t, 1).size(), 1u);
    if (GetParam() != "hub") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(b->close(), ok);
    PlayerId from, to;
    uint32_t size = 0;
    EXPECT_EQ(b->receive(&from, &to, nullptr, &size), err_no_messages);
    EXPECT_EQ(b->close(), ok); // twice is harmless

    // B hosts a session of its own now; A's is still there as well.
    d.name = "B's game";
    d.max_players = 4;
    ASSERT_EQ(b->open(d, OpenMode::create), ok);
    PlayerId id = 0;
    ASSERT_EQ(b->create_player(&id, "B", "", nullptr), ok);
    Machine m = machine("C");
    std::vector<SessionDesc> found = search_until(*m.t, app, [](const auto& so_far) { return so_far.size() >= 2; });
    std::set<std::string> names;
    for (const SessionDesc& s : found) names.insert(s.name);
    EXPECT_EQ(names, (std::set<std::string>{"A's game", "B's game"}));
}

// A guaranteed message reaches every member it went to that stays, once, whole and in order,
// whoever hosts meanwhile: on the socket transport's clock standing still and on the real one.
class Delivery : public Conformance {
protected:
    // The numbers of the messages among got, system messages aside; bad counts those not as sent.
    static void collect(const std::vector<Msg>& got, std::vector<uint32_t>& numbers, size_t& bad) {
        for (const Msg& x : got) {
            if (x.system) continue;
            const uint32_t n = number_of(x);
            numbers.push_back(n);
            if (x.bytes != numbered(n, size_of(n))) ++bad;
        }
    }
    static size_t size_of(uint32_t n) { return n % 2 ? 16 * 1024 : 256; }
};

// A member streams to another, 256 bytes and 16 KB by turns, one every 50 us, while the host
// leaves or dies: every message arrives once and in order, to the next host or through it.
TEST_P(Delivery, AStreamBetweenMembersLosesNothingWhenTheHostGoes) {
    struct Case {
        const char* what;
        bool crash;
        bool to_next_host; // the stream goes to the one that hosts next, else from it
    } cases[] = {
        {"the host leaves; from the next host", false, false},
        {"the host leaves; to the next host", false, true},
        {"the host dies; from the next host", true, false},
        {"the host dies; to the next host", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        party();
        Machine& from = k.to_next_host ? c : b;
        Machine& to = k.to_next_host ? b : c;
        constexpr uint32_t count = 1000;
        Stream stream(*from.t, from.id, to.id, count, [](uint32_t i) { return numbered(i, size_of(i)); });
        std::vector<uint32_t> numbers;
        size_t bad = 0;
        // The host goes while the stream is under way.
        std::vector<Msg> got = take_until(*to.t, [&](const Msg& x) { return !x.system && number_of(x) >= 100; });
        collect(got, numbers, bad);
        ASSERT_FALSE(numbers.empty());
        if (k.crash)
            world->crash(*a.t);
        else
            EXPECT_EQ(a->close(), ok);
        got = take_until(
            *to.t, [&](const Msg& x) { return !x.system && number_of(x) == count - 1; }, 30000);
        collect(got, numbers, bad);
        stream.join();
        EXPECT_EQ(stream.failed(), ok);
        expect_quiet(to);
        // Every one once, in the order sent, as it was sent.
        ASSERT_EQ(numbers.size(), count);
        for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(numbers[i], i);
        EXPECT_EQ(bad, 0u);
        for (Machine* m : {&b, &c}) (*m)->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, Conformance, ::testing::Values("hub", "socket"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
INSTANTIATE_TEST_SUITE_P(Transports, Delivery, ::testing::Values("hub", "socket", "socket_real_clock"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

} // namespace
