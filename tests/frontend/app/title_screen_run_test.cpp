// The real program on its title screen, driven by scripts in a game folder holding two player
// files: the players listed, a player deleted after the question, a portrait chosen and kept,
// and the command line's practice start.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_run.h"
#include "frontend/game_playerfile.h"
#include "frontend/title_desktop.h"

namespace {

using app_test::changed;
using app_test::Picture;
using app_test::readpng;

class TitleScreenRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        const std::filesystem::path back = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        for (const auto& [file, name] : {std::pair{"P00000.PLR", "Ada"}, std::pair{"P00001.PLR", "Brian"}}) {
            game_playerfile p;
            p.clear();
            p.profile.name = name;
            p.portraitfile = "PORT0001.s16";
            ASSERT_EQ(p.save(file), 0);
        }
        std::filesystem::current_path(back);
    }
    void removelog() const {
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (isopallog(e.path().filename().string())) std::filesystem::remove(e.path());
    }
    static bool isopallog(std::string n) {
        for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
        return n == "OPAL.LOG";
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }
    // The program's log, whatever the letter case of its name.
    std::string log() const {
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            if (isopallog(e.path().filename().string())) return app_test::readfile(e.path().string());
        }
        return std::string();
    }
};

// Where the script reaches things on the 800 x 600 title screen.
const char* const titlesettled = "wait 4\nsettle 10\n";
const char* const secondrow = "mouse click 300 240\n";
const char* const deletebutton = "mouse click 680 320\n";
const char* const editbutton = "mouse click 680 280\n";
// The player setup window's OK and its portrait button.
const char* const titlesetupok = "mouse click 521 370\nsettle 10\n";
const char* const titlechangeportrait = "mouse click 597 162\nsettle 10\n";
// The welcome's Later.
const char* const welcomelater = "mouse click 470 353\nsettle 10\n";

TEST_F(TitleScreenRun, TheTitlesLeadToTheTitleScreenShowingEveryPlayer) {
    ASSERT_EQ(run(std::string(titlesettled) + "screenshot players.png\n", "/DEBUG"), 0);
    // Files that are no player files are left out: once the box that names them and the welcome
    // are closed, the list is empty.
    std::ofstream(dir_ + "/P00000.PLR", std::ios::trunc) << "not a player";
    std::ofstream(dir_ + "/P00001.PLR", std::ios::trunc) << "";
    ASSERT_EQ(run(std::string(titlesettled) + "key press Enter\nsettle 10\n" + welcomelater + "screenshot empty.png\n"),
              0);
    const Picture players = readpng(dir_ + "/players.png"), empty = readpng(dir_ + "/empty.png");
    ASSERT_EQ(players.width, 800);
    ASSERT_EQ(empty.width, 800);
    EXPECT_NE(log().find("Entered state_titlescreen::init()"), std::string::npos);
    // Two rows of 110 pixels from the top of the list; the buttons are the same either way.
    EXPECT_GT(changed(players, empty, 20, 60, 550, 170), 2000) << "the first player";
    EXPECT_GT(changed(players, empty, 20, 180, 550, 280), 2000) << "the second player";
    EXPECT_EQ(changed(players, empty, 20, 400, 550, 580), 0) << "no third";
    EXPECT_EQ(changed(players, empty, 570, 40, 800, 600), 0);
}

// Exit ends the program at once, so a script with commands left stops early (exit code 3).
TEST_F(TitleScreenRun, ExitEndsTheProgramBeforeTheScriptIsDone) {
    EXPECT_EQ(run(std::string(titlesettled) + "mouse click 680 568\nwait 30\nscreenshot late.png\n"), 3);
    EXPECT_FALSE(exists("late.png"));
}

// New player opens the player setup window over a record with the defaults; its OK writes the
// next free player file.
TEST_F(TitleScreenRun, NewPlayerMakesTheNextFreePlayerFile) {
    ASSERT_EQ(run(std::string(titlesettled) + "mouse click 680 240\nsettle 10\n" + titlesetupok), 0);
    ASSERT_TRUE(exists("P00002.PLR"));
    game_playerfile p;
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    EXPECT_EQ(p.load("P00002.PLR"), 0);
    std::filesystem::current_path(back);
    EXPECT_GT(p.profile.name.getlength(), 0);
    EXPECT_GT(p.profile.skinfile.getlength(), 0);
}

