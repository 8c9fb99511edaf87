// A computer of the two-process game: hosts or joins, learns the other computer's player from
// its hello (a mark of frame -1), builds the scenario's grids and players, then plays frame by
// frame in step with the other: each frame ends its sends with a mark, and the next frame takes
// in exactly what the other sent up to its mark of that frame. Then every copy can be held to
// the grid it mirrors, and the digest of every grid is written after each frame.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/net/net_message_maker.h"
#include "engine/net/net_message_sessionlost.h"
#include "engine/uti/uti_log.h"
#include "game/game_ballkind.h"
#include "game/game_powerup.h"
#include "game/net/net_fixture.h"
#include "game/netloop/netloop_wire.h"
#include "game/netloop/netpeer.h"
#include "platform/core/rtrandom.h"

namespace netloop {

namespace {

// Gives the id 4710 its maker while the program's statics are set up, so that an arriving mark can
// be built as a markmessage; the casts in handshake, fetch and pull rely on that type.
net_message_makerfor<markmessage> g_markmaker(markid);

using steady = std::chrono::steady_clock;
// Game time of one frame, given to both the fake clock and the step. It isn't wall time: no frame
// sleeps for it, so a run goes as fast as the two machines' marks arrive.
constexpr int framems = 16;
constexpr auto patience = std::chrono::seconds(60); // for anything the other machine must send

// The log lines a damaged or forged message leaves, counted for the summary.
const char* const watchedlines[] = {"construct message ID 4196", "construct message ID 4321",
                                    "the grid is not the sender's", "the grid is one of this machine's",
                                    "no player has the GUID"};
// Guards g_logcounts, which loghook adds to and summary reads.
std::mutex g_logmutex;
int g_logcounts[std::size(watchedlines)] = {};
void loghook(const char* text) {
    std::lock_guard<std::mutex> lock(g_logmutex);
    for (size_t i = 0; i < std::size(watchedlines); ++i)
        if (std::strstr(text, watchedlines[i])) ++g_logcounts[i];
}

// FNV-1a over the eight bytes of v, lowest first, so the result doesn't depend on the machine's
// byte order. A negative int is widened with its sign: -1 goes in as eight bytes of 0xFF.
uint64_t mix(uint64_t h, int64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ uint8_t(v >> (8 * i))) * 1099511628211ull;
    return h;
}

// The size goes in before the cells, so that boards of different shape with the same run of cells
// differ. The order of the fields matters as much as their values: both machines have to hash the
// same list in the same order for their digests to be comparable.
uint64_t cellshash(const game_grid& g) {
    const net_test::gridpicture p = net_test::picture(g);
    uint64_t h = mix(mix(14695981039346656037ull, p.columns), p.rows);
    for (const net_test::cellpicture& c : p.cells) {
        for (int v : {c.kind, c.xoffset, c.yoffset, c.explodecountdown, c.shimmerframe, c.locked, c.fallspeed, c.decoy,
                      c.fixed, c.powerupcreated, c.poweruptimer, c.points, c.explodeframe})
            h = mix(h, v);
        uint8_t b[16];
        c.owner.to_bytes(b);
        for (uint8_t x : b) h = mix(h, x);
    }
    return h;
}

// The state, and each player's score and next piece.
uint64_t followhash(const game_grid& g) {
    uint64_t h = mix(14695981039346656037ull, g.state);
    for (const auto& gp : g.players) {
        // The cast is unchecked, so a grid may only hold players that are game_player objects.
        const auto* p = static_cast<const game_player*>(gp.get());
        h = mix(h, p->result.score);
        for (int v : net_test::piecepicture(p->nextpiece)) h = mix(h, v);
    }
    return h;
}

// One run of one computer, from setup to summary. scoped_ is built from clock_, so clock_ has to
// stay declared before it; that order also makes the clock outlive everything declared after it.
class peergame {
public:
    // The pads' seed: a play whose shortest game lasts more than a minute.
    explicit peergame(const options& o) : o_(o), random_(4u + uint32_t(o.role)) {}
    // The grids and players go first, while the engine's kjm pointer is still valid; the pointer
    // is then cleared before the manager it points to is freed. After an early return from run
    // some of these are still null, which reset and the check on the file allow for.
    ~peergame() {
        me_.reset();
        game_getengine().kjm = nullptr;
        kjm_.reset();
        if (digests_) std::fclose(digests_);
    }
    int run();

private:
    int connect(std::unique_ptr<net_manager>& manager, int& myid);
    int handshake(net_manager& manager, int myid);
    void build();
    int play();
    bool frame(int f, bool& ended);
    void drive();
    void fetch();
    bool pull(int f, bool& marked);
    bool waitintruder();
    bool localover() const;
    void stopplayers(int f);
    void maybebuy(int f);
    void writedigests(int f, bool marked, const std::vector<uint64_t>& follows);
    void summary(long long wallms);

