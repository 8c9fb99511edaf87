// The real program interrupted while a piece is still coming in from above the grid: the in-game
// menu, the window losing the focus to another program (which in full screen takes the display
// with it), and the chat entry of a network game. Each time the band above the grid, its top
// frame and what lies over it, looks as it did during the start, before any piece fell.
#include <string>

#include "app_copies.h"
#include "app_run.h"
#include "frontend/game_playerfile.h"
#include "game/game_rulelimits.h"
#include "game/game_rules.h"
#include "multiplayer_scripts.h"

namespace {

using app_test::Box;
using app_test::changed;
using app_test::Copy;
using app_test::Picture;

// Pieces at the slowest fall the rules allow: one comes in from above for many seconds.
void slowest(game_rules& r) {
    const int32_t speed = game_rulelimitof(r, &r.fallspeeds[0])->minimum;
    for (int32_t& s : r.fallspeeds) s = speed;
}

class GridFrameRun : public app_test::ProgramRun {};

// A practice game's grid in the paper skin: its window's top frame is rows 51 to 55 over columns
// 204 to 541, the grid's cells of 33 pixels begin at row 56.
constexpr Box practiceabove{200, 0, 546, 56};
constexpr Box practicetoprow{206, 56, 540, 89};
constexpr Box practicebelowtoprow{206, 89, 540, 200};
constexpr Box practicemenu{240, 180, 560, 420};

TEST_F(GridFrameRun, ThePauseMenuAndTheFocusLostLeaveNothingOfAPieceComingInOnTheGridsTopFrame) {
    ASSERT_TRUE(copypaperskin()) << "the paper skin could not be drawn";
    writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) { slowest(p.profile.rules); });
    // The intro, then the first piece coming in; the menu opened and closed with Escape; the focus
    // given to another program and taken back.
    ASSERT_EQ(run("wait 4\nsettle 10\nmouse click 680 64\nwait 300\nscreenshot intro.png\nwait 420\n"
                  "screenshot comingin.png\nkey press Escape (ESC)\nwait 20\nscreenshot menu.png\n"
                  "key press Escape (ESC)\nwait 30\nscreenshot resumed.png\nfocus lose\nwait 10\nfocus gain\n"
                  "wait 30\nscreenshot refocused.png\n",
                  "/DEBUG"),
              0)
        << programlog();
    const Picture intro = app_test::readpng(dir_ + "/intro.png"), comingin = app_test::readpng(dir_ + "/comingin.png"),
                  menu = app_test::readpng(dir_ + "/menu.png");
    ASSERT_EQ(intro.width, 800);
    EXPECT_GT(changed(comingin, menu, practicemenu), 10000) << "the menu was up";
    for (const char* name : {"comingin.png", "resumed.png", "refocused.png"}) {
        SCOPED_TRACE(name);
        const Picture shot = app_test::readpng(dir_ + "/" + name);
        ASSERT_EQ(shot.width, 800);
        // The piece is in view in the top row and nowhere below it: part of it is above the grid.
        EXPECT_GT(changed(intro, shot, practicetoprow), 20);
        EXPECT_EQ(changed(intro, shot, practicebelowtoprow), 0);
        EXPECT_EQ(changed(intro, shot, practiceabove), 0) << "the frame as it was";
    }
}

class GridFrameCopies : public app_test::ProgramCopies {
protected:
    // The copy's player plays at the slowest fall.
    static void slowplayer(const Copy& c) {
        const std::string path = c.file("P00000.PLR");
        game_playerfile file;
        ASSERT_EQ(file.load(path.c_str()), 0);
        slowest(file.profile.rules);
        ASSERT_EQ(file.save(path.c_str()), 0);
    }
};

// A network game of two in the default skin, on the joining computer: the host's grid on the
// left, its own on the right, both under a frame line at rows 70 and 71 and cells from row 72.
// Above row 67 the desktop keeps the chat lines, shaded once play begins, the line sent written
// at its top left.
constexpr Box networkabove[2] = {{4, 20, 270, 72}, {530, 20, 796, 72}};
constexpr Box networkframe[2] = {{4, 67, 270, 72}, {530, 67, 796, 72}};
constexpr Box networkowntoprow{536, 72, 790, 110};
constexpr Box networkchat{16, 6, 430, 76};
constexpr Box networkchatline{0, 0, 100, 16};

TEST_F(GridFrameCopies, TheChatEntryLeavesNothingOfAPieceComingInOnTheJoiningComputersGridFrames) {
    using namespace mp_test;
    Copy& host = add("HOST", "Ada");
    host.findsnothing = true;
    Copy& join = add("JOIN", "Brian");
    ASSERT_NO_FATAL_FAILURE(slowplayer(host));
    ASSERT_NO_FATAL_FAILURE(slowplayer(join));
    const std::string team = std::string(newteam) + createteam;
    // The host plays on until the joining computer leaves.
    start(host, std::string(settled) + multiplayer + loopbackrow + connectionok + hostbutton + "settle 10\n" + hostok +
                    reachedconfig + "mark insession\n" + team + "waitlog Team \"Brian's team\" added by within 60\n" +
                    readywith({"Brian"}) + gamestarted +
                    "waitlog typeid(message): net_message_destroyplayerorgroup within 300\nquit\n");
    // The intro once the host's grid waits too, then its first piece coming in; Enter opens the
    // chat entry, a line typed and sent with Enter closes it.
    start(join, std::string(settled) + multiplayer + loopbackrow + "waitfile ../HOST/insession within 60\n" +
                    connectionok + firstsession + joinbutton + reachedconfig + team +
                    "waitlog Team \"Ada's team\" added by within 60\n" + readywith({"Ada"}) + gamestarted +
                    "waitlog typeid(message): net_message_game_gridstatechanged within 60\n"
                    "wait 100\nscreenshot intro.png\nwait 600\nscreenshot comingin.png\nkey press Enter\nwait 10\n"
                    "screenshot chat.png\ntype hi\nkey press Enter\nwait 30\nscreenshot chatted.png\nquit\n");
    ASSERT_TRUE(finish());
    const Picture intro = join.picture("intro.png"), comingin = join.picture("comingin.png"),
                  chat = join.picture("chat.png"), chatted = join.picture("chatted.png");
    ASSERT_EQ(intro.width, 800);
    EXPECT_GT(changed(comingin, chat, networkchat), 2000) << "the chat entry was up";
    EXPECT_GT(changed(comingin, chatted, networkchatline), 20) << "the line sent";
    EXPECT_GT(changed(intro, comingin, networkowntoprow), 20) << "its piece coming in";
    EXPECT_GT(changed(intro, chatted, networkowntoprow), 20) << "still coming in";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the host's grid" : "its own grid");
        // The frame as it was at the start, and all above it as it was just before the chat.
        EXPECT_EQ(changed(intro, comingin, networkframe[i]), 0);
        EXPECT_EQ(changed(intro, chatted, networkframe[i]), 0);
        EXPECT_EQ(changed(comingin, chatted, networkabove[i]), 0);
    }
}

} // namespace