// Adventure opens the single-player dialog for the selected player; its New Adventure leads to
// the world select screen. Statistics, credits and high scores open their dialogs.
TEST_F(TitleScreenRun, TheTitleButtonsOpenTheirDialogsAndTheAdventure) {
    ASSERT_EQ(run(std::string(titlesettled) + "screenshot before.png\nmouse click 680 184\nsettle 10\n" +
                      "screenshot stats.png\nmouse click 470 369\nsettle 10\nmouse click 680 104\n" +
                      "settle 10\nscreenshot splayer.png\nmouse click 144 436\nwait 30\n",
                  "/DEBUG"),
              0);
    const Picture before = readpng(dir_ + "/before.png"), stats = readpng(dir_ + "/stats.png"),
                  splayer = readpng(dir_ + "/splayer.png");
    EXPECT_GT(changed(before, stats, 200, 200, 600, 400), 1000) << "the statistics dialog";
    EXPECT_GT(changed(before, splayer, 64, 128, 736, 472), 10000) << "the single-player dialog";
    EXPECT_EQ(log().find("is not part of the program yet"), std::string::npos) << log();
    EXPECT_NE(log().find("state_worldselect::init()"), std::string::npos) << log();
}

TEST_F(TitleScreenRun, DeletingAPlayerAsksFirstAndOnlyYesRemovesItsFile) {
    struct Case {
        const char* answer;
        bool removed;
    };
    for (const Case c : {Case{"key press Escape (ESC)\n", false}, Case{"key press Enter\n", true}}) {
        SCOPED_TRACE(c.answer);
        ASSERT_EQ(run(std::string(titlesettled) + secondrow + deletebutton + "settle 10\nscreenshot ask.png\n" +
                      c.answer + "settle 10\nscreenshot after.png\n"),
                  0);
        EXPECT_EQ(exists("P00001.PLR"), !c.removed);
        EXPECT_TRUE(exists("P00000.PLR")) << "only the selected player";
        const Picture ask = readpng(dir_ + "/ask.png"), after = readpng(dir_ + "/after.png");
        EXPECT_GT(changed(ask, after, 300, 250, 500, 350), 1000) << "the question was up, then went";
    }
}

// A player file that cannot be deleted (its folder may not be written) is said in a box, with
// why, and the player stays.
TEST_F(TitleScreenRun, APlayerThatCannotBeDeletedIsToldAndStays) {
    // The game runs in a folder nobody may write in, as a user other than root (whom the system
    // lets delete anything); its log and pictures go to the game folder.
    const std::string players = dir_ + "/players";
    std::filesystem::create_directory(players);
    for (const char* f : {"system.fnt", "widgets.s16", "title.brx", "P00000.PLR", "P00001.PLR"})
        std::filesystem::rename(dir_ + "/" + f, players + "/" + f);
    const bool root = ::geteuid() == 0;
    if (root) {
        runas_ = 65534;
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
        for (const char* f : {"P00000.PLR", "P00001.PLR"})
            ASSERT_EQ(::chown((players + "/" + f).c_str(), runas_, runas_), 0);
    }
    ASSERT_EQ(::chmod(players.c_str(), 0555), 0);
    workdir_ = players;
    const int rc =
        run(std::string(titlesettled) + secondrow + deletebutton + "settle 10\nkey press Enter\nsettle 10\n" +
                "screenshot " + dir_ + "/told.png\nkey press Enter\nsettle 10\nscreenshot " + dir_ + "/after.png\n",
            "/DEBUG");
    ::chmod(players.c_str(), 0755);
    runas_ = 0;
    ASSERT_EQ(rc, 0);
    EXPECT_NE(log().find("title_playerdeletewin: told: The player file P00001.PLR could not be deleted (permission "
                         "is denied). The player stays."),
              std::string::npos)
        << log();
    EXPECT_TRUE(std::filesystem::exists(players + "/P00001.PLR"));
    const Picture told = readpng(dir_ + "/told.png"), after = readpng(dir_ + "/after.png");
    EXPECT_GT(changed(told, after, 150, 240, 650, 360), 1000) << "the box";
}