    options o_;
    plat::FakeClock clock_{100000};
    plat::ScopedClock scoped_{clock_};
    std::unique_ptr<kjm_manager> kjm_;
    std::unique_ptr<net_test::computer> me_;
    int peer_ = 0;
    // Messages taken from the network but not yet applied. A fetch can bring more than the current
    // frame: with a, mark 5, b in here, pull(5) applies a and stops at the mark, and b stays at
    // the front for pull(6).
    std::deque<std::unique_ptr<net_message>> inbox_;
    bool peergone_ = false, intruderdone_ = false;
    // gonefrom_ stays -1 as long as the other computer hasn't left; otherwise it is the frame in
    // which pull came upon the news.
    int peerover_ = 0, gonefrom_ = -1, frames_ = 0;
    // A player of this machine's own and the joystick slot that moves it. The pointer doesn't own
    // the player, so a pad is usable only as long as me_ keeps its grids.
    struct pad {
        game_player* player;
        int slot;
    };
    std::vector<pad> pads_;
    std::mt19937 random_;
    FILE* digests_ = nullptr;
    // Used by the bomb scenario only: the frame in which this machine's players were stopped (-1
    // before), and for how many frames running the remote grid has been seen playing.
    int stoppedat_ = -1, targetplaying_ = 0;
    bool bought_ = false;
};

// Ends with 0 after a full game, with fail's code when the setup breaks down, and with 3 when the
// other machine or the intruder is waited for in vain or a mark is out of step.
int peergame::run() {
    uti_setloghook(&loghook);
    plat::input().reset(plat::Backend::headless);
    for (int i = 0; i < kjm_manager::maxjoysticks; ++i)
        plat::input().headless()->attach_joystick("Pad " + std::to_string(i), "Test");
    kjm_ = std::make_unique<kjm_manager>(nullptr, nullptr, nullptr);
    game_getengine().kjm = kjm_.get();
    // Seeded before any grid is built, and differently on each side: 7 for the host, 8 for the
    // joiner. The pads draw from random_ instead, so their moves don't depend on how often the
    // game draws here.
    plat::rt_srand(7u + uint32_t(o_.role));

    std::unique_ptr<net_manager> manager;
    int myid = 0;
    if (int rc = connect(manager, myid); rc) return rc;
    say("me " + std::to_string(myid));
    if (int rc = handshake(*manager, myid); rc) return rc;
    say("peer " + std::to_string(peer_));
    me_ = std::make_unique<net_test::computer>(myid, std::move(manager));
    me_->peers.insert(peer_);
    if (o_.digests) {
        const std::string path = o_.dir + (o_.role == role_host ? "/host.digest" : "/join.digest");
        digests_ = std::fopen(path.c_str(), "w");
        if (!digests_) return fail("cannot write " + path);
    }
    build();
    return play();
}

int peergame::connect(std::unique_ptr<net_manager>& manager, int& myid) {
    // A host takes a free port and makes sure that a search finds it there: between the look and
    // the bind another program may have taken the port.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const uint16_t port = o_.role == role_host ? freeport() : o_.port;
        const plat::net::SocketConfig cfg = socketconfig(port);
        // cfg is captured by value, because the manager keeps the factory beyond this pass of the
        // loop.
        manager = std::make_unique<net_manager>([cfg] { return std::make_unique<plat::net::SocketTransport>(cfg); });
        // The order of the tests counts: front() needs a list that has been found not to be empty.
        if (manager->init(o_.application) || manager->getserviceproviders().empty() ||
            manager->setserviceprovider(manager->getserviceproviders().front()))
            return fail("no socket transport");
        net_player me{0, o_.role == role_host ? "Host" : "Joiner", "???.???.???.???", true};
        if (o_.role == role_host) {
            if (manager->host(8, "netloop") || manager->addplayer(me)) return fail("cannot host");
            if (!findable(port, o_.application)) {
                manager->uninit();
                continue;
            }
            // Printed only once the session can be found, so whoever reads this line can start a
            // joiner with this port straight away.
            say("ready " + std::to_string(port));
        } else {
            std::vector<net_session> found;
            // The joiner may be started before the host is up, so it keeps searching. The limit is
            // looked at between searches only, so the last one may run past it.
            const auto deadline = steady::now() + std::chrono::seconds(20);
            while (found.empty() && steady::now() < deadline) manager->searchforsessions(found);
            if (found.empty() || manager->join(found.front()) || manager->addplayer(me)) return fail("cannot join");
        }
        myid = me.m_id;
        return 0;
    }
    return fail("no free port");
}

