// The rules window: the sliders show and edit a working copy of the rules it is opened on, OK
// writes the copy back (and a practice game then runs with it), Cancel keeps the old rules; the
// rules files of the folder are listed and read, and a damaged or vanished one says why and
// changes nothing; on the team configuration screen OK gives every grid of the team the rules.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/uti/uti_byteblob.h"
#include "frontend/closure_gamesummarywin.h"
#include "frontend/game_playerfile.h"
#include "frontend/net_message_closure_stats.h"
#include "frontend/state_game.h"
#include "frontend/state_teamconfig.h"
#include "frontend/state_titlescreen.h"
#include "frontend/teamcfg_screen.h"
#include "frontend/title_gamesetupwin.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"
#include "platform/fs/file.h"
#include "platform/input/headless_input.h"
#include "platform/input/key_codes.h"
#include "title_fixture.h"

namespace {

using sliderrange = title_gamesetupwin::sliderspec;

// The sliders by what they edit, in the order of the window's table.
enum sliderindex { width, height, colours, singleball, fill, startspeed };

// A window that notes what its children told it.
class recorder : public gui_window {
public:
    int finished = 0, lastdata = -1;
    int oncommand(gui_window*, int code, int data) override {
        if (code == GUI_CMD_CHILDFINISHED) ++finished, lastdata = data;
        return 0;
    }
};

class recscreen : public teamcfg_screen {
public:
    int refreshes = 0;
    void refreshlists() override { ++refreshes; }
};

// A rules file of that name and size in the test's folder, with what more sets.
void writerules(const std::string& file, const char* name, int w, int h = 15,
                const std::function<void(game_rules&)>& more = nullptr) {
    game_rules r;
    r.name = name;
    r.width = w;
    r.height = h;
    if (more) more(r);
    const int fd = plat::open_file(file, plat::OpenMode::create);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(r.savetofile(fd), 0);
    ::close(fd);
}

class TitleGameSetupWin : public title_test::TitleTest {
protected:
    void open(game_rules& rules) {
        if (!app) start();
        if (!window) {
            window = std::make_unique<title_gamesetupwin>();
            ASSERT_EQ(window->init(), 0);
        }
        ASSERT_EQ(window->showforplayer(rules, &opener), 0);
        for (const sliderrange& s : title_gamesetupwin::sliders) ASSERT_NE(slider(s.slider), nullptr) << s.slider;
        ASSERT_NE(list(), nullptr);
    }
    void TearDown() override {
        if (app && desktop()) desktop()->removechild(window.get());
        window.reset();
        title_test::TitleTest::TearDown();
    }
    gui_fancyslider* slider(const char* name) const { return dynamic_cast<gui_fancyslider*>(window->getchild(name)); }
    gui_fancyslider& slider(sliderindex i) const { return *slider(title_gamesetupwin::sliders[i].slider); }
    std::string label(sliderindex i) const {
        gui_window* l = window->getchild(title_gamesetupwin::sliders[i].label);
        return l ? l->gettext().c_str() : "(none)";
    }
    gui_fancylistbox* list() const { return dynamic_cast<gui_fancylistbox*>(window->getchild("IDC_LIST")); }
    // The slider moved to p, as a drag tells the window.
    void move(sliderindex i, int p) {
        slider(i).setposition(p);
        window->oncommand(&slider(i), GUI_CMD_MOVED, 0);
    }
    void press(const char* button) { window->oncommand(window->getchild(button), GUI_CMD_CLICK, 0); }
    // The row of the list picked, as a click tells the window.
    void choose(int row) {
        list()->selectitem(row);
        window->oncommand(list(), GUI_CMD_SELCHANGED, 0);
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < list()->getitemcount(); ++i) out.push_back(list()->getitem(i)->getcolumntext(0).c_str());
        return out;
    }

    // A player file for Ada in the paper skin (drawn into the folder).
    void paperplayer(game_playerfile& file) {
        ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
        std::filesystem::copy_file(app_test::paperskin(), dir + "/paper.skn",
                                   std::filesystem::copy_options::overwrite_existing);
        file.clear();
        file.profile.name = "Ada";
        file.profile.skinfile = "paper.skn";
    }
    // The file saved as it stands and the practice game it starts: its first grid once the
    // grids have started; null (after a failure) when they did not.
    game_grid* practise(game_playerfile& file) {
        EXPECT_EQ(file.save("P00000.PLR"), 0);
        frames(40);
        EXPECT_TRUE(app->gettitlescreen().startpractice("P00000.PLR", false)) << logtext();
        for (int i = 0; i < 300 && !app->getgame().gridsstarted(); ++i) frames(1);
        EXPECT_TRUE(app->getgame().gridsstarted()) << logtext();
        return app->getgame().gridsstarted() ? app->getteamlist().getgrid(0) : nullptr;
    }

