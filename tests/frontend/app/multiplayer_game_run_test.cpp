// Three copies of the real program set up one network game entirely through the screens: each
// hosts or joins through the dialogs, adds its team, chats and is ready; the host counts down,
// all play the same game, and each ends on the same ranked results. Computers that leave during
// the configuration or the game, or whose program is killed in the middle of it, leave the others
// to go on.
#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app_copies.h"
#include "game/game_rulelimits.h"
#include "multiplayer_scripts.h"

namespace {

using app_test::Copy;
using app_test::Picture;
using namespace mp_test;

class MultiplayerGame : public app_test::ProgramCopies {
protected:
    // The players' rules end their games after this many seconds.
    static constexpr int gameseconds = 3;
    const std::vector<std::string> names{"HOST", "JOINA", "JOINB"};
    const std::vector<std::string> players{"Ada", "Brian", "Cleo"};
    const std::vector<size_t> all{0, 1, 2}, staying{0, 1};
    // Each computer breaks ties by its own team list, whose order follows what arrived when, so
    // no two players begin on the same score: the rankings can then match across computers.
    const std::vector<int> startscores{300, 200, 100};
    // The copy whose player's games have no time limit (none when past the last).
    size_t endless = 3;

    void SetUp() override {
        ProgramCopies::SetUp();
        for (size_t i = 0; i < names.size(); ++i)
            copies.push_back(&add(names[i], players[i], "", i == endless ? 0 : gameseconds, startscores[i]));
        copies[0]->findsnothing = true; // it hosts
    }
    // Up to team configuration: the host through the host dialog, the others joining in turn.
    // The others search at once when the host is there (a search takes its full time).
    std::string tosession(size_t i) const {
        if (i == 0)
            return std::string(settled) + multiplayer + loopbackrow + connectionok + hostbutton + "settle 10\n" +
                   hostok + reachedconfig + "mark insession\n";
        return std::string(settled) + multiplayer + loopbackrow + "waitfile ../" + names[0] + "/insession within 60\n" +
               connectionok + "waitfile ../" + names[i - 1] + "/insession within 60\n" + firstsession + joinbutton +
               reachedconfig + "mark insession\n";
    }
    // This computer's team; once the teams of those present are there, its chat line, and
    // theirs.
    std::string configure(size_t i, const std::vector<size_t>& present) const {
        std::string s = std::string(newteam) + "screenshot newteam.png\n" + createteam;
        for (size_t k : present) s += "waitlog Team \"" + players[k] + "'s team\" added by within 60\n";
        s += std::string(chatline) + "type Hello from " + players[i] + "\nkey press Enter\n";
        for (size_t k : present)
            if (k != i) s += "waitlog chat from " + names[k] + ": Hello from " + players[k] + " within 60\n";
        return s + "settle 10\nscreenshot configured.png\n";
    }
    // Ready, once the players of the others present are here.
    std::string ready(size_t i, const std::vector<size_t>& present) const {
        std::vector<std::string> others;
        for (size_t k : present)
            if (k != i) others.push_back(players[k]);
        return readywith(others);
    }
    // Ready in the configuration after the results. Nobody adds anything there (the game's teams
    // are listed from the start), so the lines a first Ready waits for are old ones. What comes
    // there is readiness: each computer's Ready announces its team and its grid, once in every
    // configuration it readied in. A computer back after the others readied waits for theirs.
    std::string readyagain(size_t i, const std::vector<size_t>& present, const std::vector<size_t>& readied) const {
        int announced = 0;
        for (size_t k : present)
            if (k != i) announced += 2;
        const int first = announced;
        for (size_t k : readied)
            if (k != i) announced += 2;
        if (announced == first) return std::string(readybutton);
        return "waitlog typeid(message): net_message_teamcfg_setready times " + std::to_string(announced) +
               " within 60\n" + readybutton;
    }
    // The results screen once the statistics of the others present have come in.
    std::string results(size_t i, const std::vector<size_t>& present) const {
        std::string s = resultsshown;
        for (size_t k : present)
            if (k != i) s += "waitlog the statistics of \"" + players[k] + "\" came in. within 60\n";
        return s + "wait 10\nscreenshot results.png\n";
    }
    // Marks the file, waits for the others' and quits.
    std::string leave(size_t i, const std::vector<size_t>& others) const {
        std::string s = "mark done\n";
        for (size_t k : others)
            if (k != i) s += "waitfile ../" + names[k] + "/done within 120\n";
        return s + "quit\n";
    }
    // The players in the order of their teams in the copy's team list, as it logged their
    // arrival (its own at once, the others' as they came): its grids stand in this order.
    std::vector<size_t> teamorder(const Copy& c) const {
        const std::string log = c.log();
        std::vector<std::pair<size_t, size_t>> found; // where logged, player
        for (size_t k = 0; k < players.size(); ++k) {
            const size_t at = log.find("Team \"" + players[k] + "'s team\" added by ");
            if (at != std::string::npos) found.emplace_back(at, k);
        }
        std::sort(found.begin(), found.end());
        std::vector<size_t> order;
        for (const auto& f : found) order.push_back(f.second);
        return order;
    }
    // Pixels that differ between two copies' ranking lists.
    static int samelist(const Copy& a, const Copy& b) {
        return changed(a.picture("results.png"), b.picture("results.png"), 18, 50, 782, 408);
    }
    // How many pixels of a row of the results list (from 0) are bright as text and pictures
    // are; -1: the team list's rows below the second team.
    static int rowdetail(const Picture& p, int row) {
        const int top = row < 0 ? 190 : 70 + 110 * row, bottom = row < 0 ? 250 : top + 110;
        const int right = row < 0 ? 496 : 782;
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 20; x < right - 2; ++x) n += p.brightness(x, y) > 400;
        return n;
    }
    std::vector<Copy*> copies;
};

