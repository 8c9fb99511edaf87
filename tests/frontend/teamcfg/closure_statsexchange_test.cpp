// After a network game every computer sends its players' results and ends with every player's.
#include <gtest/gtest.h>
#include <climits>
#include <map>
#include "engine/net/log_capture.h"
#include "frontend/closure_statsexchange.h"
#include "frontend/net_message_closure_stats.h"
#include "frontend/teamcfg/teamcfg_fixture.h"

namespace {

using namespace teamcfg_test;

// Builds on the team configuration fixture to set up joined computers, then compares what each one
// holds after the exchange.
class ClosureStatsExchange : public TeamConfigTest {
protected:
    // Every player's stored result and portrait as one computer has them, by GUID.
    std::map<std::string, bytes> results(computer& c) {
        // Ends at the null that getplayer gives past the last player. The GUID as key lets two
        // computers be compared even if they list their players in a different order.
        std::map<std::string, bytes> r;
        for (int i = 0; game_player* p = c.teams.getplayer(i); ++i) r[p->guid.to_string()] = stored(p->result);
        return r;
    }
    // Applies the statistics that come in until the count is reached (the team configurations
    // have ended: no frames run); the portraits handed out.
    std::map<std::string, std::string> receive(computer& c, int count) {
        std::map<std::string, std::string> portraits;
        int got = 0;
        // A lost message ends in a wrong count after ten seconds instead of a test that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got < count && std::chrono::steady_clock::now() < deadline) {
            while (net_message* raw = c.net->takemessage()) {
                // Takes ownership, so messages of other kinds are freed as they are passed over.
                std::unique_ptr<net_message> m(raw);
                auto* stats = dynamic_cast<net_message_closure_stats*>(m.get());
                if (!stats) continue;
                uti_string portrait;
                // Dropped statistics are not counted. The inner loop empties the queue even past
                // the count, so a surplus found there fails the check below.
                if (closure_statsexchange::apply(c.teams, *stats, &portrait) == closure_statsexchange::applied) {
                    portraits[stats->player.to_string()] = portrait.c_str();
                    ++got;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(got, count) << c.name;
        return portraits;
    }
};

TEST_F(ClosureStatsExchange, EveryComputerEndsWithEveryPlayersResults) {
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    computer& c = join("Charlie");
    ASSERT_TRUE(settlejoins());
    game_team* red = newteam(a, "Red", "P00001.PLR", "Ann");
    ASSERT_TRUE(red);
    playerfile("P00001.PLR", "Ann", "PORT0001.s16");
    ASSERT_TRUE(settleall());
    ASSERT_TRUE(newteam(b, "Blue", "P00002.PLR", "Bob"));
    playerfile("P00002.PLR", "Bob", "PORT0002.s16");
    ASSERT_TRUE(settleall());
    // Charlie's player on Alpha's grid, without a portrait.
    c.state->addplayer(c.teams.findgridbyguid(red->getgrid(0)->guid), "Cid", playerfile("P00003.PLR", "Cid").c_str(),
                       {}, false);
    ASSERT_TRUE(settleall());
    // From here on the test takes messages from the network itself, in receive.
    for (computer* k : {&a, &b, &c}) k->state->uninit(); // on to the game

    // The game: each computer's players end with results of their own.
    int n = 0;
    // Each local player gets values of its own from n: the first has score 1000, rank 1 and 7
    // pieces, the second 2000, 2 and 14. A mix-up between players would show.
    for (computer* k : {&a, &b, &c})
        for (int i = 0; game_player* p = k->teams.getplayer(i); ++i) {
            // Copies of other computers' players keep their old results, so the new ones can only
            // arrive through the exchange.
            if (p->remote) continue;
            ++n;
            p->result.score = 1000 * n;
            p->result.rank = n;
            p->result.piecesdropped = 7 * n;
            p->result.minutes = n;
            // Negative, to show that the sign survives the trip.
            p->result.table[5] = -n;
            p->result.scenarioname = "Not sent";
        }
    // Three players, each local to exactly one computer.
    ASSERT_EQ(n, 3);
    // All computers send before any receives; each reports the one player it sent.
    for (computer* k : {&a, &b, &c}) EXPECT_EQ(closure_statsexchange::sendlocalresults(k->teams, k->net.get()), 1);

    // Each computer takes in the two players of the others.
    std::map<std::string, std::string> portraits[3];
    int i = 0;
    for (computer* k : {&a, &b, &c}) portraits[i++] = receive(*k, 2);
    // Holds although the scenario names differ between the computers, so the stored bytes being
    // compared do not include that name.
    EXPECT_EQ(results(b), results(a));
    EXPECT_EQ(results(c), results(a));
    for (computer* k : {&a, &b, &c})
        for (int j = 0; game_player* p = k->teams.getplayer(j); ++j) {
            EXPECT_GT(p->result.score, 0) << k->name;
            // The scenario name stays what each computer had.
            EXPECT_STREQ(p->result.scenarioname.c_str(), p->remote ? "" : "Not sent");
        }
    const std::string ann = a.teams.getplayer(0)->guid.to_string();
    EXPECT_EQ(portraits[1][ann], "PORT0001.s16");
    EXPECT_EQ(portraits[2][ann], "PORT0001.s16");
    const std::string bob = b.teams.getteam(1)->getgrid(0)->players[0]->asowner()->guid.to_string();
    // Checked before the lookups by key, since operator[] on a map would add a missing entry.
    EXPECT_EQ(portraits[0].size(), 2u);
    EXPECT_EQ(portraits[0][bob], "PORT0002.s16");
    EXPECT_EQ(portraits[2][bob], "PORT0002.s16");
    // Cid's player file names no portrait.
    const std::string cid = c.teams.getplayer(1)->guid.to_string();
    EXPECT_EQ(portraits[0][cid], "");
    EXPECT_EQ(portraits[0].count(cid), 1u);
}

// Alpha plays the receiver. Each case has one thing wrong and must be dropped with its own log
// line, leaving results and portrait as they were; valid statistics at the end show that the same
// player and sender are accepted.
TEST_F(ClosureStatsExchange, StatisticsForAPlayerThatIsNotTheSendersAreDropped) {
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    ASSERT_TRUE(settlejoins());
    game_team* red = newteam(a, "Red", "P00001.PLR", "Ann");
    ASSERT_TRUE(red);
    ASSERT_TRUE(newteam(b, "Blue", "P00002.PLR", "Bob"));
    ASSERT_TRUE(settleall());
    game_player* ann = a.teams.getplayer(0);
    game_player* bobcopy = a.teams.getplayer(1);
    ASSERT_TRUE(bobcopy->remote);
    // Kept as bytes, so a change to any stored field is noticed, not just one to the score.
    const bytes before = stored(bobcopy->result);

    struct Case {
        const char* what;
        plat::Guid player;
        int from;
        const char* portrait;
        const char* line;
        // Defaults for the rows that are not about scores. The last three override them: one score
        // far above the range, one just below -maxscore, and a bad starting score beside a good
        // 99.
        int score = 99, startingscore = 0;
    } cases[] = {
        {"a player of no one", teamcfg_makeguid(b.id), b.id, "", "no player has the GUID"},
        {"this computer's player", ann->guid, b.id, "", "the player is one of this computer's"},
        {"from another computer", bobcopy->guid, a.id + b.id + 1, "", "the player is not the sender's"},
        {"a portrait path", bobcopy->guid, b.id, "../port.s16", "a portrait that is not the bare name of a sprite"},
        {"a portrait of another kind", bobcopy->guid, b.id, "PORT0001.skn", "not the bare name of a sprite"},
        {"a score no player makes", bobcopy->guid, b.id, "", "a score out of range", INT_MAX},
        {"a score below any", bobcopy->guid, b.id, "", "a score out of range", -game_player::maxscore - 1},
        {"a start no player has", bobcopy->guid, b.id, "", "a score out of range", 99, INT_MIN},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by an earlier one cannot satisfy the
        // check.
        log_capture log;
        net_message_closure_stats m;
        m.player = c.player;
        m.portraitfile = c.portrait;
        m.result.score = c.score;
        m.result.startingscore = c.startingscore;
        m.setfrom(c.from);
        // A marker value that shows whether apply wrote to the portrait before dropping the
        // message.
        uti_string portrait = "unchanged";
        EXPECT_EQ(closure_statsexchange::apply(a.teams, m, &portrait), closure_statsexchange::dropped) << c.what;
        EXPECT_TRUE(log.has(c.line)) << c.what;
        EXPECT_STREQ(portrait.c_str(), "unchanged") << c.what;
        EXPECT_EQ(stored(bobcopy->result), before) << c.what;
        // 99 is the score most cases send; it must not land on Ann either.
        EXPECT_NE(ann->result.score, 99) << c.what;
    }
    // Bravo's own statistics for Bob are taken.
    net_message_closure_stats m;
    m.player = bobcopy->guid;
    // The extension is accepted in capitals too.
    m.portraitfile = "PORT0007.S16";
    m.result.score = 99;
    m.setfrom(b.id);
    // The portrait argument may be left out.
    EXPECT_EQ(closure_statsexchange::apply(a.teams, m), closure_statsexchange::applied);
    EXPECT_EQ(bobcopy->result.score, 99);
    // Without a network nothing is sent.
    EXPECT_EQ(closure_statsexchange::sendlocalresults(a.teams, nullptr), 0);
}

} // namespace
