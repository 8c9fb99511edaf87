// A player's statistics from the games in their player file.
#include <fstream>
#include <string>
#include <vector>

#include "frontend/closure_gamesummarywin.h"
#include "frontend/game_playerfile.h"
#include "frontend/closure_gamesummarywin.h"
#include "frontend/title_statsdlg.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_module.h"
#include "title_fixture.h"

namespace {

// Writes player files with known games, names one to the statistics dialog and compares the
// sentences in its labels. The record the dialog has loaded also feeds the list of all games, and
// a row of that list opens the summary of one game. The order of calls is the same throughout:
// write the file, setplayerfilename(), then show(). The record holds games oldest first and the
// list shows them newest first, so a row carries the index of its game as user data.
struct Game {
    int score;
    int hours, minutes, seconds;
    const char* date;
};

class TitleStatsDlg : public title_test::TitleTest {
protected:
    // Stops after init() without showing the dialog, so a test can write its player file first and
    // choose when show() runs.
    void open() {
        start();
        dialog = std::make_unique<title_statsdlg>();
        ASSERT_EQ(dialog->init(), 0);
    }
    void TearDown() override {
        // The list of games belongs to the dialog, and both may still hang on the desktop. They
        // are taken off before the dialog is freed, or the desktop would keep pointers to windows
        // that are gone.
        if (app && desktop()) {
            desktop()->removechild(&dialog->getallgames());
            desktop()->removechild(dialog.get());
        }
        dialog.reset();
        title_test::TitleTest::TearDown();
    }
    // A player file with these games, oldest first.
    static void writeplayer(const char* name, const std::vector<Game>& games) {
        game_playerfile record;
        record.clear();
        record.getprofile().name = "Wren";
        for (const Game& g : games) {
            // The record takes over each result through the move, in the order given, so index 0
            // is the oldest game.
            auto r = std::make_unique<game_gameresult>();
            r->score = g.score, r->hours = g.hours, r->minutes = g.minutes, r->seconds = g.seconds;
            r->date = g.date;
            r->gamename = "Classic";
            record.results.push_back(std::move(r));
        }
        ASSERT_EQ(record.save(name), 0);
    }
    std::string label(const char* name) const {
        gui_window* l = dialog->getchild(name);
        // A missing label gives a text that matches no expected sentence, so the check fails
        // readably instead of using a null pointer.
        return l ? l->gettext().c_str() : "(no label)";
    }
    std::unique_ptr<title_statsdlg> dialog;
};

TEST_F(TitleStatsDlg, TheFiguresFollowTheGamesTheFileHolds) {
    struct Case {
        const char* what;
        std::vector<Game> games;
        const char* high;
        const char* average;
        const char* longest;
        const char* total;
    };
    // A score must be higher to replace the best one, which starts at 0: of two games with 300 the
    // first keeps its date, and scores of 0 leave the date empty. A length needs only to be equal,
    // so the later of two games of 1:02:03 is named, and even a game of no length gives its date.
    // The average drops its fraction: 100 + 300 + 300 is 700, and a third of that is shown as 233.
    // Without games it is 0, so nothing may be divided by their number.
    const Case cases[] = {
        {"an equal score keeps the first date",
         {{100, 0, 5, 0, "01/02/26"}, {300, 0, 9, 30, "01/03/26"}, {300, 0, 7, 0, "01/04/26"}},
         "Your personal high score is 300, achieved on 01/03/26.",
         "Your average score is 233.",
         "The longest game you played was 0 hours, 9 mins, 30 secs, on 01/03/26.",
         "You have played a total of 3 game(s)."},
        {"of equally long games the later one counts",
         {{50, 1, 2, 3, "02/01/26"}, {40, 0, 59, 59, "02/02/26"}, {60, 1, 2, 3, "02/03/26"}},
         "Your personal high score is 60, achieved on 02/03/26.",
         "Your average score is 50.",
         "The longest game you played was 1 hours, 2 mins, 3 secs, on 02/03/26.",
         "You have played a total of 3 game(s)."},
        {"no score above 0 leaves the date empty",
         {{0, 0, 0, 0, "03/01/26"}, {0, 0, 0, 0, "03/02/26"}},
         "Your personal high score is 0, achieved on .",
         "Your average score is 0.",
         "The longest game you played was 0 hours, 0 mins, 0 secs, on 03/02/26.",
         "You have played a total of 2 game(s)."},
        {"no games",
         {},
         "Your personal high score is 0, achieved on .",
         "Your average score is 0.",
         "The longest game you played was 0 hours, 0 mins, 0 secs, on .",
         "You have played a total of 0 game(s)."},
    };
    open();
    for (const Case& c : cases) {
        // Each case overwrites the same file and keeps using the same dialog, so the figures are
        // right only if the file is read again and the sums start afresh.
        writeplayer("P00001.PLR", c.games);
        dialog->setplayerfilename("P00001.PLR");
        ASSERT_EQ(dialog->show(), 0);
        EXPECT_EQ(label("IDC_LBL_HIGHSCORE"), c.high) << c.what;
        EXPECT_EQ(label("IDC_LBL_AVGSCORE"), c.average) << c.what;
        EXPECT_EQ(label("IDC_LBL_LONGESTGAME"), c.longest) << c.what;
        EXPECT_EQ(label("IDC_LBL_TOTALGAMES"), c.total) << c.what;
        EXPECT_EQ(gui_module::get()->getmodal(), dialog.get());
        // Only the first case begins with a score of 100, so one picture is taken. The size is
        // tested first because the last case has no game to look at.
        if (c.games.size() == 3 && c.games[0].score == 100) {
            frames(30);
            picture("statistics.png");
        }
    }
}

TEST_F(TitleStatsDlg, AFileThatCannotBeReadCountsAsNoGames) {
    open();
    writeplayer("P00002.PLR", {{900, 2, 0, 0, "04/01/26"}});
    for (const char* name : {"P00009.PLR", "broken.plr"}) {
        // The first name belongs to no file at all; the second gets a file whose content is not a
        // player's record. Both have to end in the same figures.
        if (std::string(name) == "broken.plr") std::ofstream(dir + "/" + name) << "not a player file";
        dialog->setplayerfilename(name);
        // An unreadable file is no error to the caller: show() still returns 0 and the dialog
        // comes up with its zero figures.
        ASSERT_EQ(dialog->show(), 0);
        EXPECT_EQ(label("IDC_LBL_HIGHSCORE"), "Your personal high score is 0, achieved on .") << name;
        EXPECT_EQ(label("IDC_LBL_LONGESTGAME"), "The longest game you played was 0 hours, 0 mins, 0 secs, on .")
            << name;
        EXPECT_EQ(label("IDC_LBL_TOTALGAMES"), "You have played a total of 0 game(s).") << name;
    }
}

TEST_F(TitleStatsDlg, ViewAllOpensTheListOfGamesAndOkSlidesTheStatisticsOut) {
    open();
    writeplayer("P00003.PLR", {{10, 0, 1, 0, "05/01/26"}});
    dialog->setplayerfilename("P00003.PLR");
    ASSERT_EQ(dialog->show(), 0);
    frames(30);
    dialog->oncommand(dialog->getchild("IDC_VIEWALL"), GUI_CMD_CLICK, 0);
    // Compares addresses: the list works on the dialog's own record, not on a copy, so that record
    // has to stay alive while the list is in use.
    EXPECT_EQ(dialog->getallgames().getrecord(), &dialog->getrecord());
    EXPECT_EQ(dialog->getallgames().getparent(), desktop());
    EXPECT_EQ(gui_module::get()->getmodal(), &dialog->getallgames());
    dialog->getallgames().oncommand(dialog->getallgames().getchild("IDC_OK"), GUI_CMD_CLICK, 0);
    // The list leaves the desktop only when its slide has ended, so the parent is checked after
    // enough frames for that.
    frames(40);
    EXPECT_EQ(dialog->getallgames().getparent(), nullptr);
    dialog->oncommand(dialog->getchild("IDC_OK"), GUI_CMD_CLICK, 0);
    frames(40);
    EXPECT_EQ(dialog->getparent(), nullptr);
}

TEST_F(TitleStatsDlg, TheListOfAllGamesShowsTheNewestFirst) {
    open();
    writeplayer("P00004.PLR", {{120, 0, 3, 0, "06/01/26"}, {340, 0, 8, 0, "06/02/26"}, {90, 0, 2, 0, "06/03/26"}});
    dialog->setplayerfilename("P00004.PLR");
    ASSERT_EQ(dialog->show(), 0);
    dialog->oncommand(dialog->getchild("IDC_VIEWALL"), GUI_CMD_CLICK, 0);
    title_allgamesdlg& all = dialog->getallgames();
    gui_fancylistbox* list = all.getlist();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getitemcount(), 3);
    const char* const rows[3][3] = {
        {"06/03/26", "Classic", "90"}, {"06/02/26", "Classic", "340"}, {"06/01/26", "Classic", "120"}};
    for (int r = 0; r < 3; ++r) {
        for (int t = 0; t < 3; ++t) EXPECT_EQ(list->getitem(r)->getcolumntext(t), rows[r][t]) << r << " " << t;
        // With three games row 0 carries 2, row 1 carries 1 and row 2 carries 0. The selected game
        // is found through this number, not through the row's position.
        EXPECT_EQ(list->getitem(r)->getuserdata(), 2 - r) << "where its game lies in the record";
    }
    list->selectitem(1);
    EXPECT_EQ(all.getselectedgame(), dialog->getrecord().results[1].get());
    // A row that names no game of the record gives none.
    list->getitem(1)->setuserdata(7);
    EXPECT_EQ(all.getselectedgame(), nullptr);
    // Puts the valid index back, as the click below needs a game to show.
    list->getitem(1)->setuserdata(1);
    frames(30);
    picture("allgames.png");
    // A click on the selected game shows it in the summary, only to look at.
    all.oncommand(list, GUI_CMD_SELECTEDAGAIN, 0);
    closure_gamesummarywin* summary = all.getsummary();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->getparent(), desktop());
    EXPECT_EQ(gui_module::get()->getmodal(), summary);
    EXPECT_FALSE(summary->isfromfile());
    ASSERT_NE(summary->getresult(), nullptr);
    EXPECT_EQ(summary->getresult()->score, 340);
    EXPECT_FALSE(summary->getchild("IDC_OK")->ishidden());
    summary->oncommand(summary->getchild("IDC_OK"), GUI_CMD_CLICK, 0);
    // No frame runs between OK and this check: the summary goes at once, unlike the list and the
    // statistics, which slide.
    EXPECT_EQ(summary->getparent(), nullptr);
    // Without a record the list is empty.
    all.show(nullptr);
    EXPECT_EQ(list->getitemcount(), 0);
}

