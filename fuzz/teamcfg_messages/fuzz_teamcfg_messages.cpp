// Received bytes through the team-configuration and statistics makers, and whatever they make
// applied to a small configuration of three computers: this one (id 2, with a team and a grid
// of its own), the host (id 1) and another (id 7), with teams, grids and players of theirs. The
// first byte says who sent it (low two bits: the host, the other, this computer, a stranger)
// and what the rest is (the next four bits: 0..9 a payload behind ids 4097..4105 and 4296,
// anything else a whole frame as it came). The objects have fixed GUIDs (Data1 the owner's
// id, Data2 1..9), so that inputs can name them. A message that is dropped changes nothing;
// whatever is applied leaves a list whose teams, grids and players hold together, and whose
// rules hold only what rules may hold.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "engine/fio/fio_resnode.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_message_maker.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "frontend/closure_statsexchange.h"
#include "frontend/net_message_closure_stats.h"
#include "frontend/net_message_teamcfg_addgrid.h"
#include "frontend/net_message_teamcfg_addplayer.h"
#include "frontend/net_message_teamcfg_addteam.h"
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

constexpr int hostid = 1, meid = 2, otherid = 7, strangerid = 99;

void quiet(const char*) {}

plat::Guid fixed(int owner, int n) {
    plat::Guid g;
    g.Data1 = static_cast<uint32_t>(owner);
    g.Data2 = static_cast<uint16_t>(n);
    return g;
}

void writeskin(const char* path) {
    fio_resnode root;
    root.addnode("General Info")->addkey("Skin Name", 1, "Fuzz");
    uti_byteblob b;
    root.save(b, false);
    mtools::ArchiveWriter a;
    a.add("skinedit.tmp", mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()));
    if (!a.save(path)) std::abort();
}

// The session: the host's network manager and this computer's, joined to it, which also knows
// the other computer.
struct session {
    std::shared_ptr<plat::net::Hub> hub = std::make_shared<plat::net::Hub>();
    std::unique_ptr<net_manager> host, me;
    std::string dir;

    session() {
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-fuzz-teamcfg-XXXXXX";
        if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
        writeskin("default.skn");
        writeskin("paper.skn");
        const plat::Guid application = plat::create_guid();
        auto make = [this] { return std::make_unique<plat::net::HubTransport>(hub); };
        host = std::make_unique<net_manager>(make);
        me = std::make_unique<net_manager>(make);
        for (net_manager* n : {host.get(), me.get()}) {
            n->init(application);
            n->setserviceprovider(n->getserviceproviders().at(0));
        }
        host->host(8, "fuzz");
        net_player h{0, "Host", "", true};
        host->addplayer(h);
        std::vector<net_session> found;
        me->searchforsessions(found);
        if (found.empty() || me->join(found[0]) != 0) std::abort();
        net_player m{0, "Me", "", true};
        me->addplayer(m);
        net_player hostcopy{h.m_id, "Host", "", false};
        net_player other{otherid, "Other", "", false};
        me->addplayer(hostcopy);
        me->addplayer(other);
        if (h.m_id != hostid || m.m_id != meid) std::abort();
        flush();
    }
    // What this computer sent, and the session's reports, are of no use here.
    void flush() {
        for (net_manager* n : {host.get(), me.get()})
            while (net_message* m = n->takemessage()) delete m;
    }
};

session* g_session = nullptr;

