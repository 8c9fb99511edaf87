// The in-game menu over games of several players, run in the real program: a game of two players
// on one computer stands still behind it, while in a network game the game goes on and the menu's
// heading says so; and a grid whose game has ended shows no line about a limit, under the menu
// or not.
#include <string>

#include "app_copies.h"
#include "game/game_rulelimits.h"
#include "multiplayer_scripts.h"

namespace {

using app_test::Copy;
using app_test::Picture;
using namespace mp_test;

using app_test::Box;

// Where the menu's heading stands (its label, with the text's height), centred on the screen.
constexpr Box heading{248, 186, 424, 210};
// The label's right edge: a heading that fits ends before it.
constexpr int headingright = 422;

// As bright as text is (#EEF1FA).
constexpr int pausetextlevel = 600;

// The rightmost column of the box holding a pixel as bright as text; -1 when none does.
int rightmosttext(const Picture& p, const Box& b) {
    for (int x = b.right - 1; x >= b.left; --x)
        for (int y = b.top; y < b.bottom; ++y)
            if (p.brightness(x, y) > pausetextlevel) return x;
    return -1;
}

class GamePauseRun : public app_test::ProgramCopies {
protected:
    // Ada's game ends a moment after it begins: a small board that the fastest pieces fill. The
    // others play at the rules' first speed, far from the end while these runs look. Each game
    // has a piece limit, whose line shows at the bottom of the grid while it plays.
    static void rules(const Copy& c, const char* file, bool quick) {
        game_playerfile p;
        ASSERT_EQ(p.load(c.file(file).c_str()), 0);
        game_rules& r = p.profile.rules;
        if (quick) {
            r.width = 6;
            r.height = 6;
            for (int32_t& speed : r.fallspeeds) speed = game_rulelimitof(r, &r.fallspeeds[0])->maximum;
        }
        r.piecelimit = quick ? 120 : 500;
        ASSERT_EQ(p.save(c.file(file).c_str()), 0);
    }
    // Team configuration: a team for the selected player (the first), then for the second row's.
    static std::string twoteams() {
        return std::string(newteam) + createteam + "mouse click 648 213\nsettle 10\n" + newteam + createteam;
    }
    // Once Ada's game has ended and its sequence has run, the menu: two pictures a second apart
    // once it has slid in.
    static std::string menu() {
        return "waitlog game_grid::gameover: the game of Ada is over within 120\nwait 450\n"
               "screenshot before1.png\nwait 70\nscreenshot before2.png\n"
               "key press Escape (ESC)\nwait 30\nscreenshot menu1.png\nwait 70\nscreenshot menu2.png\n";
    }
};

TEST_F(GamePauseRun, OneComputersGameStandsStillUnderTheMenuAndANetworkGameGoesOn) {
    // Two players on one computer.
    Copy& solo = add("SOLO", "Ada");
    writeplayer(solo, "P00001.PLR", "Brian");
    rules(solo, "P00000.PLR", true);
    rules(solo, "P00001.PLR", false);
    start(solo, std::string(settled) + multiplayer + connectionok + reachedconfig + twoteams() +
                    "mouse click 700 528\n" + gamestarted + menu() + "quit\n");
    // Ada on the host, Brian joining: each opens the menu once Ada's game is over.
    Copy& host = add("HOST", "Ada");
    host.findsnothing = true;
    rules(host, "P00000.PLR", true);
    Copy& joiner = add("JOIN", "Brian");
    rules(joiner, "P00000.PLR", false);
    start(host, std::string(settled) + multiplayer + loopbackrow + connectionok + hostbutton + "settle 10\n" + hostok +
                    reachedconfig + "mark insession\n" + newteam + createteam + readywith({"Brian"}) + gamestarted +
                    menu() + "mark done\nwaitfile ../JOIN/done within 60\nquit\n");
    start(joiner, std::string(settled) + multiplayer + loopbackrow + "waitfile ../HOST/insession within 60\n" +
                      connectionok + firstsession + joinbutton + reachedconfig + newteam + createteam +
                      readywith({"Ada"}) + gamestarted + menu() + "mark done\nwaitfile ../HOST/done within 60\nquit\n");
    ASSERT_TRUE(finish());

    // The two-grid layout: Ada's window at the left, Brian's at the right (the menu covers its
    // left edge); the bottom strip of each, where its piece limit's line stands.
    constexpr Box ada{33, 136, 230, 343}, brian{570, 72, 790, 408};
    constexpr Box adaline{36, 300, 236, 340}, brianline{540, 376, 786, 406};
    const Picture solomenu = solo.picture("menu1.png");
    {
        SCOPED_TRACE("one computer");
        const Picture before1 = solo.picture("before1.png"), before2 = solo.picture("before2.png"),
                      menu2 = solo.picture("menu2.png");
        ASSERT_EQ(menu2.width, 800);
        EXPECT_GT(app_test::changed(before1, before2, brian), 50) << "Brian's game runs before the menu";
        EXPECT_GT(app_test::changed(before2, solomenu, heading), 500) << "the menu is up";
        EXPECT_EQ(app_test::changed(solomenu, menu2, brian), 0) << "and the game stands still under it";
        EXPECT_EQ(app_test::changed(solomenu, menu2, ada), 0);
        // The finished grid has no line about its limit; the grid still playing has its own.
        EXPECT_GT(app_test::brighter(before2, brianline, pausetextlevel), 30);
        for (const Picture* p : {&before2, &solomenu, &menu2})
            EXPECT_EQ(app_test::brighter(*p, adaline, pausetextlevel), 0);
    }
    for (const Copy* c : {&host, &joiner}) {
        SCOPED_TRACE(c->name);
        const Picture menu1 = c->picture("menu1.png"), menu2 = c->picture("menu2.png");
        ASSERT_EQ(menu2.width, 800);
        // The heading is not the one of a game that waits, and it ends inside its label.
        EXPECT_GT(app_test::changed(solomenu, menu1, heading), 100);
        EXPECT_GT(rightmosttext(menu1, heading), heading.left);
        EXPECT_LT(rightmosttext(menu1, heading), headingright - 4);
        if (c == &joiner) {
            EXPECT_GT(app_test::changed(menu1, menu2, brian), 50) << "Brian's game goes on under the menu";
        }
    }
    // On the host Ada's grid is its own, finished, and under the menu plays no more.
    for (const char* name : {"before2.png", "menu1.png", "menu2.png"})
        EXPECT_EQ(app_test::brighter(host.picture(name), adaline, pausetextlevel), 0);
}

} // namespace
