// Message latency and throughput between two computers on a loopback address of the bench's own:
// the bare transports (sockets, and the in-process hub beside them) and the network manager on
// top (receive thread, queue, factory), which is what the game sees.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/net/net_manager.h"
#include "engine/net/net_message_maker.h"
#include "platform/core/guid.h"
#include "platform/net/hub_transport.h"
#include "platform/net/socket_transport.h"

namespace pn = plat::net;

namespace {

// Times round trips and batches between two endpoints in one process, over bare transports and
// over network managers. Building a pair makes one side the host, lets the other find and join its
// session, and takes off the setup traffic before ok is set, so that the timed loops meet their
// own messages. Receivers spin up to a fixed count, which turns a lost message into a skipped
// benchmark instead of a hang. The managers carry bench_message, a plain run of bytes that
// serialize copies out and deserialize replaces whole.
class bench_message : public net_message {
public:
    std::vector<unsigned char> m_bytes;
    int serialize(unsigned char*& data, int& length) const override {
        length = int(m_bytes.size());
        data = static_cast<unsigned char*>(std::malloc(m_bytes.size()));
        std::memcpy(data, m_bytes.data(), m_bytes.size());
        return 0;
    }
    int deserialize(const unsigned char* data, int length) override {
        m_bytes.assign(data, data + length);
        return 0;
    }
};

// Ties id 4600 to bench_message. As a namespace-scope object it is constructed before main, so the
// type is known before a manager can receive one.
net_message_makerfor<bench_message> g_benchmaker(4600);

pn::SocketConfig bench_config() {
    std::random_device rd;
    pn::SocketConfig c;
    c.loopback_address = 0x7F000000u | (1u + rd() % 254u) << 16 | (rd() % 256u) << 8 | (1u + rd() % 254u);
    c.port_count = 4;
    c.search_cap_ms = 300;
    // The largest batch sends 1000 x 65536 = 65,536,000 payload bytes before the receiver takes
    // its first message. Both limits stand well above that, at 268,435,456 and 1,073,741,824.
    c.max_queue = 256u << 20;
    c.flood_limit = 1u << 30;
    return c;
}

std::vector<uint8_t> first_connection(pn::Transport& t) {
    std::vector<uint8_t> conn;
    // Returning false ends the enumeration at the first provider. With no provider the result
    // stays empty.
    t.enum_connections(plat::Guid{}, [&](const pn::Provider& p) {
        conn = p.connection;
        return false;
    });
    return conn;
}

// A hosts, B joins; one player each.
struct pair_of_transports {
    std::unique_ptr<pn::Transport> a, b;
    pn::PlayerId ida = 0, idb = 0;
    bool ok = false;

    // Each step returns nonzero on failure, and the constructor then leaves early with ok still
    // false; callers must test ok before using the pair.
    explicit pair_of_transports(bool sockets) {
        auto hub = std::make_shared<pn::Hub>();
        // Drawn once and shared by both transports: a second call would give the other side a
        // different random address.
        pn::SocketConfig cfg = bench_config();
        auto make = [&]() -> std::unique_ptr<pn::Transport> {
            if (sockets) return std::make_unique<pn::SocketTransport>(cfg);
            return std::make_unique<pn::HubTransport>(hub);
        };
        a = make();
        b = make();
        plat::Guid app = plat::create_guid();
        if (a->initialize_connection(first_connection(*a)) || b->initialize_connection(first_connection(*b))) return;
        pn::SessionDesc d;
        d.application = app;
        d.flags = pn::session_migrate_host | pn::session_keepalive;
        if (a->open(d, pn::OpenMode::create) || a->create_player(&ida, "A", "", nullptr)) return;
        pn::SessionDesc found;
        bool any = false;
        // Either kind of call ends the search. The session is copied out, and s is read only when
        // the call is not a timeout.
        b->enum_sessions(app, 2000, false, [&](const pn::SessionDesc* s, bool timed_out) {
            if (!timed_out) {
                found = *s;
                any = true;
            }
            return false;
        });
        if (!any || b->open(found, pn::OpenMode::join) || b->create_player(&idb, "B", "", nullptr)) return;
        // receive_one accepts any message, so leftovers from creating and joining would be counted
        // as payload.
        drain(*a);
        drain(*b);
        ok = true;
    }

