// A network game whose host has two teams starts on every computer, also when the host was ready
// (its two players are enough for a game) before the other computer joined and made its team.
#include <string>
#include <vector>

#include "app_copies.h"
#include "multiplayer_scripts.h"

namespace {

using app_test::Copy;
using namespace mp_test;

class TwoTeamHost : public app_test::ProgramCopies {
protected:
    // The players' rules end their games after this many seconds.
    static constexpr int teamseconds = 3;

    // Once its game has begun, every player's game ends on this computer, its own and the
    // others', and the results come with the others' statistics.
    static std::string playedout(const std::vector<std::string>& everyone, const std::vector<std::string>& others) {
        std::string s = gamestarted;
        for (const std::string& p : everyone)
            s += "waitlog game_grid::gameover: the game of " + p + " is over within 60\n";
        s += resultsshown;
        for (const std::string& p : others) s += "waitlog the statistics of \"" + p + "\" came in. within 60\n";
        return s;
    }
};

TEST_F(TwoTeamHost, ReadyBeforeTheOtherComputerJoinedTheGameStartsOnBoth) {
    Copy& host = add("HOST", "Ada", "", teamseconds);
    writeplayer(host, "P00001.PLR", "Cleo", "", teamseconds);
    host.findsnothing = true;
    Copy& joiner = add("JOIN", "Brian", "", teamseconds);
    const std::vector<std::string> everyone{"Ada", "Cleo", "Brian"};
    // The host makes a team for each of its players and is ready before anyone joins; it then
    // holds (no frame runs) until the other computer has joined and made its team, and its
    // countdown moves a millisecond a frame until that team has come: the new team stops it.
    // Once the joiner is ready it starts again.
    start(host, std::string(settled) + multiplayer + loopbackrow + connectionok + hostbutton + "settle 10\n" + hostok +
                    reachedconfig + newteam + createteam + "mouse click 648 213\nsettle 10\n" + newteam + createteam +
                    readybutton + "framerate 1000\nmark insession\nwaitfile ../JOIN/teamed within 60\n" +
                    "waitlog Player \"Brian\" added to team within 60\nframerate 70\n" +
                    playedout(everyone, {"Brian"}) + "mark done\nwaitfile ../JOIN/done within 60\nquit\n");
    start(joiner, std::string(settled) + multiplayer + loopbackrow + "waitfile ../HOST/insession within 60\n" +
                      connectionok + firstsession + joinbutton + reachedconfig + newteam + createteam +
                      "mark teamed\n" + readywith({"Ada", "Cleo"}) + playedout(everyone, {"Ada", "Cleo"}) +
                      "mark done\nwaitfile ../HOST/done within 60\nquit\n");
    EXPECT_TRUE(finish()) << "host:\n" << host.log() << "\njoiner:\n" << joiner.log();
    // Neither waited for the other to leave: the joiner followed the countdown, and the host's
    // game began with the joiner's grid in it.
    EXPECT_FALSE(joiner.logged("the countdown does not run here"));
    EXPECT_FALSE(host.logged("left; its grids' games end"));
}

} // namespace