// Nothing in a game names it: a game the player did not name is listed by its comment, else by
// its kind and its grid.
TEST_F(TitleStatsDlg, AGameWithoutANameIsListedByItsCommentOrItsKind) {
    struct Case {
        const char *name, *comment;
        // The kinds as the expected texts show them: 0 is a practice game, 1 an adventure level
        // and 2 a network game.
        int gametype;
        const char* listed;
    };
    // The name wins over the comment, and the comment over the kind. The last three rows have
    // neither, so their text is built from the type, width by height and the number of colours,
    // which is shown as balls.
    const Case cases[] = {
        {"Classic", "Close one", 0, "Classic"},      {"", "Close one", 0, "Close one"},
        {"", "", 0, "Practice game, 8x12, 5 balls"}, {"", "", 1, "Adventure level, 8x12, 5 balls"},
        {"", "", 2, "Network game, 8x12, 5 balls"},
    };
    // Built by hand because writeplayer() names each of its games "Classic", and here the name has
    // to vary.
    game_playerfile record;
    record.clear();
    for (const Case& c : cases) {
        auto r = std::make_unique<game_gameresult>();
        r->gamename = c.name, r->gamecomment = c.comment, r->gametype = c.gametype;
        r->width = 8, r->height = 12, r->colours = 5;
        record.results.push_back(std::move(r));
    }
    ASSERT_EQ(record.save("P00005.PLR"), 0);
    open();
    dialog->setplayerfilename("P00005.PLR");
    ASSERT_EQ(dialog->show(), 0);
    dialog->oncommand(dialog->getchild("IDC_VIEWALL"), GUI_CMD_CLICK, 0);
    gui_fancylistbox* list = dialog->getallgames().getlist();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getitemcount(), 5);
    // The list is newest first, so case 0, saved first, stands in row 4 and case 4 in row 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list->getitem(4 - i)->getcolumntext(1), cases[i].listed) << i;
    frames(30);
    picture("allgames-unnamed.png");
}

