// The game summary window: the statistics of one game, the high-score place (entered once),
// the game's name and comment edited into its player file, and the buttons for each kind of game.
#include <algorithm>
#include <climits>
#include <string>

#include "closure_fixture.h"
#include "engine/spr/spr_font.h"
#include "frontend/closure_gamesummarywin.h"
#include "game/game_engine.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"
#include "platform/core/localdate.h"

namespace {

// Shows the game summary window on the real headless application and checks its child windows,
// list rows, player file and high scores. The fixture stores two results in P00001.PLR, with
// `game` last and so the newest, and builds the window without showing it. Each test then calls
// setup and setgame, acts by calling the window's command handler directly, and closes the window
// with one of its buttons. The file holds a copy of `game`, so a test that changes `game` must
// write the file again if the change is to be found there.
class GameSummaryWin : public app_test::ClosureTest {
protected:
    void SetUp() override {
        // The base comes first: it creates the application the window is constructed with, and the
        // game folder the player file is written into.
        ClosureTest::SetUp();
        game.reset();
        // What places in the high scores is the gain, not the final score: 1500 - 300 = 1200.
        game.score = 1500;
        game.startingscore = 300;
        // Three different numbers, so that a mixed-up field would show in the duration text.
        game.hours = 1, game.minutes = 2, game.seconds = 3;
        game.width = 8, game.height = 12, game.colours = 5;
        game.gametype = 0;
        older.reset();
        older.gamename = "Morning";
        // Results go in oldest first, so `game` must stay last to be taken as the newest.
        writeplayer("P00001.PLR", "Ann", "PORT0004.s16", {&older, &game});
        window = std::make_unique<closure_gamesummarywin>(*app);
    }
    void TearDown() override {
        // A test that stopped at a failed assertion leaves the window on the desktop. It is taken
        // off there first, then destroyed, and only then does the base destroy the application the
        // window was built on.
        if (window && window->getparent()) window->getparent()->removechild(window.get());
        window.reset();
        ClosureTest::TearDown();
    }
    // A name the window has no child for counts as not shown, the same as a hidden child.
    bool shown(const char* name) {
        gui_window* w = window->getchild(name);
        return w && !w->ishidden();
    }
    // Rows count from 0. Column 0 holds the label and column 1 the value.
    uti_string value(int row) { return window->getlist()->getitem(row)->getcolumntext(1); }
    // The handler is called without any mouse input, so this works on a button that is hidden too.
    void click(const char* name) { window->oncommand(window->getchild(name), GUI_CMD_CLICK, 0); }
    // The row is selected before the handler hears of it, so the handler finds the new selection
    // in place.
    void select(int row) {
        window->getlist()->selectitem(row);
        window->oncommand(window->getlist(), GUI_CMD_SELCHANGED, 0);
    }
    // The reference is to the fixture's own record, which the next call fills again.
    game_playerfile& reload() {
        record.load("P00001.PLR");
        return record;
    }

