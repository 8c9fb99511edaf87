// A computer of the session that lies: it joins a copy of the real program through the
// transport's own handshake, sets up objects of its own in team configuration and sends
// well-made messages with values no honest computer sends: a score no player can make, rules
// whose limit lies beyond every score or whose speeds lie at the int32 limits (which the copy's
// user pastes onto a team of its own, or which reach a grid of the copy in the liar's team),
// grid states its computer never announces, more players than a game can start with. The copy
// neither crashes, stalls nor misranks: it counts down, plays its game by the rules every
// computer has and shows the results.
#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_copies.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/net/net_message_sessionlost.h"
#include "frontend/app_application.h"
#include "frontend/game_playerfile.h"
#include "frontend/net_message_closure_stats.h"
#include "frontend/net_message_teamcfg_addgrid.h"
#include "frontend/net_message_teamcfg_addplayer.h"
#include "frontend/net_message_teamcfg_addteam.h"
#include "frontend/net_message_teamcfg_setready.h"
#include "frontend/net_message_teamcfg_setteamrules.h"
#include "frontend/net_message_teamcfg_startgame.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg_owner.h"
#include "game/game_ballarray.h"
#include "game/game_ballkind.h"
#include "game/game_gridstate.h"
#include "game/net_message_game_gridspacechanged.h"
#include "game/net_message_game_gridstatechanged.h"
#include "game/net_message_game_piecechanged.h"
#include "game/net_message_game_powerupused.h"
#include "game/net_message_game_scorechanged.h"
#include "multiplayer_scripts.h"
#include "platform/net/socket_transport.h"

namespace {

using app_test::Copy;
using namespace mp_test;

// The lying computer, in the test's own process: a member of the copy's session that plays no
// game and sends what the test makes it send.
class liar {
public:
    liar(uint32_t address, int portbase, int portcount, std::function<bool()> hostalive)
        : alive_(std::move(hostalive)) {
        plat::net::SocketConfig c;
        c.loopback_address = address;
        c.port_base = static_cast<uint16_t>(portbase);
        c.port_count = static_cast<uint16_t>(portcount);
        c.search_cap_ms = 400;
        c.join_timeout_ms = 10000;
        net_ = std::make_unique<net_manager>([c] { return std::make_unique<plat::net::SocketTransport>(c); });
    }
    ~liar() { net_->uninit(); }

    // Joins the first session found as the computer "FORGER".
    bool join() {
        if (net_->init(app_application::netapplication) || net_->getserviceproviders().empty() ||
            net_->setserviceprovider(net_->getserviceproviders().front()))
            return false;
        std::vector<net_session> found;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (found.empty() && alive_() && std::chrono::steady_clock::now() < deadline) net_->searchforsessions(found);
        net_player me{0, "FORGER", "", true};
        if (found.empty() || net_->join(found.front()) || net_->addplayer(me)) return false;
        id = me.m_id;
        return true;
    }
    void leave() { net_->close(); }

    // The first message of the kind that satisfies the test, taking in everything before it;
    // null when none came in time or the host left first. Whatever the host sent comes before
    // the news that it left, however soon after sending its program ended.
    template <class M>
    const M* await(const std::function<bool(const M&)>& test) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            while (net_message* raw = net_->takemessage()) {
                taken_.emplace_back(raw);
                if (const auto* m = dynamic_cast<const M*>(raw); m && test(*m)) return m;
                if (dynamic_cast<const net_message_destroyplayerorgroup*>(raw) ||
                    dynamic_cast<const net_message_sessionlost*>(raw))
                    return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }

    void send(const net_message& m) { EXPECT_EQ(net_->send(&m, -1, -1, true), 0); }
    void chat(const char* text) { EXPECT_EQ(net_->sendchatmessage(text, -1, -1), 0); }
    plat::Guid makeguid() const { return teamcfg_makeguid(id); }

    // A team of its own with a grid of those rules and that many players on it: the grid.
    plat::Guid addteam(int players, const game_rules& rules = game_rules()) {
        net_message_teamcfg_addteam team;
        team.team = makeguid();
        team.name = "Forged";
        team.skinfile = "default.skn";
        send(team);
        teams.push_back(team.team);
        return addgrid(team.team, players, rules);
    }
    plat::Guid addgrid(const plat::Guid& team, int players, const game_rules& rules = game_rules()) {
        net_message_teamcfg_addgrid grid;
        grid.grid = makeguid();
        grid.team = team;
        grid.rules.copy(rules);
        send(grid);
        grids.push_back(grid.grid);
        for (int i = 0; i < players; ++i) addplayer(grid.grid);
        return grid.grid;
    }
    plat::Guid addplayer(const plat::Guid& grid) {
        net_message_teamcfg_addplayer player;
        player.player = makeguid();
        player.grid = grid;
        player.name = ("Forger " + std::to_string(++players_)).c_str();
        send(player);
        return player.player;
    }
    // Its teams and grids ready, then the chat line that tells the host so.
    void ready() {
        for (const std::vector<plat::Guid>* objects : {&teams, &grids})
            for (const plat::Guid& g : *objects) {
                net_message_teamcfg_setready r;
                r.object = g;
                r.ready = 1;
                send(r);
            }
        chat("ready");
    }
    void state(const plat::Guid& grid, int s) {
        net_message_game_gridstatechanged m;
        m.grid = grid;
        m.state = s;
        send(m);
    }