TEST_F(MultiplayerGame, ThreeComputersSetUpOneGameThroughTheScreensAndEndOnTheSameResults) {
    for (size_t i : all)
        start(*copies[i], tosession(i) + configure(i, all) + ready(i, all) + gamestarted +
                              "wait 100\nscreenshot game.png\n" + results(i, all) + leave(i, all));
    ASSERT_TRUE(finish());
    for (size_t i : all) {
        SCOPED_TRACE(names[i]);
        const Copy& c = *copies[i];
        for (size_t k : all)
            if (k != i) {
                EXPECT_TRUE(c.logged("Computer \"" + names[k] + "\" joined!")) << c.log();
            }
        EXPECT_FALSE(c.logged("left!")) << "nobody left before the end";
        EXPECT_EQ(samelist(*copies[0], c), 0) << "the same ranking with the same statistics";
        EXPECT_GT(rowdetail(c.picture("results.png"), 2), 100) << "a third player ranked";
    }
}

// A computer leaving while the game is put together takes its team off every screen; the others
// go on to a game of their own. It leaves once the others have pictured its team, not while they
// still wait for their screens to settle.
TEST_F(MultiplayerGame, AComputerLeavingDuringConfigurationIsRemovedAndTheOthersPlay) {
    std::string pictured;
    for (size_t i : staying) pictured += "waitfile ../" + names[i] + "/configured within 60\n";
    start(*copies[2], tosession(2) + configure(2, all) + pictured + "quit\n");
    for (size_t i : staying)
        start(*copies[i], tosession(i) + configure(i, all) + "mark configured\n" +
                              "waitlog Computer \"JOINB\" left! within 60\n" + "settle 10\nscreenshot left.png\n" +
                              ready(i, staying) + gamestarted + results(i, staying) + leave(i, staying));
    ASSERT_TRUE(finish());
    for (size_t i : staying) {
        SCOPED_TRACE(names[i]);
        const Copy& c = *copies[i];
        // The third team's three rows are gone from the list.
        EXPECT_GT(changed(c.picture("configured.png"), c.picture("left.png"), 18, 190, 496, 250), 500);
        EXPECT_LT(rowdetail(c.picture("left.png"), -1), 10) << "nothing below the second team";
        EXPECT_EQ(samelist(*copies[0], c), 0);
        EXPECT_LT(rowdetail(c.picture("results.png"), 2), 10) << "two players ranked";
    }
}

// A computer leaving during the game (here before its grid was ready to begin) does not keep the
// others from playing to the results.
TEST_F(MultiplayerGame, AComputerLeavingDuringTheGameLeavesTheOthersTheResults) {
    start(*copies[2], tosession(2) + configure(2, all) + ready(2, all) + gamestarted + "wait 20\nquit\n");
    for (size_t i : staying)
        start(*copies[i],
              tosession(i) + configure(i, all) + ready(i, all) + gamestarted + results(i, staying) + leave(i, staying));
    ASSERT_TRUE(finish());
    for (size_t i : staying)
        EXPECT_TRUE(copies[i]->logged("state_game: computer \"JOINB\" left; its grids' games end."));
    EXPECT_EQ(samelist(*copies[0], *copies[1]), 0);
}