// The joiner says hello; the host answers the first hello of a joiner.
int peergame::handshake(net_manager& manager, int myid) {
    // Frame -1 sets a hello apart from the marks of the game, which count from 0.
    markmessage hello;
    hello.role = o_.role;
    hello.frame = -1;
    if (o_.role == role_join && manager.send(&hello, myid, -1, true)) return fail("cannot send");
    const auto deadline = steady::now() + patience;
    while (steady::now() < deadline) {
        std::unique_ptr<net_message> m(manager.takemessage());
        if (!m) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        const auto* k = dynamic_cast<const markmessage*>(m.get());
        // Anything but a hello from the opposite role is dropped. The other computer's game
        // messages aren't at risk: the joiner starts its frames only after the host's answer, and
        // the host sends that answer before its own first frame.
        if (!k || k->frame != -1 || k->role == o_.role || k->role == role_intruder) continue;
        peer_ = m->getfrom();
        if (o_.role == role_host && manager.send(&hello, myid, -1, true)) return fail("cannot send");
        return 0;
    }
    return fail("no hello");
}

// Both machines walk the same plan in the same order, so a grid has the same index and GUID on
// each, and digest lines can be compared by grid number. Only the owner, and with it which grids
// are remote, differs.
void peergame::build() {
    const std::vector<gridplan> plan = scenario(o_.scenario);
    for (size_t gi = 0; gi < plan.size(); ++gi) {
        const gridplan& p = plan[gi];
        const int owner = p.owner == o_.role ? me_->id : peer_;
        game_grid& g =
            me_->addgrid(owner, gridguid(o_.seed, int(gi)), {p.width, p.height, p.colours, p.fill, p.timelimit, 0});
        for (int pj = 0; pj < p.players; ++pj) {
            kjm_controlset controls;
            // Counts this machine's own pads only, as remote players add none. In "play" the
            // host's three players get slots 0, 1 and 2, while the joiner's two get 0 and 1
            // although their grids are 2 and 3.
            const int slot = int(pads_.size());
            player_test::joystickcontrols(controls, slot);
            game_player& pl = me_->addplayer(g, owner, playerguid(o_.seed, int(gi), pj),
                                             "Player " + std::to_string(gi) + "." + std::to_string(pj), &controls);
            if (owner == me_->id) pads_.push_back({&pl, slot});
        }
    }
    for (auto& g : me_->tables) g->applyenvironment(false);
    // A starting line for each grid under frame -1, before any step. There are no follow values
    // yet, so zeros stand in, one per table because writedigests indexes them by table.
    writedigests(-1, true, std::vector<uint64_t>(me_->tables.size(), 0));
}