    static constexpr auto patience = std::chrono::seconds(60);
    int id = 0;
    std::vector<plat::Guid> teams, grids;

private:
    std::function<bool()> alive_;
    std::unique_ptr<net_manager> net_;
    std::vector<std::unique_ptr<net_message>> taken_;
    int players_ = 0;
};

class LyingComputer : public app_test::ProgramCopies {
protected:
    // The host's game lasts a second once it plays, and its player begins on this score.
    static constexpr int startscore = 100;

    void SetUp() override {
        ProgramCopies::SetUp();
        host = &add("HOST", "Ada", "", 1, startscore);
        host->findsnothing = true;
        forger = std::make_unique<liar>(loopback(), portbase(), portcount, [this] { return running(*host); });
    }
    // The host hosts a session, sets up its part of the configuration as the script says (by
    // default a team of its own), is ready once the forger says so, and plays its game as the
    // script says.
    void starthost(const std::string& configure = std::string(newteam) + createteam,
                   const std::string& play = std::string()) {
        start(*host, std::string(settled) + multiplayer + loopbackrow + connectionok + hostbutton + "settle 10\n" +
                         hostok + reachedconfig + "mark insession\n" + configure +
                         "waitlog chat from FORGER: ready within 60\n" + readywith({"Forger 1"}) + gamestarted + play +
                         resultsshown + "quit\n");
    }
    void TearDown() override {
        forger.reset();
        ProgramCopies::TearDown();
    }

