#pragma once
// What stands in for each computer's team list in a network game: its grids and players, its
// own and copies of the others', each with the machine it belongs to, the session that sends and
// the receiver that applies. And a game of several such computers over the in-process hub,
// played frame by frame in lockstep, every player at a joystick the computer moves at random,
// which checks after each frame that every copy follows the grid it mirrors. No test framework
// in here: the benchmark plays the same game.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "engine/kjm/kjm_controlset.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_message_maker.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_netlookup.h"
#include "game/game_netreceiver.h"
#include "game/game_netsession.h"
#include "game/game_player.h"
#include "game/game_powerupfactory.h"
#include "game/grid/grid_fixture.h"
#include "game/player/player_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/guid.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "platform/net/hub.h"
#include "platform/net/hub_transport.h"

namespace net_test {

// ---- what a copy must show of its original ----

// A cell as the messages carry it, and the fields both machines work out alike from it.
struct cellpicture {
    int kind, xoffset, yoffset, explodecountdown, shimmerframe, locked, fallspeed, decoy, fixed;
    int powerupcreated, poweruptimer, points, explodeframe;
    plat::Guid owner;
    bool operator==(const cellpicture&) const = default;
};

struct gridpicture {
    int columns = 0, rows = 0;
    std::vector<cellpicture> cells;
    int state = 0;
    bool operator==(const gridpicture&) const = default;
};

inline gridpicture picture(const game_grid& g) {
    gridpicture p;
    p.columns = g.getcolumns();
    p.rows = g.getrows();
    p.state = g.state;
    for (int r = 0; r < p.rows; ++r) {
        for (int c = 0; c < p.columns; ++c) {
            const game_ball* b = g.getcell(c, r);
            p.cells.push_back({b->kind, b->xoffset, b->yoffset, b->explodecountdown, b->shimmerframe, b->locked,
                               b->fallspeed, b->decoy, b->fixed, b->powerupcreated, b->poweruptimer, b->points,
                               b->explodeframe, b->owner ? b->owner->guid : plat::Guid{}});
        }
    }
    return p;
}

// Empty when the cells agree, else where they first differ.
inline std::string celldifference(const gridpicture& copy, const gridpicture& original) {
    if (copy.columns != original.columns || copy.rows != original.rows)
        return "size " + std::to_string(copy.columns) + "x" + std::to_string(copy.rows) + ", original's " +
               std::to_string(original.columns) + "x" + std::to_string(original.rows);
    for (size_t i = 0; i < copy.cells.size(); ++i) {
        const cellpicture& a = copy.cells[i];
        const cellpicture& b = original.cells[i];
        if (a == b) continue;
        return "cell (" + std::to_string(i % copy.columns) + ", " + std::to_string(i / copy.columns) + "): kind " +
               std::to_string(a.kind) + " y " + std::to_string(a.yoffset) + " countdown " +
               std::to_string(a.explodecountdown) + ", original's kind " + std::to_string(b.kind) + " y " +
               std::to_string(b.yoffset) + " countdown " + std::to_string(b.explodecountdown);
    }
    return "";
}

// A piece's size and kinds, column by column.
inline std::vector<int> piecepicture(const game_piece& p) {
    std::vector<int> v{p.getcolumns(), p.getrows()};
    for (int c = 0; c < p.getcolumns(); ++c)
        for (int r = 0; r < p.getrows(); ++r) v.push_back(p.getcell(c, r)->kind);
    return v;
}

// ---- the wire ----

// The frame a message goes out in: its id, then its payload. Empty when it does not serialise.
inline std::vector<uint8_t> wireframe(const net_message& m) {
    unsigned char* data = nullptr;
    int length = 0;
    if (m.serialize(data, length) < 0) {
        std::free(data);
        return {};
    }
    const uint32_t id = static_cast<uint32_t>(net_message_maker::getidformessage(&m));
    std::vector<uint8_t> f{uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    f.insert(f.end(), data, data + length);
    std::free(data);
    return f;
}

// What a receiving machine makes of a frame; null when it cannot.
inline std::unique_ptr<net_message> rebuild(const std::vector<uint8_t>& f, int from = 0) {
    std::unique_ptr<net_message> m(net_message_maker::constructmessage(f.data(), static_cast<int>(f.size())));
    if (m) m->setfrom(from);
    return m;
}

// ---- one computer ----

// The grid sizes and rules of a game.
struct layout {
    int width = 6;
    int height = 10;
    int colours = 4;
    int fill = 20;
    int timelimit = 90;
    int startscore = 0;
};

// One computer's team list: every grid and player of the game, each with the network player id
// of the machine it belongs to; those of other machines are copies (remote).
class computer : public game_netsession, public game_netlookup {
public:
    explicit computer(int netid, std::unique_ptr<net_manager> manager = nullptr)
        : game_netsession(manager.get()), id(netid), net(std::move(manager)) {}
    ~computer() override {
        if (net) net->uninit(); // no message arrives for the grids while they go
        for (auto& g : tables) g->deleteplayers();
    }

    const int id;
    std::unique_ptr<net_manager> net;
    std::vector<std::unique_ptr<game_grid>> tables;
    std::vector<std::unique_ptr<grid_test::testview>> views; // one a grid, in the same order
    std::map<const void*, int> owners;                       // grid or player -> machine
    game_netreceiver receiver{*this};
    int type = game_gametype_network;
    std::set<int> peers; // the other computers of the game: their messages are counted

    // What went out: every message through transmit, its frame kept when capturing.
    bool capture = false;
    std::vector<std::vector<uint8_t>> frames;
    int sent = 0;
    long long sentbytes = 0;
    std::map<uint32_t, int> sentbyid;
    // What came in.
    int taken = 0, applied = 0, dropped = 0, others = 0;
    // The rest of the session.
    int waitingchecks = 0, gameendchecks = 0, recalcs = 0;
    struct counted {
        const game_grid* grid;
        int kind;
    };
    std::vector<counted> countedpowerups;

    game_grid& addgrid(int owner, const plat::Guid& guid, const layout& l) {
        auto g = std::make_unique<game_grid>();
        auto v = std::make_unique<grid_test::testview>();
        g->guid = guid;
        g->remote = owner != id;
        g->setsession(this);
        g->setview(v.get());
        g->rules.width = l.width;
        g->rules.height = l.height;
        g->rules.colours = l.colours;
        g->rules.fillpercent = l.fill;
        g->rules.timelimit = l.timelimit;
        g->rules.startscore = l.startscore;
        owners[g.get()] = owner;
        tables.push_back(std::move(g));
        views.push_back(std::move(v));
        return *tables.back();
    }
    // A local player reads its controls; a copy only gets its grid and name.
    game_player& addplayer(game_grid& g, int owner, const plat::Guid& guid, const std::string& name,
                           const kjm_controlset* controls) {
        auto* p = static_cast<game_player*>(g.addplayer(std::make_unique<game_player>()));
        p->guid = guid;
        p->remote = owner != id;
        if (!p->remote && controls)
            p->init(&g, "P00000.PLR", name.c_str(), *controls);
        else
            p->attach(&g);
        p->name = name.c_str();
        owners[p] = owner;
        return *p;
    }
    game_grid& grid(size_t i) { return *tables.at(i); }
    grid_test::testview& viewof(const game_grid& g) {
        for (size_t i = 0; i < tables.size(); ++i)
            if (tables[i].get() == &g) return *views[i];
        return *views.at(0);
    }
    int countedkind(const game_grid& g, int kind) const {
        int n = 0;
        for (const counted& c : countedpowerups) n += c.grid == &g && c.kind == kind;
        return n;
    }

    // The team list's start of the game: this machine's grids wait for the others.
    void startgrids() {
        for (auto& g : tables)
            if (!g->remote) g->setstate(game_gridstate_waiting);
        checkallwaiting();
    }
    void step(int ms) {
        for (auto& g : tables) g->step(ms);
    }
    void handle(const net_message& m) {
        const int rc = receiver.apply(m);
        if (rc == game_netreceiver::applied) ++applied;
        if (rc == game_netreceiver::dropped) ++dropped;
        if (rc == game_netreceiver::notingame) ++others;
        if (peers.count(m.getfrom())) ++taken;
    }
    // Applies what has come in until expected messages of the other computers are in; false when
    // they do not come within the time.
    bool drain(int expected, int timeoutms = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
        for (;;) {
            while (taken < expected) {
                std::unique_ptr<net_message> m(net->takemessage());
                if (!m) break;
                handle(*m);
            }
            if (taken >= expected) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    // Everything in the queue now.
    void drainall() {
        while (net_message* raw = net->takemessage()) {
            std::unique_ptr<net_message> m(raw);
            handle(*m);
        }
    }

    // game_gridsession
    int gametype() override { return type; }
    bool networkactive() override { return true; }
    std::vector<game_grid*> grids() override {
        std::vector<game_grid*> v;
        for (auto& g : tables) v.push_back(g.get());
        return v;
    }
    void checkgameend() override { ++gameendchecks; }
    std::unique_ptr<game_gridpowerup> createpowerup(int kind) override { return game_powerupfactory(kind); }
    void countpowerup(game_grid& g, int kind) override { countedpowerups.push_back({&g, kind}); }
    void recalcranks() override { ++recalcs; }

    // game_netlookup
    game_grid* findgridbyguid(const plat::Guid& guid) override {
        for (auto& g : tables)
            if (g->guid == guid) return g.get();
        return nullptr;
    }
    game_player* findplayerbyguid(const plat::Guid& guid) override {
        for (auto& g : tables)
            for (auto& p : g->players)
                if (auto* pl = static_cast<game_player*>(p.get()); pl->guid == guid) return pl;
        return nullptr;
    }
    // As the team list: a grid whose game ended before the start holds nobody back.
    void checkallwaiting() override {
        ++waitingchecks;
        for (auto& g : tables)
            if (g->state != game_gridstate_waiting && g->state != game_gridstate_finished) return;
        for (auto& g : tables)
            if (g->state == game_gridstate_waiting) g->setstate(game_gridstate_intro);
    }
    int getownerid(const game_grid& g) override { return ownerof(&g); }
    int getownerid(const game_player& p) override { return ownerof(&p); }

protected:
    int transmit(const net_message& m) override {
        std::vector<uint8_t> f = wireframe(m);
        ++sent;
        sentbytes += static_cast<long long>(f.size());
        if (f.size() >= 4) ++sentbyid[f[0] | f[1] << 8 | f[2] << 16 | uint32_t(f[3]) << 24];
        if (capture) frames.push_back(f);
        return net ? game_netsession::transmit(m) : 0;
    }

private:
    int ownerof(const void* object) const {
        auto it = owners.find(object);
        return it == owners.end() ? 0 : it->second;
    }
};

// ---- a game of several computers ----

class netgame {
public:
    // One player more than there are joysticks plays at the keyboard.
    static constexpr int maxpads = kjm_manager::maxjoysticks;

    plat::FakeClock fakeclock{100000};
    plat::ScopedClock scoped{fakeclock};
    std::unique_ptr<kjm_manager> kjm;
    std::shared_ptr<plat::net::Hub> hub = std::make_shared<plat::net::Hub>();
    plat::Guid application = plat::create_guid();
    std::vector<std::unique_ptr<computer>> computers;
    std::vector<plat::net::HubTransport*> transports; // each computer's, while it lives
    std::vector<bool> dead;
    int framems = 16;
    long long frames = 0;
    bool checking = true; // compare every copy with its original after each frame
    std::mt19937 random{12345};

    // The computers' players in order of addition: at which joystick (-1 the keyboard), and whose.
    struct pad {
        game_player* player;
        int slot;
        size_t owner;
    };
    std::vector<pad> pads;

    explicit netgame(int count) {
        plat::input().reset(plat::Backend::headless);
        for (int i = 0; i < maxpads; ++i) input().attach_joystick("Pad " + std::to_string(i), "Test");
        kjm = std::make_unique<kjm_manager>(nullptr, nullptr, nullptr);
        game_getengine().kjm = kjm.get();
        for (int i = 0; i < count; ++i) join(i == 0);
        for (auto& c : computers)
            for (auto& o : computers)
                if (o != c) c->peers.insert(o->id);
    }
    ~netgame() {
        computers.clear();
        game_getengine().kjm = nullptr;
        kjm.reset();
        plat::input().reset(plat::Backend::headless);
    }
    static plat::HeadlessInput& input() { return *plat::input().headless(); }

    // A grid of one computer with its players, and its copies on every other.
    game_grid& addgrid(size_t owner, int players, const layout& l = {}) {
        const plat::Guid guid = plat::create_guid();
        const int ownerid = computers.at(owner)->id;
        for (auto& c : computers) c->addgrid(ownerid, guid, l);
        for (int i = 0; i < players; ++i) {
            const plat::Guid pguid = plat::create_guid();
            const int slot = pads.size() < maxpads ? static_cast<int>(pads.size()) : -1;
            kjm_controlset controls;
            if (slot >= 0)
                player_test::joystickcontrols(controls, slot);
            else
                player_test::keyboardcontrols(controls);
            for (auto& c : computers) {
                game_player& p =
                    c->addplayer(*c->tables.back(), ownerid, pguid, "Player " + std::to_string(pads.size()), &controls);
                if (c.get() == computers[owner].get()) pads.push_back({&p, slot, owner});
            }
        }
        return *computers[owner]->tables.back();
    }
    // Every grid set up for the game (state 7, waiting for the start).
    void start() {
        for (auto& c : computers)
            for (auto& g : c->tables) g->applyenvironment(false);
        snapshot();
    }

    // One frame on every live computer: the start of the grids on the first, then what has come
    // in (everything the others sent before), then the grids' step. Empty, or what went wrong.
    std::string frame() {
        fakeclock.advance(framems);
        drive();
        kjm->refreshkeys();
        kjm->refreshjoysticks();
        if (frames == 0)
            for (size_t i = 0; i < computers.size(); ++i)
                if (!dead[i]) computers[i]->startgrids();
        for (size_t i = 0; i < computers.size(); ++i)
            if (!dead[i] && !computers[i]->drain(expected(i)))
                return at() + "messages for computer " + std::to_string(i) + " did not arrive";
        if (checking)
            if (std::string s = checkfollowing(); !s.empty()) return s;
        for (size_t i = 0; i < computers.size(); ++i)
            if (!dead[i]) computers[i]->step(framems);
        if (checking)
            if (std::string s = checkcells(); !s.empty()) return s;
        snapshot();
        ++frames;
        return "";
    }
    // Frames until every live computer's grids have ended their games (or the limit).
    std::string playtotheend(long long maxframes) {
        while (!over()) {
            if (frames >= maxframes) return "the games did not end";
            if (std::string s = frame(); !s.empty()) return s;
        }
        return "";
    }
    std::string play(long long count) {
        for (long long i = 0; i < count; ++i)
            if (std::string s = frame(); !s.empty()) return s;
        return "";
    }
    std::string rununtil(const std::function<bool()>& done, long long maxframes) {
        for (long long i = 0; i < maxframes && !done(); ++i)
            if (std::string s = frame(); !s.empty()) return s;
        return done() ? "" : "the condition never held";
    }
    bool over() const {
        for (size_t i = 0; i < computers.size(); ++i) {
            if (dead[i]) continue;
            for (auto& g : computers[i]->tables)
                if (!g->remote && g->gameoverclock != game_grid::gameoverendmark) return false;
        }
        return true;
    }
    bool playing() const {
        for (size_t i = 0; i < computers.size(); ++i)
            for (auto& g : computers[i]->tables)
                if (!dead[i] && g->state != game_gridstate_playing) return false;
        return true;
    }
    // The computer leaves as a machine that died: nothing more comes from it.
    void kill(size_t i) {
        transports.at(i)->crash();
        dead.at(i) = true;
    }
    computer& at(size_t i) { return *computers.at(i); }

    // The pads of the live computers, moved at random: mostly down, now and then sideways or a turn.
    bool stillpads = false;
    void drive() {
        for (const pad& p : pads) {
            if (dead[p.owner]) continue;
            int x = 0, y = 0;
            bool turn = false;
            if (!stillpads) {
                const unsigned r = random() % 100;
                x = r < 15 ? -32768 : (r < 30 ? 32767 : 0);
                y = random() % 100 < 55 ? 32767 : 0;
                turn = random() % 100 < 8;
            }
            if (p.slot < 0) {
                input().set_key(plat::key::left, x < 0);
                input().set_key(plat::key::right, x > 0);
                input().set_key(plat::key::down, y > 0);
                input().set_key(plat::key::right_control, turn);
            } else {
                input().set_joystick_axes(p.slot, x, y);
                input().set_joystick_button(p.slot, 0, turn);
            }
        }
    }

private:
    void join(bool hosts) {
        const size_t index = computers.size();
        transports.push_back(nullptr);
        dead.push_back(false);
        auto manager = std::make_unique<net_manager>([this, index, h = hub] {
            auto t = std::make_unique<plat::net::HubTransport>(h);
            transports[index] = t.get();
            return t;
        });
        manager->init(application);
        manager->setserviceprovider(manager->getserviceproviders().at(0));
        if (hosts) {
            manager->host(8, "game");
        } else {
            std::vector<net_session> found;
            manager->searchforsessions(found);
            if (!found.empty()) manager->join(found[0]);
        }
        net_player me{0, ("Computer " + std::to_string(index)).c_str(), "???.???.???.???", true};
        manager->addplayer(me);
        computers.push_back(std::make_unique<computer>(me.m_id, std::move(manager)));
    }
    std::string at() const { return "frame " + std::to_string(frames + 1) + ": "; }
    int expected(size_t i) const {
        int n = 0;
        for (size_t o = 0; o < computers.size(); ++o)
            if (o != i) n += computers[o]->sent;
        return n;
    }
    std::string name(size_t c, const game_grid& g) const {
        for (size_t i = 0; i < computers[c]->tables.size(); ++i)
            if (computers[c]->tables[i].get() == &g) return "grid " + std::to_string(i);
        return "a grid";
    }
    // State, scores and next pieces, once the messages are in: as their originals have them now.
    std::string checkfollowing() {
        for (size_t o = 0; o < computers.size(); ++o) {
            if (dead[o]) continue;
            for (auto& g : computers[o]->tables) {
                if (g->remote) continue;
                for (size_t m = 0; m < computers.size(); ++m) {
                    if (m == o || dead[m]) continue;
                    game_grid* copy = computers[m]->findgridbyguid(g->guid);
                    const std::string where = at() + "computer " + std::to_string(m) + "'s copy of " + name(o, *g);
                    if (!copy) return where + " is missing";
                    if (copy->state != g->state)
                        return where + " is in state " + std::to_string(copy->state) + ", the original in " +
                               std::to_string(g->state);
                    for (auto& gp : g->players) {
                        auto* p = static_cast<game_player*>(gp.get());
                        game_player* pc = computers[m]->findplayerbyguid(p->guid);
                        if (!pc) return where + ": a player is missing";
                        if (pc->result.score != p->result.score)
                            return where + ": " + p->name.c_str() + " has " + std::to_string(pc->result.score) +
                                   " points, the original " + std::to_string(p->result.score);
                        if (piecepicture(pc->nextpiece) != piecepicture(p->nextpiece))
                            return where + ": " + p->name.c_str() + "'s next piece differs";
                    }
                }
            }
        }
        return "";
    }
    // Cells, after the step: a copy shows what its original had one frame before (the frame a
    // message takes) while both play; once both have ended their games, both are empty.
    std::string checkcells() {
        for (size_t o = 0; o < computers.size(); ++o) {
            if (dead[o]) continue;
            for (auto& g : computers[o]->tables) {
                if (g->remote) continue;
                const gridpicture& before = snapshots[g.get()];
                for (size_t m = 0; m < computers.size(); ++m) {
                    if (m == o || dead[m]) continue;
                    game_grid* copy = computers[m]->findgridbyguid(g->guid);
                    std::string d;
                    if (copy->gameoverclock == game_grid::gameoverendmark &&
                        g->gameoverclock == game_grid::gameoverendmark)
                        d = celldifference(picture(*copy), picture(*g));
                    else if (copy->state != game_gridstate_finished && before.state != game_gridstate_finished)
                        d = celldifference(picture(*copy), before);
                    if (!d.empty())
                        return at() + "computer " + std::to_string(m) + "'s copy of " + name(o, *g) + ": " + d;
                }
            }
        }
        return "";
    }
    void snapshot() {
        snapshots.clear();
        for (size_t o = 0; o < computers.size(); ++o)
            for (auto& g : computers[o]->tables)
                if (!g->remote) snapshots[g.get()] = picture(*g);
    }

    std::map<const game_grid*, gridpicture> snapshots;
};

} // namespace net_test