TEST_F(TitleScreenRun, APortraitChosenIsStoredInThePlayerFile) {
    // Through the player setup window: its portrait button, the fourth portrait of the chooser's
    // first row, the chooser's OK, then the setup window's.
    ASSERT_EQ(run(std::string(titlesettled) + editbutton + "settle 10\n" + titlechangeportrait +
                  "screenshot chooser.png\n" +
                  "mouse click 450 200\nscreenshot chosen.png\nkey press Enter\nsettle 10\n" + titlesetupok +
                  "screenshot back.png\n"),
              0);
    game_playerfile p;
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ASSERT_EQ(p.load("P00000.PLR"), 0);
    std::filesystem::current_path(back);
    EXPECT_EQ(std::string(p.portraitfile.c_str()), "PORT0003.s16");
    EXPECT_EQ(std::string(p.profile.name.c_str()), "Ada") << "the rest of the file kept";
}

TEST_F(TitleScreenRun, APracticeGameThatCannotStartIsToldAndTheTitleScreenStays) {
    // This folder has no skin: the game cannot start.
    ASSERT_EQ(run(std::string(titlesettled) + "screenshot before.png\nmouse click 680 64\nsettle 10\n" +
                      "screenshot told.png\nkey press Enter\nsettle 10\nscreenshot stayed.png\n",
                  "/DEBUG"),
              0);
    EXPECT_NE(log().find("no practice game for P00000.PLR"), std::string::npos) << log();
    const Picture before = readpng(dir_ + "/before.png"), told = readpng(dir_ + "/told.png"),
                  stayed = readpng(dir_ + "/stayed.png");
    EXPECT_GT(changed(before, told, 200, 240, 600, 360), 1000) << "the message box";
    EXPECT_EQ(changed(before, stayed, 0, 60, 500, 600), 0) << "the players again";
}

TEST_F(TitleScreenRun, PracticeOnTheCommandLineTriesTheGameAndABadNameIsRefused) {
    struct Case {
        const char* argument;
        const char* logged;
    };
    for (const Case c : {Case{"/PRACTICE:p00001.plr", "startpractice: P00001.PLR"},
                         Case{"/practice:P00000.PLR /WINDOW", "startpractice: P00000.PLR."},
                         Case{"/PRACTICE:../x.plr", "/PRACTICE: refused: ../X.PLR is not a player file"},
                         Case{"/PRACTICE:", "/PRACTICE: refused: no player file follows"}}) {
        SCOPED_TRACE(c.argument);
        removelog();
        // "/DEBUG" writes the log.
        ASSERT_EQ(run(std::string(titlesettled) + "screenshot practice.png\n", std::string("/DEBUG ") + c.argument), 0);
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        // With no game to go to, the players are shown.
        EXPECT_NE(log().find("Exited state_titlescreen::init()"), std::string::npos);
    }
}

} // namespace

// With no player made, each button that acts for the chosen player says so, once a click, and
// the box goes with its OK.
TEST_F(TitleScreenRun, TheButtonsForAPlayerSayThatNoneIsMadeYet) {
    std::filesystem::remove(dir_ + "/P00000.PLR");
    std::filesystem::remove(dir_ + "/P00001.PLR");
    const struct {
        const char* name;
        int y;
    } buttons[] = {{"practice", 64},    {"adventure", 104}, {"multiplayer", 144},
                   {"statistics", 184}, {"edit", 280},      {"delete", 320}};
    std::string script =
        std::string(titlesettled) + welcomelater + "mouse move 680 64\nsettle 10\nscreenshot empty.png\n";
    for (const auto& b : buttons)
        script += "mouse click 680 " + std::to_string(b.y) + "\nsettle 10\nscreenshot " + b.name +
                  ".png\nkey press Enter\nsettle 10\nscreenshot " + b.name + "-after.png\n";
    ASSERT_EQ(run(script, "/DEBUG"), 0);
    const std::string said = std::string("title_desktop: ") + title_desktop::makeplayer;
    EXPECT_EQ(timeslogged(said), int(std::size(buttons))) << programlog();
    const Picture empty = readpng(dir_ + "/empty.png");
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        const Picture box = readpng(dir_ + "/" + b.name + ".png"), after = readpng(dir_ + "/" + b.name + "-after.png");
        EXPECT_GT(changed(empty, box, 200, 240, 600, 360), 2000) << "the box in the middle";
        // The buttons show the last one clicked; the rest of the screen is as it was.
        EXPECT_EQ(changed(empty, after, 0, 48, 560, 600), 0) << "gone, and nothing else opened";
    }
}