    // The liar joins once the host is in team configuration and learns the host's grid from
    // its player (unless the host has no team of its own).
    bool joined(bool hostteam = true) {
        const auto deadline = std::chrono::steady_clock::now() + liar::patience;
        while (!host->exists("insession")) {
            if (!running(*host) || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!forger->join()) return false;
        if (!hostteam) return true;
        const auto* player = forger->await<net_message_teamcfg_addplayer>([](const auto&) { return true; });
        if (!player) return false;
        hostid = player->getfrom();
        hostgrid = player->grid;
        return true;
    }
    // The countdown has run out on the host: what comes from now on is the game's.
    bool started() {
        return forger->await<net_message_teamcfg_startgame>(
                   [](const auto& m) { return m.msleft < state_teamconfig::countdownend; }) != nullptr;
    }
    // The host's player took a piece: its grid plays.
    bool playing() {
        return forger->await<net_message_game_piecechanged>([this](const auto& m) { return m.getfrom() == hostid; });
    }
    // The host shows the results.
    bool ended() {
        return forger->await<net_message_closure_stats>([this](const auto& m) { return m.getfrom() == hostid; });
    }
    // The host's player's result as its player file keeps it.
    game_gameresult hostresult() {
        game_playerfile file;
        game_gameresult r;
        if (file.load(host->file("P00000.PLR").c_str()) == 0 && file.results.size() == 1) r.copy(*file.results[0]);
        return r;
    }

    // Rules with these speeds (1/1000 cell a millisecond held down, a second at every level) on
    // a grid of 64 rows, whose games end after a while and begin with money to spend.
    static void hostile(game_rules& r, int32_t fastdrop, int32_t fall) {
        r.fastdropspeed = fastdrop;
        std::fill(std::begin(r.fallspeeds), std::end(r.fallspeeds), fall);
        r.height = game_ballarray::maxrows;
        r.timelimit = 10;
        r.startscore = 1000;
    }
    // Once the host's grid waits to begin, the forger's grid waits too (a state sent before the
    // host's game was set up would be gone with that).
    bool bothwait() {
        const auto* waits = forger->await<net_message_game_gridstatechanged>(
            [this](const auto& m) { return m.grid == hostgrid && m.state == game_gridstate_waiting; });
        if (!waits) return false;
        forger->state(forger->grids[0], game_gridstate_waiting);
        return true;
    }
    // What the host's game showed of its grid: the lowest row a ball of its pieces landed on (-1:
    // none) and the powerups its player bought.
    struct hostgame {
        int lowestrow = -1;
        std::vector<int> bought;
    };
    // The host's messages until a piece landed on the grid's bottom row and that many powerups
    // were bought, or the host ended.
    hostgame watch(int rows, size_t purchases) {
        hostgame g;
        forger->await<net_message>([&](const net_message& m) {
            if (m.getfrom() != hostid) return false;
            if (const auto* p = dynamic_cast<const net_message_game_powerupused*>(&m)) g.bought.push_back(p->kind);
            if (const auto* c = dynamic_cast<const net_message_game_gridspacechanged*>(&m); c && c->grid == hostgrid)
                for (const auto& space : c->spaces)
                    if (game_iscolour(space.kind)) g.lowestrow = std::max(g.lowestrow, int(space.row));
            return g.lowestrow == rows - 1 && g.bought.size() >= purchases;
        });
        return g;
    }

    Copy* host = nullptr;
    std::unique_ptr<liar> forger;
    int hostid = 0;
    plat::Guid hostgrid;
};

// Team configuration, once the forger's team is there: the first and the fourth row of the
// teams' list (a team's row, then its grid's and its player's), and the buttons for a team's
// rules and its grids.
const char* const forgedteamin =
    "waitlog Player \"Forger 1\" added to team \"Forged\" by FORGER. within 60\nsettle 10\n";
const char* const firstrow = "mouse click 250 80\n";
const char* const fourthrow = "mouse click 250 140\n";
const char* const copyrules = "mouse click 192 400\nsettle 10\n";
const char* const pasterules = "mouse click 312 400\nsettle 10\n";
const char* const addgrid = "mouse click 92 360\nsettle 10\n";
// In the game, once the forger's grid waits too and the intro of 6 seconds is over: the first
// powerup of the shop bought (for the first grid, the host's own); the drop key held while the
// piece comes down.
const char* const untilnetplaying = "waitlog typeid(message): net_message_game_gridstatechanged within 60\nwait 450\n";
const char* const buyfirst = "key down Right Shift\nwait 2\nkey press Right Control\nwait 5\n"
                             "key press Right Control\nwait 5\nkey up Right Shift\n";
const char* const holddrop = "key down Down Arrow\nwait 400\nkey up Down Arrow\n";

TEST_F(LyingComputer, AScoreNoPlayerCanMakeIsRefusedAndTheRanksStand) {
    starthost();
    ASSERT_TRUE(joined()) << host->log();
    // Its player on the host's grid, so that the host's team totals both.
    const plat::Guid player = forger->addplayer(hostgrid);
    forger->ready();
    ASSERT_TRUE(started()) << host->log();
    net_message_game_scorechanged score;
    score.player = player;
    score.score = INT_MAX;
    forger->send(score);
    forger->leave();
    ASSERT_TRUE(finish());
    EXPECT_TRUE(host->logged("dropped net_message_game_scorechanged from player " + std::to_string(forger->id) +
                             ": a score out of range."))
        << host->log();
    const game_gameresult r = hostresult();
    EXPECT_EQ(r.totalplayers, 2);
    EXPECT_GE(r.score, startscore);
    EXPECT_EQ(r.rank, 1) << "the host's player, ahead of one who never scored";
}

TEST_F(LyingComputer, RulesWhoseLimitLiesBeyondEveryScoreStartTheGame) {
    starthost();
    ASSERT_TRUE(joined()) << host->log();
    game_rules rules;
    rules.scorelimit = INT_MAX;
    rules.startscore = -1;
    forger->addteam(1, rules);
    forger->ready();
    ASSERT_TRUE(started()) << host->log();
    forger->leave();
    ASSERT_TRUE(finish()) << host->log();
    EXPECT_EQ(hostresult().totalplayers, 2);
}

TEST_F(LyingComputer, GridStatesItsComputerNeverAnnouncesNeitherHoldTheStartNorTheEnd) {
    starthost();
    ASSERT_TRUE(joined()) << host->log();
    const plat::Guid gone = forger->addteam(1); // the team's first grid: the end waits for it
    const plat::Guid eager = forger->addgrid(forger->teams[0], 1);
    const plat::Guid patient = forger->addgrid(forger->teams[0], 1);
    forger->ready();
    ASSERT_TRUE(started()) << host->log();
    // Playing before everyone waits, then a grid whose game ended before it began.
    forger->state(eager, game_gridstate_waiting);
    forger->state(eager, game_gridstate_playing);
    forger->state(patient, game_gridstate_waiting);
    forger->state(gone, game_gridstate_finished);
    EXPECT_TRUE(playing()) << "the host never began";
    // Waiting again once its game is over.
    forger->state(gone, game_gridstate_waiting);
    EXPECT_TRUE(ended()) << "the host's game never ended";
    forger->leave();
    ASSERT_TRUE(finish());
    EXPECT_TRUE(host->logged("a grid state its computer does not send"));
    EXPECT_EQ(hostresult().totalplayers, 4);
}

TEST_F(LyingComputer, MorePlayersThanAGameCanStartWithAreRefused) {
    starthost();
    ASSERT_TRUE(joined()) << host->log();
    // With the host's one, five.
    forger->addteam(state_teamconfig::maxplayerspergrid);
    forger->ready();
    ASSERT_TRUE(started()) << host->log();
    forger->leave();
    ASSERT_TRUE(finish());
    EXPECT_TRUE(host->logged("dropped net_message_teamcfg_addplayer from player " + std::to_string(forger->id) +
                             ": the game has 4 players already."))
        << host->log();
    EXPECT_EQ(hostresult().totalplayers, 4);
}

// The host's user copies the rules of the forger's team and pastes them onto its own team:
// fast drop and fall speeds at the int32 limits, one powerup for sale alone, 64 rows. The host
// plays them brought inside what rules may hold: under the held drop key its first piece comes
// down onto the 64th row, and the shop sells that one powerup, none for nothing.
TEST_F(LyingComputer, CopiedRulesOfALyingTeamArePlayedWithinWhatRulesMayHold) {
    constexpr int sold = game_ballkind_scoreup;
    starthost(std::string(newteam) + createteam + forgedteamin + fourthrow + copyrules + firstrow + pasterules +
                  "screenshot pasted.png\n",
              std::string(untilnetplaying) + buyfirst + "screenshot bought.png\n" + holddrop);
    ASSERT_TRUE(joined()) << host->log();
    game_rules rules;
    hostile(rules, INT_MAX, INT_MIN);
    std::fill(std::begin(rules.baseprices), std::end(rules.baseprices), -1);
    rules.baseprices[sold - game_ballkind_firstpowerup] = 300;
    forger->addteam(1, rules);
    forger->ready();
    ASSERT_TRUE(started()) << host->log();
    ASSERT_TRUE(bothwait()) << host->log();
    const hostgame g = watch(game_ballarray::maxrows, 1);
    forger->leave();
    ASSERT_TRUE(finish()) << host->log();
    EXPECT_EQ(g.lowestrow, game_ballarray::maxrows - 1) << "fell out of the grid or never came down";
    EXPECT_EQ(g.bought, std::vector<int>{sold});
    for (const char* line : {"the rules' fast-drop speed of 2147483647 is outside 1 to 46; 46 is used.",
                             "the rules' level 0 fall speed of -2147483648 is outside 72 to 20000; 72 is used."})
        EXPECT_TRUE(host->logged(line)) << line;
    EXPECT_FALSE(host->logged("rules' height")) << "64 rows are the rules' own";
    EXPECT_FALSE(host->logged("base price")) << "-1 is not for sale";
}

// The forger changes the rules of its team after the host's user added a grid of the host to
// it: fast drop at the int32 limit below zero, fall speeds at the limit above, 64 rows. The
// host's grid plays them brought inside: its first piece comes down onto the 64th row.
TEST_F(LyingComputer, ATeamRulesChangeOfALyingTeamIsPlayedWithinWhatRulesMayHold) {
    starthost(std::string(forgedteamin) + firstrow + addgrid + "screenshot added.png\n",
              std::string(untilnetplaying) + holddrop);
    ASSERT_TRUE(joined(false)) << host->log();
    forger->addteam(1);
    const auto* added =
        forger->await<net_message_teamcfg_addgrid>([this](const auto& m) { return m.team == forger->teams[0]; });
    ASSERT_TRUE(added) << host->log();
    hostid = added->getfrom();
    hostgrid = added->grid;
    net_message_teamcfg_setteamrules change;
    change.team = forger->teams[0];
    hostile(change.rules, INT_MIN, INT_MAX);
    forger->send(change);
    forger->ready();
    ASSERT_TRUE(started()) << host->log();
    ASSERT_TRUE(bothwait()) << host->log();
    const hostgame g = watch(game_ballarray::maxrows, 0);
    forger->leave();
    ASSERT_TRUE(finish()) << host->log();
    EXPECT_EQ(g.lowestrow, game_ballarray::maxrows - 1) << "fell out of the grid or never came down";
    for (const char* line : {"the rules' fast-drop speed of -2147483648 is outside 1 to 46; 1 is used.",
                             "the rules' level 9 fall speed of 2147483647 is outside 72 to 20000; 20000 is used."})
        EXPECT_TRUE(host->logged(line)) << line;
}

} // namespace
