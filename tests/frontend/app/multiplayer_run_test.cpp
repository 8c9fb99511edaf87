// Copies of the real program meeting through the title screen's multiplayer dialogs: one hosts,
// the others find its session, join it and reach team configuration.
#include <string>

#include "app_copies.h"
#include "multiplayer_scripts.h"

namespace {

using app_test::Copy;
using app_test::Picture;

using namespace mp_test;

class MultiplayerRun : public app_test::ProgramCopies {
protected:
    // The script of a copy that joins the first session it finds, once the file is there.
    static std::string joinscript(const std::string& after) {
        return std::string(settled) + multiplayer + loopbackrow + "waitfile " + after + " within 60\n" + connectionok +
               "screenshot sessions.png\n" + firstsession + joinbutton +
               "waitlog state_titlescreen::gototeamconfig within 30\nsettle 10\nscreenshot teamconfig.png\n"
               "mark joined\nwaitfile ../HOST/seenall within 60\nmark done\nquit\n";
    }
};

TEST_F(MultiplayerRun, OneHostsThroughTheDialogsAndTwoJoinIntoTeamConfiguration) {
    Copy& host = add("HOST", "Ada");
    host.findsnothing = true;
    Copy& first = add("JOINA", "Brian");
    Copy& second = add("JOINB", "Cleo");
    start(host, std::string(settled) + "screenshot title.png\n" + multiplayer + "screenshot netconn.png\n" +
                    loopbackrow + connectionok + "screenshot sessions.png\n" + hostbutton +
                    "settle 10\nscreenshot hostgame.png\n" + hostok +
                    "waitlog state_titlescreen::gototeamconfig within 30\nmark hosted\n"
                    "waitlog Computer \"JOINA\" joined! within 60\nwaitlog Computer \"JOINB\" joined! within 60\n"
                    "settle 10\nscreenshot teamconfig.png\nmark seenall\n"
                    "waitfile ../JOINA/done within 60\nwaitfile ../JOINB/done within 60\nquit\n");
    start(first, joinscript("../HOST/hosted"));
    start(second, joinscript("../JOINA/joined"));
    ASSERT_TRUE(finish());

    EXPECT_TRUE(host.logged("net_manager::host: successfully set up hosting connection for \"Ada's game\""))
        << host.log();
    EXPECT_TRUE(host.logged("title_hostgamedlg: hosting \"Ada's game\" for 64 players (0)."));
    for (const Copy* c : {&first, &second}) {
        SCOPED_TRACE(c->name);
        EXPECT_TRUE(c->logged("net_manager::join: successfully joined connection")) << c->log();
        EXPECT_TRUE(c->logged("state_titlescreen::gototeamconfig: network player \"" + c->name + "\" (0)."));
        // The host was there before them.
        EXPECT_TRUE(c->logged("state_teamconfig: Computer \"HOST\" joined!"));
    }
    EXPECT_TRUE(second.logged("state_teamconfig: Computer \"JOINA\" joined!"));
    // The second found the session with the host and the first in it.
    EXPECT_TRUE(second.logged("net_enumsessions_callback: successful enumeration of \"Ada's game\"!"));

    // Each dialog came up over the title screen.
    const Picture title = host.picture("title.png"), netconn = host.picture("netconn.png"),
                  sessions = host.picture("sessions.png"), hostgame = host.picture("hostgame.png");
    ASSERT_EQ(title.width, 800);
    EXPECT_GT(changed(title, netconn, 220, 200, 580, 400), 10000) << "the connection dialog";
    EXPECT_GT(changed(title, sessions, 180, 170, 620, 430), 10000) << "the sessions dialog";
    EXPECT_GT(changed(sessions, hostgame, 240, 230, 560, 380), 5000) << "the host dialog";
    // The second's list shows the session; the host's own search found none.
    EXPECT_GT(changed(sessions, second.picture("sessions.png"), 180, 200, 620, 240), 200) << "a row of the list";
}

// The first row of the connections is local multiplayer: straight to team configuration,
// with no provider chosen and no search.
TEST_F(MultiplayerRun, LocalMultiplayerGoesStraightToTeamConfiguration) {
    Copy& solo = add("SOLO", "Ada");
    start(solo, std::string(settled) + multiplayer + connectionok +
                    "waitlog state_titlescreen::gototeamconfig within 30\nquit\n");
    ASSERT_TRUE(finish());
    EXPECT_TRUE(solo.logged("title_serviceproviderdlg: local multiplayer.")) << solo.log();
    EXPECT_FALSE(solo.logged("searchforsessions: beginning session search"));
    EXPECT_FALSE(solo.logged("setserviceprovider: successfully"));
}

} // namespace

namespace {

// The first picture row, from the top of the box, holding a lit pixel; -1 when none does.
int firstlitrow(const Picture& p, int left, int top, int right, int bottom, int above) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (p.brightness(x, y) > above) return y - top;
    return -1;
}

// New chat lines scroll the chat to its newest line with a whole row under its header: the
// text of the first row in view stands where the first line's did before any scrolling.
TEST_F(MultiplayerRun, TheChatScrollsToItsNewestLineOnAWholeRow) {
    Copy& solo = add("SOLO", "Ada");
    std::string script = std::string(settled) + multiplayer + connectionok + reachedconfig + chatline;
    script += "type Line 1\nkey press Enter\nsettle 10\nscreenshot one.png\n";
    for (int i = 2; i <= 12; ++i) script += "type Line " + std::to_string(i) + "\nkey press Enter\n";
    script += "settle 10\nscreenshot many.png\nquit\n";
    start(solo, script);
    ASSERT_TRUE(finish());
    const Picture one = solo.picture("one.png"), many = solo.picture("many.png");
    ASSERT_EQ(one.width, 800);
    // The chat list's text column, below the line under its header (at 452) and left of the
    // scroll bar; only the text is brighter than the panel.
    constexpr int left = 24, top = 453, right = 300, bottom = 550, text = 450;
    const int first = firstlitrow(one, left, top, right, bottom, text);
    ASSERT_GE(first, 0) << "the first line is shown";
    EXPECT_EQ(firstlitrow(many, left, top, right, bottom, text), first);
    EXPECT_GT(changed(one, many, left, top, right, bottom), 500) << "scrolled";
}

} // namespace