    // Fixes the date for the whole test, from before SetUp. The date of the high score entry and
    // the one in the log lines are compared with it.
    plat::ScopedDate today{"03/04/05"};
    game_gameresult game, older;
    game_playerfile record;
    std::unique_ptr<closure_gamesummarywin> window;
};

TEST_F(GameSummaryWin, TheNewestGameOfAFilePlacesInTheHighScoresAndEntersThemOnce) {
    ASSERT_EQ(window->setup(false), 0);
    // No game is given, so what is shown comes from the file's newest result.
    ASSERT_EQ(window->setgame("Ann", "P00001.PLR", nullptr, true), 0);
    EXPECT_EQ(window->getparent(), app->getguimanager()->getdesktop());
    EXPECT_EQ(gui_module::get()->getmodal(), window.get());
    EXPECT_TRUE(window->isfromfile());
    // The high scores start empty, so any gain that counts takes the first place.
    EXPECT_EQ(window->getplace(), 1);
    for (const char* c : {"IDC_HAPPYFACE", "IDC_HAPPYFACE2", "IDC_LBL_HIGHSCORE", "IDC_LBL_PLACED"})
        EXPECT_TRUE(shown(c)) << c;
    EXPECT_STREQ(window->getchild("IDC_LBL_PLACED")->gettext().c_str(), "You have placed 1, with a score of 1200!");
    EXPECT_STREQ(window->getchild("IDC_LBL_PLAYERNAME")->gettext().c_str(), "Ann");
    EXPECT_STREQ(value(3).c_str(), "1 hrs, 2 mins, 3 secs");
    EXPECT_STREQ(value(5).c_str(), "1500");
    EXPECT_STREQ(value(25).c_str(), "8x12, 5 balls");
    // Whole rows only: the last one in view is not cut at the list's bottom.
    gui_fancylistbox& list = *window->getlist();
    // A row takes the height of its item plus the spacing. The height of the rows area must be a
    // whole multiple of this, with room for at least twelve.
    const int row = list.getitem(0)->getheight(list.getfont()) + list.getrowspacing();
    ASSERT_GT(row, 0);
    EXPECT_EQ(list.getrowsheight() % row, 0) << list.getrowsheight() << " for rows of " << row;
    EXPECT_GE(list.getrowsheight() / row, 12);
    click("IDC_GOBACK");
    EXPECT_EQ(window->getparent(), nullptr);
    const app_config& config = app->getconfig();
    ASSERT_EQ(config.highscores.size(), 1u);
    const MtdHighScoreEntry& entry = config.highscores[0];
    EXPECT_EQ(entry.score, 1200);
    EXPECT_STREQ(entry.playername.c_str(), "Ann");
    EXPECT_STREQ(entry.date.c_str(), "03/04/05") << "the day it was shown";
    EXPECT_STREQ(entry.portraitfile.c_str(), "PORT0004.s16");
    // The entry must reach the stored settings as well as the configuration in memory.
    EXPECT_NE(readsettings().find("HighScores="), std::string::npos) << "the configuration was saved";

    // Shown again (the results list, the statistics): no place, and nothing entered twice.
    ASSERT_EQ(window->setgame("Ann", "P00001.PLR", nullptr, true), 0);
    // Place 0 means no place.
    EXPECT_EQ(window->getplace(), 0);
    EXPECT_FALSE(shown("IDC_LBL_PLACED"));
    click("IDC_GOBACK");
    EXPECT_EQ(app->getconfig().highscores.size(), 1u);
}

// What a game gained is counted wide: a result at both ends of the score range places with the
// most a high score holds, not with a wrapped loss.
TEST_F(GameSummaryWin, AGainAcrossTheWholeScoreRangePlacesWithTheMostAHighScoreHolds) {
    // The gain is 2147483647 - (-1) = 2147483648, one more than a 32-bit int holds. Counted in 32
    // bits it would wrap to -2147483648 and not place; the window shows 2147483647.
    game.score = INT_MAX;
    game.startingscore = -1;
    // SetUp stored the game with its earlier scores, so the file has to be written again.
    writeplayer("P00001.PLR", "Ann", "PORT0004.s16", {&older, &game});
    ASSERT_EQ(window->setup(false), 0);
    ASSERT_EQ(window->setgame("Ann", "P00001.PLR", nullptr, true), 0);
    EXPECT_EQ(window->getplace(), 1);
    EXPECT_STREQ(window->getchild("IDC_LBL_PLACED")->gettext().c_str(),
                 "You have placed 1, with a score of 2147483647!");
    click("IDC_GOBACK");
}

// The powerups used, added up: a player file's counters come in inside what a game counts (none
// below 0, none past 99999999), and the total of a game's own is added wide, past an int32.
TEST_F(GameSummaryWin, ThePowerupsUsedAddUpWhateverTheCountersHold) {
    struct Case {
        const char* what;
        int32_t bene, male, other;
        bool fromfile;
        const char* shown[4]; // benevolent, malevolent, other, total
    };
    // The totals add what is shown, after the file's counters were brought into range: 99999999 +
    // 5 + 0 = 100000004. The last case does not pass through a file, so nothing is cut: 2147483647
    // + 1 = 2147483648, which needs more than 32 bits.
    const Case cases[] = {
        {"a file's huge and negative counters", INT_MAX, 5, -7, true, {"99999999", "5", "0", "100000004"}},
        {"a file's counters at the bounds", 99999999, 0, 99999999, true, {"99999999", "0", "99999999", "199999998"}},
        {"a game's own counters", INT_MAX, 1, 0, false, {"2147483647", "1", "0", "2147483648"}},
    };
    const std::string told = "game_playerfile::load: the game of 03/04/05: its count of ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.benevolentused = c.bene, game.malevolentused = c.male, game.otherused = c.other;
        writeplayer("P00001.PLR", "Ann", "PORT0004.s16", {&older, &game});
        // Cleared after the file is written and before it is loaded, so that the log holds this
        // case's load and not an earlier one's.
        clearlog();
        ASSERT_EQ(window->setup(true), 0);
        // The game is given in every case, but when the file is used its counters win: the first
        // case shows 99999999 although the game given still holds 2147483647.
        ASSERT_EQ(window->setgame("Ann", c.fromfile ? "P00001.PLR" : "", &game, c.fromfile), 0);
        EXPECT_STREQ(window->getlist()->getitem(20)->getcolumntext(0).c_str(), "Total Powerups Used");
        // Rows 17 to 20 of the list, counted from 0; the message counts them from 1.
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(value(17 + i).c_str(), c.shown[i]) << "row " << 18 + i;
        const std::string log = logtext();
        // Only the first case has counters out of range in a file. The 5 lies inside the range, so
        // just two lines are expected.
        if (c.bene == INT_MAX && c.fromfile) {
            for (const char* line :
                 {"benevolent powerups used, 2147483647, is outside 0 to 99999999; 99999999 is used.",
                  "other powerups used, -7, is outside 0 to 99999999; 0 is used."})
                EXPECT_NE(log.find(told + line), std::string::npos) << line << "\n" << log;
        } else {
            // Both bounds belong to the range: a counter of exactly 0 or 99999999 is taken without
            // a word in the log.
            EXPECT_EQ(log.find("powerups used"), std::string::npos) << log;
        }
        click("IDC_OK");
    }
}