// The managers' threads wait on the platform's shared events, which go at exit after anything
// registered once they were first used: the session goes first, its threads stopped, and its
// folder with it.
void endsession() {
    if (!g_session) return;
    const std::string dir = g_session->dir;
    delete g_session;
    g_session = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

session& thesession() {
    static bool registered = false;
    if (!g_session) g_session = new session;
    // After the session's first use of the platform's events, so that it goes before them.
    if (!registered) registered = std::atexit(endsession) == 0;
    return *g_session;
}

bool apply(state_teamconfig& state, net_message& m, int from) {
    m.setfrom(from);
    return state.receive(m) >= 0;
}

// Teams, grids and players of all three computers. False when the session no longer takes them
// (an earlier input told it a computer left).
bool configure(state_teamconfig& state) {
    bool ok = true;
    auto team = [&](int owner, int n, const char* name) {
        net_message_teamcfg_addteam t;
        t.team = fixed(owner, n);
        t.name = name;
        t.skinfile = "paper.skn";
        ok &= apply(state, t, owner);
    };
    auto grid = [&](int owner, int n, const plat::Guid& on) {
        net_message_teamcfg_addgrid g;
        g.grid = fixed(owner, n);
        g.team = on;
        ok &= apply(state, g, owner);
    };
    auto player = [&](int owner, int n, const plat::Guid& on, const char* name) {
        net_message_teamcfg_addplayer p;
        p.player = fixed(owner, n);
        p.grid = on;
        p.name = name;
        ok &= apply(state, p, owner);
    };
    team(hostid, 1, "Host's");
    grid(hostid, 2, fixed(hostid, 1));
    player(hostid, 3, fixed(hostid, 2), "Hank");
    team(otherid, 4, "Other's");
    grid(otherid, 5, fixed(otherid, 4));
    player(otherid, 6, fixed(otherid, 5), "Olga");
    grid(otherid, 7, fixed(hostid, 1)); // the other's grid on the host's team
    player(hostid, 8, fixed(otherid, 7), "Hal");
    game_team* mine = state.addteam("Mine", "paper.skn", fixed(meid, 9), false);
    game_rules rules;
    return ok && mine && state.addgrid(mine, &rules, fixed(meid, 10), false);
}

// The list as rows, and whether its teams, grids and players hold together.
std::vector<std::string> picture(const game_teamlist& teams) {
    std::vector<std::string> rows;
    for (int t = 0; t < teams.countteams(); ++t) {
        const game_team* team = teams.getteam(t);
        rows.push_back("T" + team->guid.to_string() + team->name.c_str() + std::to_string(team->ready));
        for (const auto& g : team->getgrids()) {
            uti_byteblob b;
            g->rules.save(b);
            rows.push_back("G" + g->guid.to_string() + std::to_string(g->ready) +
                           std::string(reinterpret_cast<const char*>(b.getdataptr()), size_t(b.getsize())));
            for (const auto& gp : g->players) {
                const auto* p = static_cast<const game_player*>(gp.get());
                uti_byteblob r;
                p->result.save(r);
                rows.push_back("P" + p->guid.to_string() + p->name.c_str() + std::to_string(p->ready) +
                               std::string(reinterpret_cast<const char*>(r.getdataptr()), size_t(r.getsize())));
            }
        }
    }
    return rows;
}

bool holdstogether(const game_teamlist& teams) {
    std::set<plat::Guid> seen;
    std::map<int32_t, int> perowner;
    auto fresh = [&](const plat::Guid& g) { return !g.is_zero() && seen.insert(g).second; };
    for (int t = 0; t < teams.countteams(); ++t) {
        const game_team* team = teams.getteam(t);
        if (!fresh(team->guid)) return false;
        for (const auto& g : team->getgrids()) {
            if (!fresh(g->guid) || g->getteam() != team) return false;
            // Rules from anywhere hold only what rules may hold.
            if (g->rules.findoutside().getlength() > 0) return false;
            if (g->players.size() > size_t(state_teamconfig::maxplayerspergrid)) return false;
            for (const auto& gp : g->players) {
                const auto* p = static_cast<const game_player*>(gp.get());
                if (!fresh(p->guid) || p->grid != g.get()) return false;
                if (++perowner[static_cast<int32_t>(p->guid.Data1)] > state_teamconfig::maxperowner) return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (uti_setloghook(quiet), true);
    (void)once;
    if (size == 0 || size > (1u << 18)) return 0;
    static const int senders[4] = {hostid, otherid, meid, strangerid};
    static const int ids[10] = {4097, 4098, 4099, 4100, 4101, 4102, 4103, 4104, 4105, 4296};
    const int from = senders[data[0] & 3];
    const int kind = (data[0] >> 2) & 15;
    std::vector<uint8_t> frame;
    if (kind < 10) {
        const uint32_t id = static_cast<uint32_t>(ids[kind]);
        frame = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    }
    frame.insert(frame.end(), data + 1, data + size);
    // An exact-size copy, so that any read past the end is caught.
    std::unique_ptr<net_message> m(
        net_message_maker::constructmessage(frame.empty() ? nullptr : frame.data(), static_cast<int>(frame.size())));
    if (!m) return 0;
    m->setfrom(from);

    game_teamlist teams;
    for (int attempt = 0;; ++attempt) {
        bool configured;
        {
            state_teamconfig state(teams, nullptr, thesession().me.get());
            configured = configure(state);
        }
        teams.clear();
        thesession().flush();
        if (configured) break;
        // A fresh session takes the configuration, or the state refuses well-made messages.
        if (attempt > 0) std::abort();
        endsession();
    }
    session& live = thesession();
    {
        state_teamconfig state(teams, nullptr, live.me.get());
        if (!configure(state)) std::abort();
        const auto before = picture(teams);
        int rc;
        if (auto* stats = dynamic_cast<net_message_closure_stats*>(m.get()))
            rc = closure_statsexchange::apply(teams, *stats);
        else
            rc = state.receive(*m);
        if (rc < 0 && picture(teams) != before) std::abort();
        if (!holdstogether(teams)) std::abort();
        for (int i = 0; i < 3; ++i) state.step(16);
    }
    teams.clear();
    live.flush();
    return 0;
}
