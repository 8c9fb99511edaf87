// Leaving a network game whose other computer has frozen (its program stopped, as a hung
// computer or a pulled cable leaves it: nothing it was sent is taken any more): the title screen
// comes at once, and the log says what the frozen computer did not get.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "app_copies.h"
#include "multiplayer_scripts.h"

namespace {

using app_test::Copy;
using app_test::Picture;
using namespace mp_test;

class MultiplayerLeave : public app_test::ProgramCopies {
protected:
    // Waits for the file of a copy's mark; false when it does not come within the seconds.
    static bool marked(const Copy& c, const std::string& name, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!c.exists(name)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Stops the copy's program where it is; true once it has stopped.
    static bool freeze(Copy& c) {
        int status = 0;
        return c.pid > 0 && kill(c.pid, SIGSTOP) == 0 && waitpid(c.pid, &status, WUNTRACED) == c.pid &&
               WIFSTOPPED(status);
    }
};

// How the computer that leaves goes on: it waits on its title screen until its log says how the
// session it left ended, or it quits from there at once.
struct Going {
    const char* name;
    bool quitsatonce;
};

void PrintTo(const Going& g, std::ostream* os) { *os << g.name; }

class LeavingAFrozenComputer : public MultiplayerLeave, public ::testing::WithParamInterface<Going> {};

// The computer left freezes once it has the leaver's team; the leaver then sends it its rules,
// which the frozen computer never acknowledges, and leaves. Its transport keeps what it sent
// until the other has it, and gives up on the frozen computer only once it has heard nothing for
// 10 s of its own clock, the steady one. The program's clock cannot show a frame that hung: the
// script moves it 1/70 s a frame, however long the frame takes. So the title screen's first
// frame is held against the transport's giving up, in the log: it must come first, and the
// screen be up the frame after the click. The log then says what the frozen computer did not get
// (the close's wait or the silence ends it, whichever comes first), or, quitting before the
// transport gave up, that the program went without it.
TEST_P(LeavingAFrozenComputer, TheTitleScreenComesAtOnceAndTheLogSaysWhatWasNotDelivered) {
    const Going& going = GetParam();
    Copy& host = add("HOST", "Ada");
    host.findsnothing = true;
    Copy& leaver = add("JOINA", "Brian");
    start(host, std::string(settled) + multiplayer + loopbackrow + connectionok + hostbutton + "settle 10\n" + hostok +
                    reachedconfig +
                    "mark insession\nwaitlog Team \"Brian's team\" added by within 60\nmark seenteam\n" +
                    "waitlog Computer \"JOINA\" left! within 120\nquit\n");
    const char* const copyrules = "mouse click 192 400\n";
    const char* const pasterules = "mouse click 312 400\n";
    const char* const leave = "mouse click 700 568\n";
    // Exit ends the program in the frame of its release, the script's last command.
    const char* const exitbutton = "mouse move 680 568\nmouse down\nmouse up\n";
    const char* const notarrived = "are not known to have arrived";
    std::string script = std::string(settled) + "screenshot title.png\n" + multiplayer + loopbackrow +
                         "waitfile ../HOST/insession within 60\n" + connectionok + firstsession + joinbutton +
                         reachedconfig + newteam + createteam + "waitfile ../frozen within 60\n" + copyrules +
                         pasterules + "waitlog Rules for team \"Brian's team\" changed by JOINA. within 60\n" + leave +
                         "screenshot left.png\n";
    script += going.quitsatonce ? exitbutton : std::string("waitlog ") + notarrived + " within 60\nquit\n";
    start(leaver, script);
    ASSERT_TRUE(marked(host, "seenteam", 120)) << host.log();
    ASSERT_TRUE(freeze(host));
    std::ofstream(base() + "/frozen");
    // The frozen computer comes back once the other has ended.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (running(leaver) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(host.pid, SIGCONT);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(host.logged("state_teamconfig: Computer \"JOINA\" left!"));

    // The title screen, drawn the frame after the click, as it was at the start (below the
    // pointer then, above the button under it now).
    const Picture title = leaver.picture("title.png"), left = leaver.picture("left.png");
    ASSERT_EQ(left.width, 800);
    EXPECT_EQ(changed(title, left, 0, 24, 800, 540), 0);
    const std::string log = leaver.log();
    // The leave came while the frozen computer was still in the session: the transport had not
    // yet judged it silent.
    const size_t leaving = log.find("net_manager::close: leaving \"Ada's game\"; what was sent there is delivered in "
                                    "the background.");
    ASSERT_NE(leaving, std::string::npos) << log;
    EXPECT_EQ(log.rfind("plat::net: lost the host", leaving), std::string::npos) << log;
    const std::string entered = "Entered state_titlescreen::init()...";
    const size_t back = log.find(entered, log.find(entered) + 1);
    ASSERT_NE(back, std::string::npos) << log;
    const size_t shown = log.find("Exited state_titlescreen::init()...", back);
    ASSERT_NE(shown, std::string::npos);
    EXPECT_TRUE(back < leaving && leaving < shown) << log;
    const size_t givenup = log.find(notarrived);
    EXPECT_TRUE(givenup == std::string::npos || shown < givenup) << "the title screen came after the transport gave up";
    if (going.quitsatonce) {
        EXPECT_TRUE(leaver.logged("net_manager::uninit(): 1 session(s) left still delivering after 3000 ms; going "
                                  "without them: what they had not delivered is lost."))
            << log;
        EXPECT_EQ(givenup, std::string::npos);
        return;
    }
    ASSERT_NE(givenup, std::string::npos) << log;
    // Of the frozen computer, member 1, the host: at least the rules pasted.
    const size_t line = log.rfind("plat::net: ", givenup);
    size_t lost = 0;
    int member = 0;
    ASSERT_NE(line, std::string::npos);
    const char* at = log.c_str() + line;
    ASSERT_TRUE(std::sscanf(at, "plat::net: closing, %zu messages for member %d", &lost, &member) == 2 ||
                std::sscanf(at, "plat::net: %zu messages for member %d", &lost, &member) == 2)
        << log.substr(line, 200);
    EXPECT_GT(lost, 0u);
    EXPECT_EQ(member, 1);
    // And the manager's word on the close, after the transport's.
    const size_t outcome = log.find("net_manager::close: left \"Ada's game\", but not everything sent there was "
                                    "delivered, reason:");
    ASSERT_NE(outcome, std::string::npos) << log;
    EXPECT_GT(outcome, givenup);
}

const Going goings[] = {{"WaitingForTheOutcome", false}, {"QuittingAtOnce", true}};

INSTANTIATE_TEST_SUITE_P(MultiplayerLeave, LeavingAFrozenComputer, ::testing::ValuesIn(goings),
                         [](const ::testing::TestParamInfo<Going>& p) { return std::string(p.param.name); });

} // namespace