// The program of one computer killed in the middle of the game (gone at once, without a word):
// the others notice the closed connection, end its grids' games and play on to the same results,
// which keep its row. Its player's games have no time limit, so the others' game can only end by
// noticing. When the host is killed the computer that joined first hosts on.
struct Killing {
    const char* name;
    size_t killed;
    // What the copies that stay log of it (copy, line).
    std::vector<std::pair<size_t, std::string>> noticed;
};

const Killing killings[] = {
    {"Joining", 2, {{0, "plat::net: member 3 left: the connection closed"}}},
    {"Host",
     0,
     {{1, "plat::net: lost the host (member 1): the connection closed"},
      {1, "plat::net: this machine hosts the session now"},
      {2, "plat::net: lost the host (member 1): the connection closed"},
      {2, "plat::net: rejoined the session at member 2"}}},
};

void PrintTo(const Killing& k, std::ostream* os) { *os << k.name; }

class KilledComputer : public MultiplayerGame, public ::testing::WithParamInterface<Killing> {
protected:
    void SetUp() override {
        endless = GetParam().killed;
        MultiplayerGame::SetUp();
        // Nor can its game end by a pile that reaches the top before it is killed, however many
        // frames it runs before the others' first piece comes: its pieces fall at the slowest
        // the rules allow.
        game_rules rules;
        const int32_t slowest = game_rulelimitof(rules, &rules.fallspeeds[0])->minimum;
        const std::string path = copies[GetParam().killed]->file("P00000.PLR");
        game_playerfile file;
        ASSERT_EQ(file.load(path.c_str()), 0);
        for (int32_t& speed : file.profile.rules.fallspeeds) speed = slowest;
        ASSERT_EQ(file.save(path.c_str()), 0);
    }
    // Bright pixels in a box of a grid's column (grids from the left in the copy's team order),
    // inside the three-grid layout's columns of 172 pixels, 180 apart.
    static int columndetail(const Picture& p, size_t column, int top, int bottom) {
        const int left = 12 + 180 * int(column);
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < left + 164; ++x) n += p.brightness(x, y) > 400;
        return n;
    }
};