TEST_F(GameSummaryWin, AGameNotFromAFileIsOnlyShown) {
    struct Case {
        const char* what;
        bool viewonly;
        const char* path;
        bool fromfile;
    };
    // Kept to compare byte for byte at the end: showing games that are not from a file must leave
    // the player file alone.
    const std::string bytes = readfile(dir + "/P00001.PLR");
    std::ofstream(dir + "/P00009.PLR") << "not a player file";
    // The last case asks for a file, but as it does not load, the window falls back to the game
    // given and reports that it is not from a file.
    for (const Case c : {Case{"view only", true, "", false}, Case{"another computer's", false, "", false},
                         Case{"a file that does not load", false, "P00009.PLR", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(window->setup(c.viewonly), 0);
        ASSERT_EQ(window->setgame("Bob", c.path, &game, c.fromfile), 0);
        EXPECT_FALSE(window->isfromfile());
        EXPECT_EQ(window->getplace(), 0);
        for (const char* l : {"IDC_HAPPYFACE", "IDC_HAPPYFACE2", "IDC_LBL_HIGHSCORE", "IDC_LBL_PLACED"})
            EXPECT_FALSE(shown(l)) << l;
        // Rows 0 and 1, the comment and the name, open the text box for a game from a file. Here
        // they must not, and neither must the score in row 5.
        for (int row : {0, 1, 5}) {
            select(row);
            EXPECT_FALSE(shown("IDC_TEXT")) << row;
        }
        // A window set up for viewing only offers OK, the others Go back, never both.
        EXPECT_EQ(shown("IDC_OK"), c.viewonly);
        EXPECT_EQ(shown("IDC_GOBACK"), !c.viewonly);
        click(c.viewonly ? "IDC_OK" : "IDC_GOBACK");
        EXPECT_EQ(window->getparent(), nullptr);
    }
    EXPECT_TRUE(app->getconfig().highscores.empty());
    EXPECT_EQ(readfile(dir + "/P00001.PLR"), bytes);
    EXPECT_EQ(readfile(dir + "/P00009.PLR"), "not a player file") << "an unreadable file is not written over";
}

TEST_F(GameSummaryWin, TheEditedNameAndCommentGoIntoTheFilesNewestGame) {
    ASSERT_EQ(window->setup(false), 0);
    ASSERT_EQ(window->setgame("Ann", "P00001.PLR", nullptr, true), 0);
    // Row 1 is the name and row 0 the comment. Both are edited in one showing, so the second edit
    // must not lose the first.
    for (auto [row, text] : {std::pair{1, "Evening game"}, std::pair{0, "Close one"}}) {
        select(row);
        ASSERT_TRUE(shown("IDC_TEXT"));
        gui_window* box = window->getchild("IDC_TEXT");
        box->settext(text);
        // The change is reported by hand once the box holds the new text, as the handler is what
        // carries it into the list.
        window->oncommand(box, GUI_CMD_TEXTCHANGED, 0);
        EXPECT_STREQ(value(row).c_str(), text) << "the list shows it at once";
    }
    select(2);
    EXPECT_FALSE(shown("IDC_TEXT")) << "only the name and the comment are edited";
    click("IDC_TRYAGAIN");
    const game_playerfile& p = reload();
    // Still two results: the edit changes the newest game in place and does not add another.
    ASSERT_EQ(p.results.size(), 2u);
    EXPECT_STREQ(p.results[1]->gamename.c_str(), "Evening game");
    EXPECT_STREQ(p.results[1]->gamecomment.c_str(), "Close one");
    EXPECT_STREQ(p.results[0]->gamename.c_str(), "Morning") << "the older game as it was";
    EXPECT_EQ(p.results[1]->score, 1500);
}

// Every line of the outcome within the label's width, and the label between the text box and
// the buttons.
void expectfits(closure_gamesummarywin& window) {
    gui_window* line = window.getchild("IDC_LBL_OUTCOME");
    spr_font* font = line->getfont();
    ASSERT_NE(font, nullptr);
    const uti_rect r = line->getrect();
    const std::string text = line->gettext().c_str();
    int lines = 0;
    // The test is <= so that an empty last line counts too. With "a\nb" (size 3), `at` goes 0, 2,
    // 4 and `lines` ends at 2; the last line ends at the text's size, as find meets no further
    // line break.
    for (size_t at = 0; at <= text.size(); ++lines) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string one = text.substr(at, end - at);
        EXPECT_LE(font->gettextwidth(one.c_str()), r.right - r.left) << one;
        at = end + 1;
    }
    EXPECT_GE(r.top, window.getchild("IDC_TEXT")->getrect().bottom) << text;
    // The text's bottom is worked out from its line count, so an outcome of two lines must also
    // end above the buttons.
    EXPECT_LE(r.top + lines * font->getlineheight(), window.getchild("IDC_GOBACK")->getrect().top) << text;
}

TEST_F(GameSummaryWin, TheButtonsAndTheOutcomeFollowTheKindOfGameAndSayWhatEndedALevel) {
    struct Case {
        int type;
        bool levelwon;
        int cause;
        bool okonly;
        const char* tooltip;
        const char* outcome; // null: no line
    };
    const int exit = game_endcause_exit, stuck = game_endcause_stuckout, time = game_endcause_time,
              pieces = game_endcause_pieces, score = game_endcause_score, quit = game_endcause_quit,
              none = game_endcause_none;
    const int adventure = game_gametype_adventure, world = game_gametype_customworld, level = game_gametype_customlevel;
    const char* const map = "Go back to the map screen.";
    const char* const title = "Go back to the title screen.";
    // Only the adventure and the custom world go back to the map and add the second line on a
    // loss. A single custom level returns to the title screen, practice has no outcome line, and a
    // network game has only OK.
    for (const Case c : {
             Case{game_gametype_practice, false, stuck, false, title, nullptr},
             Case{adventure, true, exit, false, map, "Level complete!"},
             Case{adventure, false, stuck, false, map,
                  "Level lost: a piece stuck out above the grid.\nBack to the start of the map."},
             Case{adventure, false, time, false, map, "Level lost: the time ran out.\nBack to the start of the map."},
             Case{adventure, false, pieces, false, map,
                  "Level lost: the pieces ran out.\nBack to the start of the map."},
             Case{adventure, false, quit, false, map, "Level lost: you quit the level.\nBack to the start of the map."},
             Case{adventure, false, score, false, map,
                  "Level lost: the score limit was reached.\nBack to the start of the map."},
             Case{world, false, time, false, map, "Level lost: the time ran out.\nBack to the start of the map."},
             // Ended on no cause this computer knows.
             Case{world, false, none, false, map, "Level lost.\nBack to the start of the map."},
             Case{level, true, exit, false, title, "Level complete!"},
             Case{level, false, stuck, false, title, "Level lost: a piece stuck out above the grid."},
             Case{level, false, pieces, false, title, "Level lost: the pieces ran out."},
             Case{level, false, quit, false, title, "Level lost: you quit the level."},
             Case{game_gametype_network, false, stuck, true, nullptr, nullptr},
         }) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.cause));
        // The kind of game and whether the level was won are read from the application, the cause
        // of the end from the game. All three must be set before setgame.
        app->setgametype(c.type);
        app->setlevelwon(c.levelwon);
        game.endcause = c.cause;
        ASSERT_EQ(window->setup(false), 0);
        ASSERT_EQ(window->setgame("Ann", "", &game, false), 0);
        EXPECT_EQ(shown("IDC_OK"), c.okonly);
        EXPECT_EQ(shown("IDC_GOBACK"), !c.okonly);
        // Try again is offered only where there is something to repeat: not after a level that was
        // won, and not in a network game.
        EXPECT_EQ(shown("IDC_TRYAGAIN"), !c.okonly && !c.levelwon);
        if (c.tooltip) {
            EXPECT_STREQ(window->getchild("IDC_GOBACK")->gettooltip().c_str(), c.tooltip);
        }
        EXPECT_EQ(shown("IDC_LBL_OUTCOME"), c.outcome != nullptr);
        if (c.outcome) {
            EXPECT_STREQ(window->getchild("IDC_LBL_OUTCOME")->gettext().c_str(), c.outcome);
            expectfits(*window);
        }
        // On a won level Try again is hidden, but the handler is called directly and takes the
        // command all the same.
        click(c.okonly ? "IDC_OK" : "IDC_TRYAGAIN");
    }
    // The game just stored in its player file: the file keeps no cause, the game given brings it;
    // a second showing (Try again's game) stands where the first did.
    app->setgametype(adventure);
    app->setlevelwon(false);
    game.endcause = time;
    ASSERT_EQ(window->setup(false), 0);
    ASSERT_EQ(window->setgame("Ann", "P00001.PLR", &game, true), 0);
    ASSERT_TRUE(window->isfromfile());
    EXPECT_STREQ(window->getchild("IDC_LBL_OUTCOME")->gettext().c_str(),
                 "Level lost: the time ran out.\nBack to the start of the map.");
    const uti_rect first = window->getchild("IDC_LBL_OUTCOME")->getrect();
    click("IDC_TRYAGAIN");
    game.endcause = pieces;
    // There is no setup in between, so a label placed relative to where it last stood would have
    // moved by now.
    ASSERT_EQ(window->setgame("Ann", "P00001.PLR", &game, true), 0);
    EXPECT_STREQ(window->getchild("IDC_LBL_OUTCOME")->gettext().c_str(),
                 "Level lost: the pieces ran out.\nBack to the start of the map.");
    const uti_rect again = window->getchild("IDC_LBL_OUTCOME")->getrect();
    EXPECT_EQ(again.top, first.top);
    EXPECT_EQ(again.left, first.left);
    click("IDC_GOBACK");
    // A level's game looked at later (all of a player's games) tells no outcome of its own.
    app->setgametype(game_gametype_adventure);
    app->setlevelwon(false);
    // The application still says a lost adventure level and the game still has its cause; setting
    // the window up for viewing only is what leaves the outcome out.
    ASSERT_EQ(window->setup(true), 0);
    ASSERT_EQ(window->setgame("Ann", "", &game, false), 0);
    EXPECT_FALSE(shown("IDC_LBL_OUTCOME"));
    click("IDC_OK");
}

// A player file keeps no scenario name: the game just ended and stored brings its own.
TEST_F(GameSummaryWin, TheNewestGameOfAFileShowsTheScenarioOfTheGameGiven) {
    // Set after SetUp wrote the file and not written again, so the name can only come from the
    // game handed to setgame.
    game.scenarioname = "Kindling";
    ASSERT_EQ(window->setup(false), 0);
    ASSERT_EQ(window->setgame("Ann", "P00001.PLR", &game, true), 0);
    ASSERT_TRUE(window->isfromfile());
    EXPECT_STREQ(value(26).c_str(), "Kindling");
    EXPECT_STREQ(value(25).c_str(), "8x12, 5 balls");
    click("IDC_GOBACK");
}

} // namespace
