#pragma once
// Computers of one session over the in-process hub, each with its own team list and team
// configuration, a screen that records what it is told and hooks that record the start of the
// game; skins and player files in a temporary game folder that is the working directory.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "engine/fio/fio_resnode.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_message_chat.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/game_playerfile.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg/message_bytes.h"
#include "frontend/teamcfg_owner.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "platform/net/hub.h"
#include "platform/net/hub_transport.h"
#include "tools/lib/archive_writer.h"

namespace teamcfg_test {

// What the screen was told.
class recscreen : public teamcfg_screen {
public:
    std::vector<std::string> lines; // chat-box lines without a sender
    std::vector<std::string> chats; // chat texts received
    std::vector<int> countdowns;    // every time the countdown window showed
    int refreshes = 0, shown = 0, hidden = 0, oks = 0;
    bool countdownshown = false;

    void refreshlists() override { ++refreshes; }
    void addtext(const uti_string& line) override { lines.push_back(line.c_str()); }
    void receivechat(const net_message_chat& m) override { chats.push_back(m.gettext().c_str()); }
    void showcountdown(bool on) override {
        ++(on ? shown : hidden);
        countdownshown = on;
    }
    void updatecountdown(int ms) override { countdowns.push_back(ms); }
    void showok() override { ++oks; }
    int countlines(const std::string& text) const {
        int n = 0;
        for (const std::string& l : lines) n += l == text;
        return n;
    }
};

class rechooks : public teamcfg_hooks {
public:
    recscreen screen;
    std::vector<std::string> boxes;
    int games = 0;
    teamcfg_screen* makescreen(state_teamconfig&) override { return &screen; }
    void messagebox(const uti_string& text) override { boxes.push_back(text.c_str()); }
    void gotogame() override { ++games; }
};

// A computer's place on the in-process hub: its network manager, hosting when the hub has no
// session yet and joining the first one otherwise, with its network player named after the
// computer (networked false: no provider, no session).
struct hubcomputer {
    std::string name;
    plat::net::HubTransport* transport = nullptr; // while it lives
    std::unique_ptr<net_manager> net;
    int id = 0;
    bool dead = false;

