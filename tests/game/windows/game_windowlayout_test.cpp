// The windows of a game placed by the skin's table: the table for the number of grids, the
// chat band of a network game kept free, a missing place leaving the rest placed, and the fixed
// places of an adventure level.
#include "game/game_gridstate.h"
#include "windows_fixture.h"

namespace {

using namespace windows_test;

class WindowLayout : public WindowsTest {
protected:
    void TearDown() override {
        game_getengine().gametype = game_gametype_practice;
        WindowsTest::TearDown();
    }
    // A node of the table with its rectangle in ten-thousandths.
    static void at(skinbuilder& skin, const std::string& table, const std::string& node, int x1, int y1, int x2,
                   int y2) {
        const std::string path = "Window Positions\\" + table + "\\" + node;
        skin.key(path, "X1", std::to_string(x1), 2);
        skin.key(path, "Y1", std::to_string(y1), 2);
        skin.key(path, "X2", std::to_string(x2), 2);
        skin.key(path, "Y2", std::to_string(y2), 2);
    }
    static void expectrect(const uti_rect& r, int l, int t, int right, int b, const std::string& what) {
        EXPECT_EQ(r.left, l) << what;
        EXPECT_EQ(r.top, t) << what;
        EXPECT_EQ(r.right, right) << what;
        EXPECT_EQ(r.bottom, b) << what;
    }
    // Windows of a grid: its grid window's place is narrowed to the grid, so a plain window is
    // used in its place where a test looks at the rectangle alone.
    gui_window* nextof(int grid, int player = 0) {
        return dynamic_cast<gui_window*>(list.getgrid(grid)->players.at(size_t(player))->getnextpieceview());
    }
};

TEST_F(WindowLayout, TheTableForTheNumberOfGridsPlacesTheWindowsAndLeavesAMissingOrDamagedPlaceAlone) {
    skinbuilder skin;
    fullskin(skin, "layout");
    // One team of two grids reads "2-team"; the other tables would put everything elsewhere.
    at(skin, "1-team", "Next Piece 1", 0, 0, 100, 100);
    at(skin, "2-team", "Next Piece 1", 1000, 2000, 3000, 4000);
    at(skin, "2-team", "Next Piece 2", 5000, 5000, 7500, 10000);
    // "Next Piece 3" is missing and the grid's places lie outside any screen: those windows
    // stay where they were.
    at(skin, "2-team", "Grid 1", -5, 0, 2147483647, 10000);
    at(skin, "2-team", "Powerup 1", 0, 0, 10001, 100);
    ASSERT_TRUE(skin.save("layout.skn"));
    game_team& t = team("Team", "layout");
    addshowngrid(t, 1);
    addshowngrid(t, 2);
    ASSERT_EQ(apply(t), 0);
    nextof(1, 1)->setrect(uti_rect(1, 2, 3, 4));
    gui_window& shop = shopwindow(0);
    shop.setrect(uti_rect(5, 6, 7, 8));
    for (int type : {game_gametype_practice, game_gametype_network}) {
        game_getengine().gametype = type;
        ASSERT_EQ(list.positionwindows(t.getskintree()), 0);
        // In a network game four lines of the font (7 pixels) stay free at the top.
        const int band = type == game_gametype_network ? 4 * 7 : 0;
        const int h = screenh - band;
        expectrect(nextof(0)->getrect(), 32, 2000 * h / 10000 + band, 96, 4000 * h / 10000 + band, "first");
        expectrect(nextof(1)->getrect(), 160, 5000 * h / 10000 + band, 240, h + band, "second");
        expectrect(nextof(1, 1)->getrect(), 1, 2, 3, 4, "third");
        expectrect(shop.getrect(), 5, 6, 7, 8, "shop");
        EXPECT_TRUE(logged("the place of Grid 1 lies outside the screen."));
        EXPECT_EQ(nextof(0)->getparent(), gui->getdesktop());
        EXPECT_TRUE(logged("the layout has no place for Next Piece 3."));
    }
}

TEST_F(WindowLayout, AnAdventureLevelPlacesTheFirstGridsWindowsAtFixedFractions) {
    skinbuilder skin;
    fullskin(skin, "adv");
    at(skin, "Adventure", "Next Piece 1", 0, 0, 10000, 10000);
    ASSERT_TRUE(skin.save("adv.skn"));
    game_team& t = team("Team", "adv");
    addshowngrid(t, 1, 10, 12);
    ASSERT_EQ(apply(t), 0);
    for (int type : {game_gametype_adventure, game_gametype_customlevel, game_gametype_customworld}) {
        game_getengine().gametype = type;
        ASSERT_EQ(list.positionwindows(t.getskintree()), 0);
        expectrect(nextof(0)->getrect(), int(0.431 * screenw), int(0.028 * screenh), int(0.576 * screenw),
                   int(0.208 * screenh), "next piece");
        // The grid window keeps to its grid inside its place.
        const uti_rect g = window(0).getrect();
        EXPECT_GE(g.left, int(0.238 * screenw));
        EXPECT_LE(g.right, int(0.988 * screenw));
        EXPECT_GE(g.top, int(0.2184 * screenh));
        EXPECT_LE(g.bottom, int(0.9684 * screenh));
    }
}

} // namespace