int peergame::play() {
    const auto start = steady::now();
    // With frames at 0 only frame can end the loop, through ended; with a fixed length the game
    // stops there whether or not the grids are over.
    for (int f = 0; o_.frames == 0 || f < o_.frames; ++f) {
        bool ended = false;
        if (!frame(f, ended)) return 3;
        frames_ = f + 1;
        if (ended) break;
    }
    // What is still on its way is applied too (an intruder's last messages among it).
    fetch();
    // No more frames are stepped, so marks have no use now and only the game's messages are
    // applied.
    while (!inbox_.empty()) {
        std::unique_ptr<net_message> m = std::move(inbox_.front());
        inbox_.pop_front();
        if (!dynamic_cast<const markmessage*>(m.get())) me_->handle(*m);
    }
    summary(std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start).count());
    return 0;
}

// False when the other machine stopped answering (after the fail line).
bool peergame::frame(int f, bool& ended) {
    // Everything up to the mark belongs to this frame: input, the start of the grids and a
    // purchase all come before it. What the step below sends comes after it, so the other machine
    // takes that in with frame f + 1.
    clock_.advance(framems);
    if (o_.scenario != "bomb") drive();
    // Has to follow drive, so that the moves just set on the pads are read in this frame.
    kjm_->refreshkeys();
    kjm_->refreshjoysticks();
    if (f == 0) me_->startgrids();
    maybebuy(f);
    // Taken once, sent in the mark and used again below. Both machines thus judge the same pair of
    // values for a frame and stop together: if one is over from frame 900 and the other from 950,
    // both end at 950. Asking again after pull could give a different answer from the one sent.
    const bool over = localover();
    markmessage mark;
    mark.role = o_.role;
    mark.frame = f;
    mark.over = over;
    me_->net->send(&mark, me_->id, -1, true);
    bool marked = false;
    if (!pull(f, marked)) return false;
    if (f == o_.hold && !waitintruder()) return false;
    // A computer that has gone counts as over. The return comes before the step, so the last frame
    // leaves no digest line, though play still counts it.
    if (o_.frames == 0 && over && (peergone_ || peerover_)) {
        ended = true;
        return true;
    }
    if (o_.scenario == "bomb") stopplayers(f);
    std::vector<uint64_t> follows;
    // Hashed before the step, which moves this machine's own grids on; the cells are hashed after
    // it, in writedigests.
    for (auto& g : me_->tables) follows.push_back(followhash(*g));
    me_->step(framems);
    writedigests(f, marked, follows);
    if (f % 50 == 0) say("frame " + std::to_string(f));
    return true;
}

// This machine's pads, moved at random: mostly down, now and then sideways or a turn.
void peergame::drive() {
    plat::HeadlessInput& input = *plat::input().headless();
    for (const pad& p : pads_) {
        // Of the values 0 to 99, 0 to 14 push left, 15 to 29 push right and the other 70 leave the
        // stick centred. Every pad uses three draws a frame whatever comes out; a draw more or
        // less would change all the moves after it.
        const unsigned r = random_() % 100;
        const int x = r < 15 ? -32768 : (r < 30 ? 32767 : 0);
        const int y = random_() % 100 < 55 ? 32767 : 0;
        input.set_joystick_axes(p.slot, x, y);
        input.set_joystick_button(p.slot, 0, random_() % 100 < 8);
    }
}