TEST_F(TitleStatsDlg, ADoubleClickOnAGameShowsItsSummaryToLookAtAndOkGoesBackToTheList) {
    open();
    writeplayer("P00005.PLR", {{120, 0, 3, 0, "06/01/26"}, {340, 0, 8, 0, "06/02/26"}});
    dialog->setplayerfilename("P00005.PLR");
    ASSERT_EQ(dialog->show(), 0);
    dialog->oncommand(dialog->getchild("IDC_VIEWALL"), GUI_CMD_CLICK, 0);
    title_allgamesdlg& all = dialog->getallgames();
    // The summary is there as soon as the list is open, before a game is chosen; whether it is on
    // screen shows in its parent.
    closure_gamesummarywin* summary = all.getsummary();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->getchild("IDC_GOBACK")->ishidden()) << "view only";
    EXPECT_FALSE(summary->getchild("IDC_OK")->ishidden());
    // A single click selects; only a click on the selected row opens the summary.
    all.getlist()->selectitem(1);
    all.oncommand(all.getlist(), GUI_CMD_SELCHANGED, 0);
    EXPECT_EQ(summary->getparent(), nullptr);
    // Row 1 of two holds index 0, the game with 120 points. Mixing up row and index would show the
    // 340 of the newer game.
    all.oncommand(all.getlist(), GUI_CMD_SELECTEDAGAIN, 0);
    ASSERT_EQ(summary->getparent(), desktop());
    EXPECT_EQ(gui_module::get()->getmodal(), summary);
    ASSERT_NE(summary->getresult(), nullptr);
    EXPECT_EQ(summary->getresult()->score, 120) << "the older game, second row";
    EXPECT_FALSE(summary->isfromfile());
    EXPECT_EQ(summary->getplace(), 0) << "a game looked at enters no high score";
    frames(30);
    picture("gamesummary.png");
    summary->oncommand(summary->getchild("IDC_OK"), GUI_CMD_CLICK, 0);
    frames(3);
    EXPECT_EQ(summary->getparent(), nullptr);
    // The summary had taken the modal role from the list, so closing it must give the role back or
    // the list would get no more input.
    EXPECT_EQ(gui_module::get()->getmodal(), &all) << "the list takes the clicks again";
}

} // namespace
