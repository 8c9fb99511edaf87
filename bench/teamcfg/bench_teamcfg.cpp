// The team configuration's traffic: one message with rules read back (the largest of the
// configuration), and a computer joining a full configuration over the in-process hub (two
// teams, four grids, four players): the host passes everything on, the joiner applies it. Counters:
// bytes on the wire (ids and payloads) and the wall time from the join's report at the host
// until the joiner holds the whole list.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "engine/fio/fio_resnode.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_message_maker.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "frontend/net_message_teamcfg_addgrid.h"
#include "frontend/state_teamconfig.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "platform/net/hub.h"
#include "platform/net/hub_transport.h"
#include "tools/lib/archive_writer.h"

namespace {

// Measures one addgrid message going through serialize and the message factory, and a new computer
// catching up with a host's team list. For the second, makecomputer joins a network manager, a
// team list and a teamconfig state to one in-process hub. The host is filled once; each iteration
// adds a joiner, steps both states in turn until its players are there, then drops it and lets the
// host notice. The size of the configuration is worked out from the host's list at the end, not
// counted on the hub.
void quiet(const char*) {}

// The game folder: a skin in a temporary folder that is the working directory.
void enterfolder() {
    // The library may call a benchmark function several times while it settles the iteration
    // count; the flag keeps it to one folder.
    static bool done = false;
    if (done) return;
    done = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-bench-teamcfg-XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
    fio_resnode root;
    root.addnode("General Info")->addkey("Skin Name", 1, "Bench");
    uti_byteblob b;
    // The archive takes bytes, so the tree is saved to memory first and then packed as the one
    // member of paper.skn, the file the teams name below.
    root.save(b, false);
    mtools::ArchiveWriter a;
    a.add("skinedit.tmp", mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()));
    a.save("paper.skn");
}

void BM_addgrid_read_back(benchmark::State& state) {
    uti_setloghook(quiet);
    net_message_teamcfg_addgrid m;
    m.grid = plat::create_guid();
    m.team = plat::create_guid();
    long long bytes = 0;
    for (auto _ : state) {
        unsigned char* data = nullptr;
        int length = 0;
        m.serialize(data, length);
        std::vector<unsigned char> frame(4 + static_cast<size_t>(length));
        // The frame opens with a four-byte id, low byte first: 0x02 + 0x10 x 256 = 4098. The
        // vector starts zeroed, so bytes 2 and 3 need no writing.
        frame[0] = 0x02; // 4098
        frame[1] = 0x10;
        std::copy(data, data + length, frame.begin() + 4);
        // The buffer from serialize belongs to the caller and is released with free; the frame
        // already has its copy.
        std::free(data);
        std::unique_ptr<net_message> back(
            net_message_maker::constructmessage(frame.data(), static_cast<int>(frame.size())));
        if (!back) return state.SkipWithError("not read back");
        bytes += static_cast<long long>(frame.size());
    }
    state.SetBytesProcessed(bytes);
    // Every frame has the same content size, so the average is the length of one frame, id
    // included.
    state.counters["frame_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    uti_setloghook(nullptr);
}
BENCHMARK(BM_addgrid_read_back);

struct computer {
    std::unique_ptr<net_manager> net;
    game_teamlist teams;
    std::unique_ptr<state_teamconfig> state;
    int id = 0;
    // The state was given both the team list and the manager, so it goes first, then the teams,
    // and the network is closed last.
    ~computer() {
        state.reset();
        teams.clear();
        net->uninit();
    }
};

// Returns null when a joiner finds no session or cannot join it. The factory captures hub by value
// and so shares its ownership. The state is made last, once the manager is in a session and has
// its player.
std::unique_ptr<computer> makecomputer(const std::shared_ptr<plat::net::Hub>& hub, const plat::Guid& application,
                                       bool hosts) {
    auto c = std::make_unique<computer>();
    c->net = std::make_unique<net_manager>([hub] { return std::make_unique<plat::net::HubTransport>(hub); });
    c->net->init(application);
    c->net->setserviceprovider(c->net->getserviceproviders().at(0));
    if (hosts) {
        c->net->host(8, "bench");
    } else {
        std::vector<net_session> found;
        c->net->searchforsessions(found);
        if (found.empty() || c->net->join(found[0]) != 0) return nullptr;
    }
    net_player me{0, hosts ? "Host" : "Joiner", "", true};
    c->net->addplayer(me);
    // Read only after addplayer; before that the id is the 0 it was initialised with.
    c->id = me.m_id;
    c->state = std::make_unique<state_teamconfig>(c->teams, nullptr, c->net.get());
    return c;
}

void BM_join_full_configuration(benchmark::State& state) {
    uti_setloghook(quiet);
    enterfolder();
    auto hub = std::make_shared<plat::net::Hub>();
    const plat::Guid application = plat::create_guid();
    auto host = makecomputer(hub, application, true);
    game_rules rules;
    // Makes 2 teams x 2 grids x 1 player = 4 players, the number the timed loop waits for; change
    // the two together.
    for (const char* name : {"Red", "Blue"}) {
        game_team* team = host->state->addteam(name, "paper.skn", {}, false);
        for (int g = 0; g < 2; ++g) {
            game_grid* grid = host->state->addgrid(team, &rules, {}, false);
            host->state->addplayer(grid, "Player", "none.plr", {}, false);
        }
    }
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto joiner = makecomputer(hub, application, false);
        if (!joiner) return state.SkipWithError("cannot join");
        // The host's report of the join: it passes the configuration on while taking it.
        state.ResumeTiming();
        // A configuration that does not arrive skips the benchmark after ten seconds instead of
        // spinning forever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (joiner->teams.countplayers() < 4) {
            // One thread drives both sides: the host passes the configuration on in its own step,
            // so stepping the joiner alone would wait in vain.
            host->state->step(16);
            joiner->state->step(16);
            if (std::chrono::steady_clock::now() > deadline)
                return state.SkipWithError("the configuration did not come");
            std::this_thread::yield();
        }
        state.PauseTiming();
        joiner.reset();
        // The host takes the leave in.
        for (int i = 0; i < 50 && host->net->getplayers().size() > 1; ++i) {
            host->state->step(16);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.ResumeTiming();
    }
    // What the host sent: 2 addteam, 4 addgrid, 4 addplayer frames.
    for (int t = 0; t < host->teams.countteams(); ++t) {
        game_team* team = host->teams.getteam(t);
        // The id, a 16-byte guid and two strings with four bytes each beside them: "Red" with
        // "paper.skn" comes to 4 + 16 + 4 + 3 + 4 + 9 = 40.
        bytes += 4 + 16 + 4 + team->name.getlength() + 4 + team->getskinfile().getlength();
        for (const auto& grid : team->getgrids()) {
            uti_byteblob r;
            grid->rules.save(r);
            // The id, two guids and the saved rules. A player's frame below has the same 36 bytes,
            // then 4 and the name, so "Player" gives 46.
            bytes += 4 + 32 + r.getsize();
            for (const auto& p : grid->players)
                bytes += 4 + 32 + 4 + static_cast<const game_player*>(p.get())->name.getlength();
        }
    }
    state.counters["config_bytes"] = bytes;
    // The host goes while the log is still silenced, so its shutdown prints nothing.
    host.reset();
    uti_setloghook(nullptr);
}
BENCHMARK(BM_join_full_configuration)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
