// The score and statistics windows as the first team builds them: the five best players shown
// as points are paid, the score limit's line and the end it brings once, every kind that
// enters play counted, the most frequent first.
#include <climits>
#include <string>
#include "engine/spr/spr_font.h"
#include "game/game_ballkind.h"
#include "game/game_desktop.h"
#include "game/game_gridstate.h"
#include "game/game_messageline.h"
#include "game/game_scorewindow.h"
#include "game/game_statwindow.h"
#include "windows_fixture.h"

namespace {

using namespace windows_test;

class ScoreWindow : public WindowsTest {
protected:
    void TearDown() override {
        if (list.countteams() > 0) list.getteam(0)->destroysystemwindows();
        WindowsTest::TearDown();
    }
    // Teams of one grid each with the players asked for, the skin applied, the first team's
    // system windows built.
    void build(const std::vector<int>& players, int scorelimit = 0) {
        for (size_t i = 0; i < players.size(); ++i) {
            game_team& t = team("Team " + std::to_string(i));
            game_grid& g = addshowngrid(t, players[i]);
            g.rules.scorelimit = scorelimit;
            ASSERT_EQ(apply(t), 0);
            for (int p = 0; p < players[i]; ++p)
                player(g, p).name = ("P" + std::to_string(i) + std::to_string(p)).c_str();
        }
        ASSERT_EQ(list.getteam(0)->CreateSystemWindows(), 0);
    }
    game_scorewindow& scores() { return *static_cast<game_scorewindow*>(list.getscorewindow()); }
    game_statwindow& stats() { return *static_cast<game_statwindow*>(list.getstatwindow()); }
    std::vector<std::string> row(int i) {
        std::vector<std::string> out;
        gui_listbox_item* item = scores().getlist().getitem(i);
        for (int c = 0; item && c < 4; ++c) out.push_back(item->getcolumntext(c).c_str());
        return out;
    }
};

TEST_F(ScoreWindow, TheFirstTeamBuildsTheDesktopWithTheScoresAndStatisticsOnIt) {
    build({1, 1});
    gui_window* desktop = gui->getdesktop();
    ASSERT_NE(dynamic_cast<game_desktop*>(desktop), nullptr);
    EXPECT_EQ(list.getgamedesktop(), desktop);
    EXPECT_EQ(list.getscorewindow()->getparent(), desktop);
    EXPECT_EQ(list.getstatwindow()->getparent(), desktop);
    EXPECT_EQ(desktop->getwidth(), screenw);
    EXPECT_EQ(desktop->getheight(), screenh);
    EXPECT_EQ(scores().getlist().getcolumncount(), 3);
    // Both name themselves in the band above their lists.
    EXPECT_STREQ(scores().gettext().c_str(), "Scores");
    EXPECT_STREQ(stats().gettext().c_str(), "Statistics");
    EXPECT_TRUE(scores().iscaptionshown() && stats().iscaptionshown());
}

TEST_F(ScoreWindow, TheFiveBestPlayersAreListedAsPointsArePaid) {
    build({2, 2, 2});
    scores().setrect(uti_rect(0, 0, 300, 120));
    scores().layout();
    EXPECT_EQ(scores().getlist().getcolumn(1)->getwidth(), 300 - 155);
    const int paid[6] = {30, 600, 10, 450, 200, 5};
    for (int i = 0; i < 6; ++i) list.getplayer(i)->addscore(paid[i], true);
    ASSERT_EQ(scores().getlist().getitemcount(), 5);
    EXPECT_EQ(row(0), (std::vector<std::string>{"1", "P01 (Team 0)", "$600", "0"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"2", "P11 (Team 1)", "$450", "0"}));
    EXPECT_EQ(row(4), (std::vector<std::string>{"5", "P10 (Team 1)", "$10", "0"}));
    // More points change the order at once.
    list.getplayer(5)->addscore(1000, true);
    EXPECT_EQ(row(0)[1], "P21 (Team 2)");
    // A narrow window keeps a player column of 90, where the scores still fit beside it.
    scores().setrect(uti_rect(0, 0, 240, 120));
    scores().layout();
    EXPECT_EQ(scores().getlist().getcolumn(1)->getwidth(), 90);
}

// Where the player column the window asks for would push the scores behind a horizontal scroll
// bar it is narrower; a player and team too long for it are shown by the name alone, and a name
// too long by itself is cut short with an ellipsis.
TEST_F(ScoreWindow, EveryRowFitsItsColumnsAndNamesThatDoNotFitAreShortened) {
    build({1});
    game_player& p = *list.getplayer(0);
    std::string longteam, longname;
    for (int i = 0; i < 10; ++i) longteam += "Analytical Engine ", longname += "Augusta Ada ";
    const struct {
        int width;
        std::string name, team;
        std::string shown; // empty: the name cut short with an ellipsis
    } rows[] = {
        {400, "Ada", "New Team", "Ada (New Team)"},
        {400, "Ada Augusta", longteam, "Ada Augusta"},
        {240, "Ada", longteam, "Ada"},
        {200, "Ada", longteam, "Ada"},
        {200, longname, "New Team", ""},
    };
    spr_font* font = scores().getlist().getfont();
    ASSERT_NE(font, nullptr);
    for (const auto& r : rows) {
        p.name = r.name.c_str();
        list.getteam(0)->name = r.team.c_str();
        scores().setrect(uti_rect(0, 0, r.width, 120));
        scores().layout();
        p.addscore(1, true);
        gui_fancylistbox& box = scores().getlist();
        EXPECT_FALSE(box.ishorzbarshown()) << r.width;
        const std::string shown = row(0).at(1);
        const int room = box.getcolumn(1)->getwidth();
        EXPECT_LT(font->gettextwidth(shown.c_str()), room) << shown;
        if (!r.shown.empty()) {
            EXPECT_EQ(shown, r.shown) << r.width;
        } else {
            ASSERT_GT(shown.size(), 3u);
            EXPECT_EQ(shown.substr(shown.size() - 3), "...");
            EXPECT_EQ(r.name.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
        }
    }
}

TEST_F(ScoreWindow, TheScoreLimitLineCountsDownAndEndsTheGridsGameOnce) {
    build({1, 1}, 100);
    game_grid& g = *list.getgrid(0);
    for (int i = 0; i < 2; ++i) list.getgrid(i)->state = game_gridstate_playing;
    ASSERT_NE(g.scorelimitline, nullptr);
    game_player& p = *list.getplayer(0);
    p.addscore(99, true);
    EXPECT_STREQ(g.scorelimitline->text.c_str(), "1 point needed to win!");
    p.addscore(-9, true);
    EXPECT_STREQ(g.scorelimitline->text.c_str(), "10 points needed to win!");
    p.addscore(10, true);
    EXPECT_EQ(g.state, game_gridstate_finished);
    EXPECT_EQ(p.result.endcause, game_endcause_score);
    EXPECT_EQ(list.getgrid(1)->state, game_gridstate_playing);
    // Later scores do not start the end again.
    g.gameoverclock = 1500;
    list.getplayer(1)->addscore(5, true);
    p.addscore(5, true);
    EXPECT_EQ(g.gameoverclock, 1500);
}

// The points needed are counted wide: a limit at the top of its range over a total below zero
// neither wraps nor ends the game; a total past the limit ends it.
TEST_F(ScoreWindow, ThePointsNeededAtTheEndsOfTheRangeAreCountedWithoutWrapping) {
    build({1, 1}, 100);
    game_grid& g = *list.getgrid(0);
    for (int i = 0; i < 2; ++i) list.getgrid(i)->state = game_gridstate_playing;
    ASSERT_NE(g.scorelimitline, nullptr);
    game_player& p = *list.getplayer(0);
    const struct {
        int limit, score;
        const char* text;
    } cases[] = {
        {INT_MAX, -1, "2147483648 points needed to win!"},
        {INT_MAX, INT_MIN, "4294967295 points needed to win!"},
        {INT_MAX, 0, "2147483647 points needed to win!"},
    };
    for (const auto& c : cases) {
        g.rules.scorelimit = c.limit;
        p.result.score = c.score;
        list.recalcranks();
        EXPECT_STREQ(g.scorelimitline->text.c_str(), c.text);
        EXPECT_EQ(g.state, game_gridstate_playing) << c.text;
    }
    g.rules.scorelimit = 1;
    p.result.score = INT_MAX;
    list.recalcranks();
    EXPECT_EQ(g.state, game_gridstate_finished);
    EXPECT_EQ(g.scorelimitline, nullptr) << "the line goes with the game";
}

TEST_F(ScoreWindow, EveryKindThatEntersPlayIsCountedTheMostFrequentFirst) {
    build({1});
    game_grid& g = *list.getgrid(0);
    for (int kind :
         std::vector<int>{game_ballkind_laser, game_ballkind_bomb, 3, game_ballkind_bomb, game_ballkind_bomb, 3})
        list.countball(g, kind);
    std::vector<std::pair<int, int>> shown;
    for (const game_globalstatentry* e : stats().geticonlist().getsorted()) shown.emplace_back(e->kind, e->count);
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{game_ballkind_bomb, 3}, {3, 2}, {game_ballkind_laser, 1}}));
    EXPECT_EQ(stats().geticonlist().geticoncount(), 3);
    // A restart empties the statistics.
    g.restart();
    EXPECT_TRUE(stats().getentries().empty());
    EXPECT_EQ(stats().geticonlist().geticoncount(), 0);
}

// The window is painted anew whenever its counts change: it says so in the log once.
TEST_F(ScoreWindow, TheStatisticsWindowLogsItsPaintingOnce) {
    build({1});
    logtext().clear();
    for (int i = 0; i < 5; ++i) {
        list.countball(*list.getgrid(0), 3);
        frame();
    }
    const std::string log = logtext();
    const size_t first = log.find("game_statwindow painted...");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("game_statwindow painted...", first + 1), std::string::npos);
}

} // namespace
