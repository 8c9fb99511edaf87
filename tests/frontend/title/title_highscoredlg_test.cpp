// The high-score list: the stored scores in their order with their portraits, as rows of 55
// pixels; OK closes it.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/spr/spr_manager.h"
#include "frontend/game_playerfile.h"
#include "frontend/title_highscoredlg.h"
#include "frontend/title_highscorelistitem.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"
#include "title_fixture.h"

namespace {

// Runs the high-score dialog on scores that have been saved and loaded again, so what the list
// shows has passed through the settings. store() starts an application, saves the scores and takes
// the application down; open() then starts a new one and builds the dialog on its configuration,
// so a test that needs scores calls store() first. The tests read the rows, portraits and scroll
// position from the dialog's list, and the dialog leaves the desktop before the base class's own
// teardown.
class TitleHighscoreDlg : public title_test::TitleTest {
protected:
    void open() {
        start();
        dialog = std::make_unique<title_highscoredlg>(app->getconfig());
        ASSERT_EQ(dialog->init(), 0);
        ASSERT_NE(dialog->getlist(), nullptr);
    }
    void TearDown() override {
        if (app && desktop()) desktop()->removechild(dialog.get());
        dialog.reset();
        title_test::TitleTest::TearDown();
    }
    // Stores the list as the last run of the program left it.
    void store(const std::vector<MtdHighScoreEntry>& entries) {
        start();
        app->getconfig().highscores = entries;
        app->getconfig().save();
        // The next start() has to read the saved settings afresh, so this application goes first.
        // The archive is reached through a global, not through the application, and is closed on
        // its own before the settings are opened again.
        app.reset();
        screen.reset();
        fio_globalarchive().close();
        reopensettings();
    }
    std::unique_ptr<title_highscoredlg> dialog;
};

TEST_F(TitleHighscoreDlg, TheListShowsTheStoredScoresInTheirOrder) {
    store({{9100, "Wren Halloway", "03/14/26", "PORT0003.s16"},
           {7250, "Silas", "02/01/26", "PORT0007.s16"},
           {4800, "Hattie", "12/24/25", "PORT0099.s16"},
           {900, "Ned", "12/01/25", ""}});
    open();
    ASSERT_EQ(dialog->show(), 0);
    EXPECT_EQ(gui_module::get()->getmodal(), dialog.get());
    gui_fancylistbox& list = *dialog->getlist();
    ASSERT_EQ(list.getitemcount(), 4);
    const char* const rows[4][4] = {{"1", "03/14/26", "Wren Halloway", "9100"},
                                    {"2", "02/01/26", "Silas", "7250"},
                                    {"3", "12/24/25", "Hattie", "4800"},
                                    {"4", "12/01/25", "Ned", "900"}};
    for (int r = 0; r < 4; ++r) {
        auto* row = dynamic_cast<title_highscorelistitem*>(list.getitem(r));
        ASSERT_NE(row, nullptr);
        for (int t = 0; t < 4; ++t) EXPECT_EQ(row->getcolumntext(t), rows[r][t]) << "row " << r << " text " << t;
        EXPECT_EQ(row->getheight(nullptr), title_highscorelistitem::rowheight);
        // A portrait the title archive does not hold, or none, shows the default one.
        ASSERT_NE(row->getportrait(), nullptr) << "row " << r;
        std::string file = row->getportrait()->getfilename().c_str();
        for (char& ch : file) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const std::string want = r == 0 ? "port0003.s16" : r == 1 ? "port0007.s16" : game_playerfile::defaultportrait;
        // Only the end of the name is compared, so a folder in front of it does no harm. The min()
        // keeps a name shorter than the wanted one from wrapping the unsigned start: 5 characters
        // against 12 start at 0 and simply fail to match.
        EXPECT_EQ(file.substr(file.size() - std::min(file.size(), want.size())), want) << "row " << r;
    }
    frames(30);
    picture("highscores.png");

    // Shown again: the rows are made afresh.
    dialog->show();
    // Four again and not eight: the second show() did not add to the rows of the first.
    EXPECT_EQ(list.getitemcount(), 4);
    dialog->oncommand(dialog->getchild("IDC_OK"), GUI_CMD_CLICK, 0);
    frames(40);
    EXPECT_EQ(dialog->getparent(), nullptr);
}

// The list holds whole rows: scrolled to its end, as at its top, no row is cut under the
// heading.
TEST_F(TitleHighscoreDlg, ALongListScrolledToItsEndShowsWholeRows) {
    std::vector<MtdHighScoreEntry> entries;
    for (int i = 0; i < 10; ++i) entries.push_back({9000 - 100 * i, "Wren", "03/14/26", "PORT0003.s16"});
    store(entries);
    open();
    ASSERT_EQ(dialog->show(), 0);
    gui_fancylistbox& list = *dialog->getlist();
    ASSERT_EQ(list.getitemcount(), 10);
    ASSERT_TRUE(list.isvertbarshown());
    EXPECT_EQ(list.getrowsheight() % title_highscorelistitem::rowheight, 0) << list.getrowsheight();
    gui_fancyslider& slider = *list.getvertbar().getslider();
    slider.setposition(slider.getmaximum());
    // No frame runs between moving the slider and reading the rows, so the layout is asked for by
    // hand.
    list.layout();
    EXPECT_EQ(list.getfirstvisible().skip, 0);
    // If four rows fit, the first in view must be index 6, as 6 + 4 = 10.
    EXPECT_EQ(list.getfirstvisible().index + list.getvisiblerows(), 10) << "the last row in view";
}

TEST_F(TitleHighscoreDlg, WithNoStoredScoresTheListIsEmpty) {
    store({});
    open();
    ASSERT_EQ(dialog->show(), 0);
    EXPECT_EQ(dialog->getlist()->getitemcount(), 0);
    frames(30);
    EXPECT_EQ(dialog->getparent(), desktop());
}

TEST_F(TitleHighscoreDlg, ARowDrawsItsFiveColumnsAndNothingBeyond) {
    open();
    title_highscorelistitem row;
    row.setcolumntext(0, "1");
    spr_font* font = app->getsprmanager()->getdefaultfont();
    // The row has text in column 0 alone and no portrait set, yet columns 0 to 4 all report
    // success; column 5, or a missing font, gives -1.
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(row.drawcell(app->getsprmanager(), font, column, uti_rect(0, 0, 60, 55)), 0) << column;
    EXPECT_EQ(row.drawcell(app->getsprmanager(), font, 5, uti_rect(0, 0, 60, 55)), -1);
    EXPECT_EQ(row.drawcell(app->getsprmanager(), nullptr, 0, uti_rect(0, 0, 60, 55)), -1);
}

} // namespace