TEST_P(KilledComputer, LeavesTheOthersToPlayOnToTheSameResults) {
    const Killing& k = GetParam();
    std::vector<size_t> others;
    for (size_t i : all)
        if (i != k.killed) others.push_back(i);
    const std::string gone = "state_game: computer \"" + names[k.killed] + "\" left; its grids' games end.";
    // Killed once another computer has taken its first piece: the others' grids are playing. That
    // may come only as their games end, seconds in; frames run unpaced here, so it waits long.
    start(*copies[k.killed],
          tosession(k.killed) + configure(k.killed, all) + ready(k.killed, all) + gamestarted + "wait 60000\nquit\n");
    killwhen(*copies[k.killed], "typeid(message): net_message_game_piecechanged");
    for (size_t i : others)
        start(*copies[i], tosession(i) + configure(i, all) + ready(i, all) + gamestarted + "waitlog " + gone +
                              " within 60\nwait 170\nscreenshot gone.png\n" + results(i, others) + leave(i, others));
    ASSERT_TRUE(finish());
    const Copy& dead = *copies[k.killed];
    EXPECT_FALSE(dead.logged("state_closure::init")) << "killed before its game ended";
    game_playerfile file;
    ASSERT_EQ(file.load(dead.file("P00000.PLR").c_str()), 0);
    EXPECT_TRUE(file.results.empty());
    for (const auto& [i, line] : k.noticed) EXPECT_TRUE(copies[i]->logged(line)) << names[i] << ": " << line;
    for (size_t i : others) {
        const Copy& c = *copies[i];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.logged(gone));
        // Its grid, where this copy's order of the teams puts it, shows its game over; its
        // powerup window has gone.
        const std::vector<size_t> order = teamorder(c);
        ASSERT_EQ(order.size(), all.size()) << "every team's arrival logged";
        const size_t column = size_t(std::find(order.begin(), order.end(), k.killed) - order.begin());
        const Picture shown = c.picture("gone.png");
        EXPECT_GT(columndetail(shown, column, 200, 270), 300) << "column " << column;
        EXPECT_LT(columndetail(shown, column, 330, 590), 10) << "column " << column;
        EXPECT_EQ(samelist(*copies[others[0]], c), 0) << "the same ranking with the same statistics";
        EXPECT_GT(rowdetail(c.picture("results.png"), 2), 100) << "three players ranked, the killed one too";
        // The result is stored, with every player of the game counted.
        ASSERT_EQ(file.load(c.file("P00000.PLR").c_str()), 0);
        ASSERT_EQ(file.results.size(), 1u);
        EXPECT_EQ(file.results[0]->gametype, 2);
        EXPECT_EQ(file.results[0]->totalplayers, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(MultiplayerGame, KilledComputer, ::testing::ValuesIn(killings),
                         [](const ::testing::TestParamInfo<Killing>& p) { return std::string(p.param.name); });

// Team configuration from the results goes on with the session's teams, none of them ready:
// nobody adds a team again, and once all are ready the next game begins. The joiner is back and
// ready while the host still shows its results; the host hears of it once it is back as well.
TEST_F(MultiplayerGame, TeamConfigurationFromTheResultsKeepsTheTeamsForTheNextGame) {
    const char* const teamconfig = "mouse click 680 480\nsettle 10\n";
    const char* const secondgame = "waitlog state_game::init():  Entered... times 2 within 60\nwait 100\n";
    start(*copies[2], "quit\n");
    start(*copies[1], tosession(1) + configure(1, staying) + ready(1, staying) + gamestarted + results(1, staying) +
                          teamconfig + "screenshot again.png\n" + readyagain(1, staying, {}) + "mark readyagain\n" +
                          secondgame + "screenshot game2.png\n" + leave(1, staying));
    start(*copies[0], tosession(0) + configure(0, staying) + ready(0, staying) + gamestarted + results(0, staying) +
                          "waitfile ../JOINA/readyagain within 120\n" + teamconfig + "screenshot again.png\n" +
                          readyagain(0, staying, {1}) + secondgame + "screenshot game2.png\n" + leave(0, staying));
    ASSERT_TRUE(finish());
    for (size_t i : staying) {
        SCOPED_TRACE(names[i]);
        const Copy& c = *copies[i];
        const std::string log = c.log();
        size_t games = 0;
        for (size_t at = log.find("state_game::init():  Entered..."); at != std::string::npos;
             at = log.find("state_game::init():  Entered...", at + 1))
            ++games;
        EXPECT_EQ(games, 2u) << "a second game from the same teams";
        // Both teams are listed again, as they were when first added.
        const int before = rowdetail(c.picture("configured.png"), 0), again = rowdetail(c.picture("again.png"), 0);
        EXPECT_GT(again, before * 3 / 4) << before;
        EXPECT_GT(changed(c.picture("results.png"), c.picture("game2.png"), 18, 50, 782, 408), 10000);
    }
}

// A results screen that cannot be shown takes nothing of the game with it: the joiner whose
// results pack is damaged says so in a box naming title.brx and goes on to the title screen, and
// its player file holds the game; the host's results still get the joiner's statistics.
TEST_F(MultiplayerGame, AResultsScreenThatCannotBeShownLeavesTheGameInThePlayerFile) {
    Copy& joiner = *copies[1];
    ASSERT_TRUE(app_test::zeroentry(joiner.file("title.brx"), "gcomp.sre"));
    start(*copies[2], "quit\n");
    start(*copies[0], tosession(0) + configure(0, staying) + ready(0, staying) + gamestarted + results(0, staying) +
                          leave(0, staying));
    start(joiner, tosession(1) + configure(1, staying) + ready(1, staying) + gamestarted +
                      "waitlog gcomp.sre in it does not load within 120\nsettle 10\nscreenshot told.png\n"
                      "key press Enter\nsettle 10\nscreenshot after.png\n" +
                      leave(1, staying));
    ASSERT_TRUE(finish());
    EXPECT_TRUE(joiner.logged("The file title.brx in " + joiner.dir +
                              " is damaged: gcomp.sre in it does not load (it is damaged), so this screen cannot be "
                              "shown."))
        << joiner.log();
    EXPECT_FALSE(joiner.logged("state_closure::init():  Entered..."));
    EXPECT_GT(changed(joiner.picture("told.png"), joiner.picture("after.png"), 150, 200, 650, 400), 1000) << "the box";
    for (size_t i : staying) {
        SCOPED_TRACE(names[i]);
        game_playerfile file;
        ASSERT_EQ(file.load(copies[i]->file("P00000.PLR").c_str()), 0);
        ASSERT_EQ(file.results.size(), 1u) << "the game kept";
        EXPECT_EQ(file.results[0]->gametype, 2);
        EXPECT_EQ(file.results[0]->totalplayers, 2);
    }
}

} // namespace