    recorder opener;
    std::unique_ptr<title_gamesetupwin> window;
};

TEST_F(TitleGameSetupWin, TheSlidersHaveTheirRangesAndShowTheRulesTheWindowOpensOn) {
    game_rules rules;
    open(rules);
    struct Case {
        sliderindex slider;
        int minimum, maximum, position;
        const char* label;
    };
    // The default rules; the single-ball share is shown as a percentage.
    const Case cases[] = {{width, 5, 60, 10, "10"},        {height, 5, 60, 15, "15"}, {colours, 2, 7, 7, "7"},
                          {singleball, 0, 100, 10, "10%"}, {fill, 0, 100, 0, "0%"},   {startspeed, 0, 9, 0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(title_gamesetupwin::sliders[c.slider].slider);
        EXPECT_EQ(slider(c.slider).getminimum(), c.minimum);
        EXPECT_EQ(slider(c.slider).getmaximum(), c.maximum);
        EXPECT_EQ(slider(c.slider).getposition(), c.position);
        EXPECT_EQ(label(c.slider), c.label);
    }
    EXPECT_EQ(window->getparent(), desktop());
    EXPECT_EQ(gui_module::get()->getmodal(), window.get());
}

TEST_F(TitleGameSetupWin, OkKeepsTheSlidersValuesEvenAtTheirEndsAndCancelKeepsTheOldRules) {
    struct Case {
        int position; // every slider goes here, then to its nearest end
        bool ok;
        int width, height, colours, singleball, fill, startspeed; // the target's afterwards
        const char* widthlabel;
    };
    // Out of range a slider is read back at its end.
    const Case cases[] = {
        {1000, true, 60, 60, 7, 100, 100, 9, "60"},
        {-1000, true, 5, 5, 2, 0, 0, 0, "5"},
        {1000, false, 10, 15, 7, 10, 0, 0, "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << (c.ok ? " OK" : " Cancel"));
        game_rules rules;
        rules.name = "Mine";
        open(rules);
        opener.finished = 0;
        for (sliderindex i : {width, height, colours, singleball, fill, startspeed}) move(i, c.position);
        EXPECT_EQ(label(width), c.widthlabel);
        EXPECT_EQ(rules.width, 10) << "nothing changes before OK";
        // By the mouse, once the window has come in.
        frames(30);
        click(*window->getchild(c.ok ? "IDC_OK" : "IDC_CANCEL"));
        EXPECT_EQ(rules.width, c.width);
        EXPECT_EQ(rules.height, c.height);
        EXPECT_EQ(rules.colours, c.colours);
        EXPECT_EQ(rules.singleballpercent, c.singleball);
        EXPECT_EQ(rules.fillpercent, c.fill);
        EXPECT_EQ(rules.startspeedlevel, c.startspeed);
        EXPECT_EQ(std::string(rules.name.c_str()), "Mine");
        EXPECT_EQ(opener.finished, 1) << "the opener is told";
        EXPECT_EQ(opener.lastdata, c.ok ? 1 : 0);
        EXPECT_EQ(gui_module::get()->getmodal(), &opener);
        frames(40);
        EXPECT_EQ(window->getparent(), nullptr) << "slid out";
    }
}

TEST_F(TitleGameSetupWin, TheRulesFilesAreListedAndAChosenOneIsReadIntoTheSliders) {
    writerules("wide.rul", "Wide", 40, 30);
    writerules("narrow.RUL", "Narrow", 3, 15);
    writerules("twin1.rul", "Mine", 20);
    writerules("twin2.rul", "Mine", 24);
    std::filesystem::create_directory(dir + "/folder.rul");
    writerules("other.txt", "Other", 12);
    game_rules rules;
    rules.name = "Mine";
    open(rules);
    const std::vector<std::string> want = {"folder.rul (cannot be read)", "Narrow (narrow.RUL)", "Mine (twin1.rul)",
                                           "Mine (twin2.rul)", "Wide (wide.rul)"};
    EXPECT_EQ(rows(), want);
    EXPECT_EQ(list()->getselectedindex(), 3) << "the later of the two of the rules' name";
    EXPECT_EQ(std::string(list()->getitem(4)->getcolumntext(1).c_str()), "wide.rul");

    choose(4);
    frames(30);
    picture("gsetup.png");
    EXPECT_EQ(slider(width).getposition(), 40);
    EXPECT_EQ(label(height), "30");
    EXPECT_EQ(std::string(window->getworkingrules().name.c_str()), "Wide");
    // A width below the slider's range puts the slider at its end, which is read back.
    choose(1);
    EXPECT_EQ(window->getworkingrules().width, 5);
    EXPECT_EQ(label(width), "5");
    press("IDC_OK");
    EXPECT_EQ(rules.width, 5);
    EXPECT_EQ(std::string(rules.name.c_str()), "Narrow");
}

// A rules file of an earlier build, holding a fall and a width no game plays, is listed by its
// name and chosen without a word: read as a player file's rules are, brought inside.
TEST_F(TitleGameSetupWin, ARulesFileHoldingWhatNoGamePlaysIsChosenBroughtInside) {
    writerules("old.rul", "Old", 2, 15, [](game_rules& old) {
        old.colours = 4;
        old.fallspeeds[0] = 50;
    });
    game_rules rules;
    open(rules);
    ASSERT_EQ(rows(), std::vector<std::string>{"Old (old.rul)"});
    frames(30);
    EXPECT_EQ(told([&] { choose(0); }), "");
    const game_rules& working = window->getworkingrules();
    EXPECT_EQ(std::string(working.name.c_str()), "Old");
    EXPECT_EQ(working.colours, 4);
    EXPECT_EQ(working.fallspeeds[0], 70);
    EXPECT_GE(working.width, 3);
    press("IDC_OK");
    EXPECT_EQ(rules.fallspeeds[0], 70);
    EXPECT_EQ(rules.colours, 4);
}

// A rules file that does not read whole (cut, zeroed, with more after its end, gone since the
// list was made, or no file at all) is listed all the same; chosen, it says why in a box and the
// rules stay as they were, piece orders and all.
TEST_F(TitleGameSetupWin, ADamagedRulesFileChosenSaysWhyAndChangesNothing) {
    game_rules cut;
    cut.name = "Cut";
    cut.singleballpercent = 40;
    uti_byteblob whole;
    ASSERT_EQ(cut.save(whole), 0);
    const std::string record(whole.getdataptr(), whole.getdataptr() + whole.getsize());
    auto put = [&](const char* file, const std::string& bytes) {
        std::ofstream(dir + "/" + file, std::ios::binary | std::ios::trunc) << bytes;
    };
    put("cut.rul", record.substr(0, 4 + 4 + 4 + 4 + (4 + 3) + 4));
    put("zero.rul", std::string(record.size(), '\0'));
    put("more.rul", record + "more");
    writerules("gone.rul", "Gone", 50);
    std::filesystem::create_directory(dir + "/folder.rul");
    ASSERT_EQ(::mkfifo((dir + "/pipe.rul").c_str(), 0644), 0);
    writerules("good.rul", "Good", 30);
    game_rules rules;
    rules.width = 12;
    rules.name = "Mine";
    open(rules);
    const std::vector<std::string> want = {
        "cut.rul (cannot be read)",  "folder.rul (cannot be read)", "Gone (gone.rul)",          "Good (good.rul)",
        "more.rul (cannot be read)", "pipe.rul (cannot be read)",   "zero.rul (cannot be read)"};
    ASSERT_EQ(rows(), want);
    std::filesystem::remove(dir + "/gone.rul");
    const game_rules& working = window->getworkingrules();
    const size_t orders = working.playerorder.items.size();
    ASSERT_GT(orders, 0u);
    frames(30);
    struct Case {
        int row;
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {0, "cut.rul", "it ends early"},
        {1, "folder.rul", "it is a folder, not a file"},
        {2, "gone.rul", "it does not exist"},
        {4, "more.rul", "more follows its end"},
        {5, "pipe.rul", "it is a pipe, not a file"},
        {6, "zero.rul", "more follows its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(told([&] { choose(c.row); }), std::string("The rules file ") + c.file + " could not be read (" +
                                                    c.why + "). The rules stay as they were.");
        EXPECT_EQ(working.width, 12);
        EXPECT_EQ(working.singleballpercent, 10);
        EXPECT_EQ(std::string(working.name.c_str()), "Mine");
        EXPECT_EQ(working.playerorder.items.size(), orders) << "the piece orders kept";
        EXPECT_EQ(list()->getselecteditem(), nullptr) << "the row is not left chosen";
        EXPECT_EQ(gui_module::get()->getmodal(), window.get()) << "the window takes the input again";
    }
    EXPECT_EQ(told([&] { choose(3); }), "");
    EXPECT_EQ(std::string(working.name.c_str()), "Good");
    press("IDC_OK");
    EXPECT_EQ(rules.width, 30);
}

TEST_F(TitleGameSetupWin, RulesAdjustedWithTheSlidersAreTheRulesOfTheNextPracticeGame) {
    game_playerfile file;
    ASSERT_NO_FATAL_FAILURE(paperplayer(file));
    ASSERT_EQ(file.save("P00000.PLR"), 0);
    ASSERT_EQ(file.load("P00000.PLR"), 0);
    open(file.profile.rules);
    move(width, 8);
    // The height by the mouse: a press in the middle of its slider.
    frames(30);
    click(slider(height));
    const int chosenheight = slider(height).getposition();
    EXPECT_GT(chosenheight, 20);
    EXPECT_EQ(label(height), std::to_string(chosenheight));
    move(colours, 4);
    move(fill, 50);
    press("IDC_OK");
    game_grid* grid = practise(file);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rules.width, 8);
    EXPECT_EQ(grid->getcolumns(), 8);
    EXPECT_EQ(grid->getrows(), chosenheight);
    EXPECT_EQ(grid->rules.colours, 4);
    EXPECT_EQ(grid->rules.fillpercent, 50);
}

// The rules window lets a player ask for up to 60 columns; a grid holds 32. The game's result,
// its summary and its statistics say the grid that was played, as a level's do.
TEST_F(TitleGameSetupWin, APracticeGameWiderThanAGridRecordsTheGridItPlayed) {
    game_playerfile file;
    ASSERT_NO_FATAL_FAILURE(paperplayer(file));
    open(file.profile.rules);
    move(width, 60);
    move(height, 20);
    move(colours, 5);
    press("IDC_OK");
    game_grid* grid = practise(file);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getcolumns(), 32) << "the most a grid holds";
    EXPECT_EQ(grid->getrows(), 20);
    ASSERT_EQ(grid->players.size(), 1u);
    const auto* player = dynamic_cast<const game_player*>(grid->players[0].get());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->result.width, 32);
    EXPECT_EQ(player->result.height, 20);
    uti_string items[closure_gamesummarywin::row_count], values[closure_gamesummarywin::row_count];
    closure_gamesummarywin::describe(player->result, items, values);
    EXPECT_STREQ(items[25].c_str(), "Grid Settings");
    EXPECT_STREQ(values[25].c_str(), "32x20, 5 balls");
    net_message_closure_stats stats;
    stats.fill(*player, "");
    EXPECT_EQ(stats.result.width, 32);
    EXPECT_NE(logtext().find("game_grid::applyenvironment: the rules' grid of 60 x 20 is played on 32 x 20."),
              std::string::npos);
}

TEST_F(TitleGameSetupWin, OkOnTheTeamScreenGivesEveryGridOfTheTeamTheRulesUnlessTheTeamHasGone) {
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the team has gone" : "the team is there");
        if (!app) start();
        game_teamlist teams;
        game_team* team = teams.addteam();
        ASSERT_NE(team, nullptr);
        team->guid = plat::create_guid();
        ASSERT_NE(team->addgrid(), nullptr);
        ASSERT_NE(team->addgrid(), nullptr);
        state_teamconfig state(teams);
        recscreen screen;
        if (!window) {
            window = std::make_unique<title_gamesetupwin>();
            ASSERT_EQ(window->init(), 0);
        }
        game_rules& first = team->getgrid(0)->rules;
        ASSERT_EQ(window->showforteam(first, &screen, team, &state), 0);
        move(width, 33);
        if (gone) teams.clear();
        press("IDC_OK");
        if (!gone) {
            EXPECT_EQ(first.width, 33);
            EXPECT_EQ(team->getgrid(1)->rules.width, 33);
        }
        EXPECT_EQ(screen.refreshes, gone ? 0 : 1);
        frames(40);
        EXPECT_EQ(window->getparent(), nullptr);
    }
}

} // namespace