    static void drain(pn::Transport& t) {
        std::vector<uint8_t> buf(1 << 20);
        pn::PlayerId f, to;
        uint32_t size = uint32_t(buf.size());
        // Ends after a run of empty polls. A message sets idle to 0 and the loop's increment makes
        // it 1, so 1999 more empty polls in a row finish the drain.
        for (int idle = 0; idle < 2000; ++idle) {
            // receive writes to size, so the full capacity is set again before each call.
            size = uint32_t(buf.size());
            if (t.receive(&f, &to, buf.data(), &size) == pn::ok) idle = 0;
        }
    }
};

// Waits (spinning) for one message; false when it does not come.
bool receive_one(pn::Transport& t, std::vector<uint8_t>& buf) {
    pn::PlayerId f, to;
    for (long spins = 0; spins < 200000000L; ++spins) {
        uint32_t size = uint32_t(buf.size());
        int rc = t.receive(&f, &to, buf.data(), &size);
        if (rc == pn::ok) return true;
        // size now holds the length needed; the buffer grows to it and the next spin tries again.
        if (rc == pn::err_buffer_too_small) buf.resize(size);
    }
    return false;
}

void BM_TransportRoundTrip(benchmark::State& state) {
    pair_of_transports p(state.range(0) != 0);
    if (!p.ok) return state.SkipWithError("no session");
    // The buffer has 16 bytes to spare, 4112 for a message of 4096, so payloads do not make it
    // grow inside the timed loop.
    std::vector<uint8_t> msg(size_t(state.range(1)), 0x5A), buf(msg.size() + 16);
    for (auto _ : state) {
        p.a->send(p.ida, p.idb, pn::send_guaranteed, msg.data(), uint32_t(msg.size()));
        if (!receive_one(*p.b, buf)) return state.SkipWithError("lost");
        p.b->send(p.idb, p.ida, pn::send_guaranteed, msg.data(), uint32_t(msg.size()));
        if (!receive_one(*p.a, buf)) return state.SkipWithError("lost");
    }
    state.SetLabel(state.range(0) ? "sockets, round trip" : "hub, round trip");
}
BENCHMARK(BM_TransportRoundTrip)->ArgsProduct({{1, 0}, {16, 4096}})->UseRealTime();

void BM_TransportThroughput(benchmark::State& state) {
    pair_of_transports p(state.range(0) != 0);
    if (!p.ok) return state.SkipWithError("no session");
    const int batch = 1000;
    std::vector<uint8_t> msg(size_t(state.range(1)), 0x5A), buf(msg.size() + 16);
    for (auto _ : state) {
        // The whole batch is sent before anything is received, so the queues must hold all 1000
        // messages.
        for (int i = 0; i < batch; ++i)
            p.a->send(p.ida, pn::all_players, pn::send_guaranteed, msg.data(), uint32_t(msg.size()));
        for (int i = 0; i < batch; ++i)
            if (!receive_one(*p.b, buf)) return state.SkipWithError("lost");
    }
    state.SetItemsProcessed(state.iterations() * batch);
    // Counts payload in one direction only: 64-byte messages give 64,000 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * batch * state.range(1));
    state.SetLabel(state.range(0) ? "sockets, host to member" : "hub");
}
BENCHMARK(BM_TransportThroughput)->ArgsProduct({{1, 0}, {64, 4096, 65536}})->UseRealTime();

// Two network managers over sockets, as two computers of a game.
struct pair_of_managers {
    std::unique_ptr<net_manager> a, b;
    bool ok = false;

    pair_of_managers() {
        pn::SocketConfig cfg = bench_config();
        // cfg is captured by value: the managers make their transports through this factory, and
        // both must get the same address.
        auto factory = [cfg] { return std::make_unique<pn::SocketTransport>(cfg); };
        a = std::make_unique<net_manager>(factory);
        b = std::make_unique<net_manager>(factory);
        plat::Guid app = plat::create_guid();
        if (a->init(app) || b->init(app)) return;
        if (a->setserviceprovider(a->getserviceproviders().at(0)) ||
            b->setserviceprovider(b->getserviceproviders().at(0)))
            return;
        net_player pa{0, "A", "", true}, pb{0, "B", "", true};
        if (a->host(8, "bench") || a->addplayer(pa)) return;
        std::vector<net_session> found;
        if (b->searchforsessions(found) || found.empty() || b->join(found[0]) || b->addplayer(pb)) return;
        // Takes two setup messages from each manager, waiting for each to arrive. If one never
        // comes, take returns null, which delete ignores, after using up its whole spin count.
        for (net_manager* m : {a.get(), b.get()})
            for (int i = 0; i < 2; ++i) delete take(*m);
        ok = true;
    }

    // The caller owns the message returned and deletes it; null means the spin count ran out.
    static net_message* take(net_manager& m) {
        for (long spins = 0; spins < 200000000L; ++spins)
            if (net_message* msg = m.takemessage()) return msg;
        return nullptr;
    }
};

void BM_ManagerRoundTrip(benchmark::State& state) {
    pair_of_managers p;
    if (!p.ok) return state.SkipWithError("no session");
    bench_message msg;
    msg.m_bytes.assign(size_t(state.range(0)), 0x5A);
    for (auto _ : state) {
        // msg is a local sent again on every turn, so only the received messages are deleted.
        p.a->send(&msg, -1, -1, true);
        net_message* got = pair_of_managers::take(*p.b);
        if (!got) return state.SkipWithError("lost");
        delete got;
        p.b->send(&msg, -1, -1, true);
        got = pair_of_managers::take(*p.a);
        if (!got) return state.SkipWithError("lost");
        delete got;
    }
    state.SetLabel("network manager over sockets, round trip");
}
// Wall time, because the managers' receive threads do part of the work outside the timing thread.
BENCHMARK(BM_ManagerRoundTrip)->Arg(16)->Arg(4096)->UseRealTime();

void BM_ManagerThroughput(benchmark::State& state) {
    pair_of_managers p;
    if (!p.ok) return state.SkipWithError("no session");
    const int batch = 1000;
    bench_message msg;
    msg.m_bytes.assign(size_t(state.range(0)), 0x5A);
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) p.a->send(&msg, -1, -1, true);
        for (int i = 0; i < batch; ++i) {
            net_message* got = pair_of_managers::take(*p.b);
            if (!got) return state.SkipWithError("lost");
            delete got;
        }
    }
    // Items are messages, 1000 per iteration, so the rate reads as messages per second.
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetBytesProcessed(state.iterations() * batch * state.range(0));
    state.SetLabel("network manager over sockets");
}
BENCHMARK(BM_ManagerThroughput)->Arg(64)->Arg(4096)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