    void connect(const std::shared_ptr<plat::net::Hub>& hub, const plat::Guid& application, bool networked = true) {
        net = std::make_unique<net_manager>([this, hub] {
            auto t = std::make_unique<plat::net::HubTransport>(hub);
            transport = t.get();
            return t;
        });
        EXPECT_EQ(net->init(application), 0);
        if (!networked) return;
        EXPECT_EQ(net->setserviceprovider(net->getserviceproviders().at(0)), 0);
        if (hub->session_count() == 0) {
            EXPECT_EQ(net->host(8, "game"), 0);
        } else {
            std::vector<net_session> found;
            net->searchforsessions(found);
            EXPECT_FALSE(found.empty());
            if (!found.empty()) {
                EXPECT_EQ(net->join(found[0]), 0);
            }
        }
        net_player local{0, name.c_str(), "???.???.???.???", true};
        EXPECT_EQ(net->addplayer(local), 0);
        id = local.m_id;
    }
    // The computer dies: the others see it leave.
    void kill() {
        transport->crash();
        dead = true;
    }
};

// Frames until the condition holds, with time for the receive threads between them; false once
// the limit has passed.
inline bool rununtil(const std::function<void()>& frame, const std::function<bool()>& done, int limitms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Whether every live computer knows every other live one.
template <class Computer>
bool allknown(const std::vector<std::unique_ptr<Computer>>& computers) {
    for (auto& c : computers)
        for (auto& o : computers)
            if (!c->dead && !o->dead && c != o && c->net->getplayerindex(o->id) < 0) return false;
    return true;
}

// One computer: its place on the hub, its team list and its team configuration.
struct computer : hubcomputer {
    game_teamlist teams;
    rechooks hooks;
    std::unique_ptr<state_teamconfig> state;

    ~computer() {
        if (state) state->uninit();
        state.reset();
        teams.clear();
        if (net) net->uninit();
    }
    recscreen& screen() { return hooks.screen; }
};

// A skin archive holding only the resource tree the team configuration reads.
inline void writeskin(const std::string& path, const std::string& name) {
    fio_resnode root;
    root.addnode("General Info")->addkey("Skin Name", 1, name.c_str());
    uti_byteblob b;
    root.save(b, false);
    mtools::ArchiveWriter a;
    a.add("skinedit.tmp", mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()));
    ASSERT_TRUE(a.save(path));
}

class TeamConfigTest : public ::testing::Test {
protected:
    std::shared_ptr<plat::net::Hub> hub = std::make_shared<plat::net::Hub>();
    plat::Guid application = plat::create_guid();
    std::vector<std::unique_ptr<computer>> computers;
    std::string folder, oldcwd;
    int frametime = 16;

    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldcwd = cwd;
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-teamcfg-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        folder = buf.data();
        ASSERT_EQ(chdir(folder.c_str()), 0);
        writeskin("default.skn", "Default");
        writeskin("paper.skn", "Paper");
    }
    void TearDown() override {
        computers.clear();
        if (chdir(oldcwd.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldcwd;
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // A player file in the game folder, with the keyboard controls.
    std::string playerfile(const std::string& file, const std::string& player, const std::string& portrait = "") {
        game_playerfile f;
        f.profile.name = player.c_str();
        f.portraitfile = portrait.c_str();
        f.profile.skinfile = "paper.skn";
        f.profile.adddefaultcontrolset();
        EXPECT_EQ(f.save(file.c_str()), 0);
        return file;
    }

    // A computer of the session: the first hosts, the others join; each has its network player
    // (named after the computer) and its team configuration running.
    computer& join(const std::string& name) {
        auto c = std::make_unique<computer>();
        c->name = name;
        c->connect(hub, application);
        c->state = std::make_unique<state_teamconfig>(c->teams, &c->hooks, c->net.get());
        c->state->init();
        computers.push_back(std::move(c));
        return *computers.back();
    }
    void kill(computer& c) { c.kill(); }

    // One frame on every live computer.
    void frame() {
        for (auto& c : computers)
            if (!c->dead) c->state->step(frametime);
    }
    bool rununtil(const std::function<bool()>& done, int limitms = 10000) {
        return teamcfg_test::rununtil([this] { frame(); }, done, limitms);
    }
    // Frames until every chat text sent so far by from has reached every other live computer:
    // whatever it sent before has then been applied (a sender's messages arrive in order).
    bool settle(computer& from) {
        static int serial = 0;
        const std::string marker = "sync " + std::to_string(++serial);
        EXPECT_EQ(from.net->sendchatmessage(marker.c_str(), -1, -1), 0);
        return rununtil([&] {
            for (auto& c : computers) {
                if (c.get() == &from || c->dead) continue;
                const auto& chats = c->screen().chats;
                if (std::find(chats.begin(), chats.end(), marker) == chats.end()) return false;
            }
            return true;
        });
    }
    // Frames until every computer knows every other one (and the host has passed the
    // configuration on), then until everything sent has been applied.
    bool settlejoins() {
        return rununtil([&] { return allknown(computers); }) && settleall();
    }
    bool settleall() {
        for (auto& c : computers)
            if (!c->dead && !settle(*c)) return false;
        return true;
    }

    // A team of the computer's with one grid of its rules and one player of the player file.
    game_team* newteam(computer& c, const std::string& team, const std::string& file, const std::string& player) {
        game_team* t = c.state->addteam(team.c_str(), "paper.skn", {}, false);
        if (!t) return nullptr;
        game_rules rules;
        game_grid* g = c.state->addgrid(t, &rules, {}, false);
        if (!g || !c.state->addplayer(g, player.c_str(), playerfile(file, player).c_str(), {}, false)) return nullptr;
        return t;
    }
};

// The configuration as one computer has it, in list order: every team, grid and player with its
// GUID, names, rules as stored and ready flags.
struct picture {
    std::vector<std::string> rows;
    bool operator==(const picture&) const = default;
};

inline picture pictureof(const game_teamlist& teams, bool withready = true) {
    picture p;
    for (int t = 0; t < teams.countteams(); ++t) {
        const game_team* team = teams.getteam(t);
        p.rows.push_back("team " + team->guid.to_string() + " " + team->name.c_str() +
                         (withready ? " ready " + std::to_string(team->ready) : ""));
        for (const auto& g : team->getgrids()) {
            const bytes rules = stored(g->rules);
            p.rows.push_back("  grid " + g->guid.to_string() + " rules " + std::to_string(rules.size()) + " " +
                             std::to_string(std::hash<std::string>()(std::string(rules.begin(), rules.end()))) +
                             (withready ? " ready " + std::to_string(g->ready) : ""));
            for (const auto& gp : g->players) {
                const auto* pl = static_cast<const game_player*>(gp.get());
                p.rows.push_back("    player " + pl->guid.to_string() + " " + pl->name.c_str() +
                                 (withready ? " ready " + std::to_string(pl->ready) : ""));
            }
        }
    }
    return p;
}

inline std::string describe(const picture& p) {
    std::string s;
    for (const std::string& r : p.rows) s += r + "\n";
    return s;
}

// Every object is local on the computer whose id its GUID holds, a copy everywhere else.
inline bool ownedright(const game_teamlist& teams, int me) {
    for (int t = 0; t < teams.countteams(); ++t) {
        const game_team* team = teams.getteam(t);
        if ((teamcfg_ownerof(team->guid) == me) == (team->remote != 0)) return false;
        for (const auto& g : team->getgrids()) {
            if ((teamcfg_ownerof(g->guid) == me) == (g->remote != 0)) return false;
            for (const auto& gp : g->players) {
                const auto* pl = static_cast<const game_player*>(gp.get());
                if ((teamcfg_ownerof(pl->guid) == me) == (pl->remote != 0)) return false;
            }
        }
    }
    return true;
}

} // namespace teamcfg_test