// Everything the network manager holds, into the inbox in arrival order; an intruder's last
// message is noted as it comes.
void peergame::fetch() {
    while (net_message* raw = me_->net->takemessage()) {
        // The intruder's mark only raises the flag; it still goes into the inbox, where pull
        // passes over it.
        if (const auto* k = dynamic_cast<const markmessage*>(raw); k && k->role == role_intruder) intruderdone_ = true;
        inbox_.emplace_back(raw);
    }
}

// Applies what came in, in order, up to the other computer's mark of frame f (marked), or all
// of it once that computer has gone. False when the mark does not come in time.
bool peergame::pull(int f, bool& marked) {
    const auto deadline = steady::now() + patience;
    for (;;) {
        while (!inbox_.empty()) {
            std::unique_ptr<net_message> m = std::move(inbox_.front());
            inbox_.pop_front();
            if (const auto* k = dynamic_cast<const markmessage*>(m.get())) {
                // The sender is checked before the frame number, so that a mark from a third
                // machine neither ends the wait nor counts as out of step.
                if (m->getfrom() != peer_ || k->role == role_intruder || peergone_) continue;
                // The other computer sends one mark per frame, in sequence, so a different number
                // means that the two are no longer in step and their digests couldn't be compared.
                if (k->frame != f) {
                    fail("mark of frame " + std::to_string(k->frame) + " in frame " + std::to_string(f));
                    return false;
                }
                peerover_ = k->over;
                marked = true;
                return true;
            }
            const auto* gone = dynamic_cast<const net_message_destroyplayerorgroup*>(m.get());
            // Either the other computer's player was removed or the whole session is lost. The
            // message is still handed on below, so that the grids learn of it as well.
            if ((gone && gone->getplayerid() == peer_) || dynamic_cast<const net_message_sessionlost*>(m.get())) {
                if (!peergone_) say("peer gone " + std::to_string(f));
                peergone_ = true;
                gonefrom_ = f;
            }
            me_->handle(*m);
        }
        // The inbox is empty here and no further mark is to be expected. marked stays false, and
        // the digest lines of this frame say so.
        if (peergone_) return true;
        fetch();
        // Comes before the time check, so that a mark which has just arrived is still looked at
        // when the limit has passed.
        if (!inbox_.empty()) continue;
        if (steady::now() > deadline) {
            fail("no mark of frame " + std::to_string(f));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// Only gathers messages; they keep their order in the inbox and are applied by the next pull. This
// frame's mark has already gone out, but the other computer may by now be waiting for the next
// one, with the same 60 second limit.
bool peergame::waitintruder() {
    const auto deadline = steady::now() + patience;
    for (fetch(); !intruderdone_; fetch()) {
        if (steady::now() > deadline) {
            fail("the intruder never finished");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    say("intruder done");
    return true;
}

// Remote grids aren't asked: their owner reports on them through the over value of its marks.
bool peergame::localover() const {
    for (const auto& g : me_->tables)
        if (!g->remote && g->gameoverclock != game_grid::gameoverendmark) return false;
    return true;
}

// The bomb's scenario: once this machine's grids play, its players stop, so that only the bomb
// changes the boards.
void peergame::stopplayers(int f) {
    // Nothing is stopped or counted until every grid of this machine's own is playing.
    for (const auto& g : me_->tables)
        if (!g->remote && g->state != game_gridstate_playing) return;
    if (stoppedat_ < 0) {
        stoppedat_ = f;
        for (const pad& p : pads_) p.player->setstate(game_playerstate_finished);
    }
    // A run, not a total: one frame in which the remote copy isn't playing sets it back to 0.
    // There is one remote grid in this scenario, so one counter is enough.
    for (const auto& g : me_->tables)
        if (g->remote) targetplaying_ = g->state == game_gridstate_playing ? targetplaying_ + 1 : 0;
}

// The host's player buys a bomb for the other machine's grid once both boards are still.
void peergame::maybebuy(int f) {
    // If the players stopped in frame 10, the purchase comes in frame 15 at the earliest, and only
    // when the remote grid has been seen playing for at least five frames in a row.
    if (o_.scenario != "bomb" || o_.role != role_host || bought_ || stoppedat_ < 0 || f < stoppedat_ + 5 ||
        targetplaying_ < 5)
        return;
    // In the bomb plan grid 0 is the host's and grid 1 the joiner's; the indices hold for that
    // plan only.
    game_grid& mine = me_->grid(0);
    game_grid& target = me_->grid(1);
    if (!mine.isstill(true) || !target.isstill(true)) return;
    bought_ = true;
    game_player& buyer = *pads_.front().player;
    // Price is paid from the score, so the buyer is given enough to spend first.
    buyer.addscore(5000, true);
    const int price = mine.getprice(game_ballkind_bomb, false);
    auto bomb = game_powerupfactory(game_ballkind_bomb);
    buyer.usepowerup(*bomb, target.guid, game_embedmode_top, 2, 0);
    // Looks at this machine's copy of the target right after the purchase, before anything can
    // have come back from its owner, to tell whether the bomb already shows at column 2, row 0.
    say("bought " + std::to_string(f) + " money " + std::to_string(buyer.result.score) + " price " +
        std::to_string(price) + " shown " + std::to_string(target.getcell(2, 0)->kind == game_ballkind_bomb));
}

void peergame::writedigests(int f, bool marked, const std::vector<uint64_t>& follows) {
    if (!digests_) return;
    for (size_t i = 0; i < me_->tables.size(); ++i) {
        const game_grid& g = *me_->tables[i];
        digest d{f,          int(i),       g.remote, marked,
                 follows[i], cellshash(g), g.state,  g.gameoverclock == game_grid::gameoverendmark};
        std::fputs((format(d) + "\n").c_str(), digests_);
    }
    // Flushed each frame, so that the lines written so far are in the file even if the process is
    // killed.
    std::fflush(digests_);
}

void peergame::summary(long long wallms) {
    net_test::computer& c = *me_;
    say("summary frames " + std::to_string(frames_) + " sent " + std::to_string(c.sent) + " bytes " +
        std::to_string(c.sentbytes) + " dropped " + std::to_string(c.dropped) + " applied " +
        std::to_string(c.applied) + " peergone " + std::to_string(gonefrom_) + " wallms " + std::to_string(wallms));
    for (size_t i = 0; i < c.tables.size(); ++i) {
        const game_grid& g = *c.tables[i];
        std::string rows;
        // The rows are joined with slashes to keep the whole board on one line of output.
        for (const std::string& r : player_test::board(g)) rows += (rows.empty() ? "" : "/") + r;
        say("grid " + std::to_string(i) + " remote " + std::to_string(g.remote) + " ended " +
            std::to_string(g.gameoverclock == game_grid::gameoverendmark) + " bombs " +
            std::to_string(c.countedkind(g, game_ballkind_bomb)) + " explosions " +
            std::to_string(c.viewof(g).explosions) + " board " + rows);
        for (size_t j = 0; j < g.players.size(); ++j) {
            const auto* p = static_cast<const game_player*>(g.players[j].get());
            say("player " + std::to_string(i) + " " + std::to_string(j) + " score " + std::to_string(p->result.score) +
                " benevolent " + std::to_string(p->result.benevolentused));
        }
    }
    std::lock_guard<std::mutex> lock(g_logmutex);
    // Lines that never turned up are printed too, with a count of 0.
    for (size_t i = 0; i < std::size(watchedlines); ++i)
        say("log " + std::to_string(g_logcounts[i]) + " " + watchedlines[i]);
}

} // namespace

// The game is a local object, so its grids are torn down and its digest file is closed before the
// exit code reaches the caller.
int playcomputer(const options& o) {
    peergame game(o);
    return game.run();
}

} // namespace netloop
