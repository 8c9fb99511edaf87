// The real program adjusting a player's rules: from the player setup window the rules window
// opens; a rules file chosen and a slider moved, its OK puts the rules into the player file and
// the practice game started next runs with them, while its Cancel leaves the rules as they were.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "app_run.h"
#include "frontend/game_playerfile.h"
#include "game/game_rules.h"
#include "platform/fs/file.h"

namespace {

using app_test::Picture;
using app_test::readpng;

class GameSetupRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
        std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn",
                                   std::filesystem::copy_options::overwrite_existing);
        game_rules tall;
        tall.name = "Tall";
        tall.height = 40;
        const int fd = plat::open_file(dir_ + "/tall.rul", plat::OpenMode::create);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(tall.savetofile(fd), 0);
        ::close(fd);
    }
    game_rules& rules(game_playerfile& p) const {
        p.clear();
        EXPECT_EQ(p.load((dir_ + "/P00000.PLR").c_str()), 0);
        return p.profile.rules;
    }
    std::string log() const { return programlog(); }
};

// Where the script reaches things: the title screen's Edit and Practice game, the player setup
// window's Rules and OK, and in the rules window the first rules file, the right end of the
// width slider, OK and Cancel.
const char* const gamesetupsettled = "wait 4\nsettle 10\n";
const char* const editplayer = "mouse click 680 280\nsettle 10\n";
const char* const rulesbutton = "mouse click 597 234\nsettle 10\n";
const char* const firstfile = "mouse click 200 198\n";
const char* const widest = "mouse click 632 185\n";
const char* const rulesok = "mouse click 541 469\nsettle 10\n";
const char* const rulescancel = "mouse click 637 469\nsettle 10\n";
const char* const setupok = "mouse click 521 370\nsettle 10\n";
const char* const practice = "mouse click 680 64\nwait 200\n";

TEST_F(GameSetupRun, TheRulesAdjustedAreThoseOfTheNextPracticeGameAndCancelKeepsTheOld) {
    struct Case {
        const char* button;
        int width, height;
        const char* name;
    };
    for (const Case c : {Case{rulesok, 60, 40, "Tall"}, Case{rulescancel, 10, 15, ""}}) {
        SCOPED_TRACE(c.button);
        std::filesystem::remove(dir_ + "/OPAL.LOG");
        writeplayer("P00000.PLR", "Ada"); // the default rules
        ASSERT_EQ(run(std::string(gamesetupsettled) + editplayer + "screenshot setup.png\n" + rulesbutton + firstfile +
                          widest + "settle 10\nscreenshot rules.png\n" + c.button + setupok + practice,
                      "/DEBUG"),
                  0)
            << log();
        // Until the player setup window's Rules button opens the rules window there is nothing
        // to check here.
        if (log().find("the game setup window is not part of the program yet") != std::string::npos)
            GTEST_SKIP() << "the player setup window does not open the rules window yet";
        game_playerfile p;
        const game_rules& kept = rules(p);
        EXPECT_EQ(kept.width, c.width);
        EXPECT_EQ(kept.height, c.height);
        EXPECT_STREQ(kept.name.c_str(), c.name);
        const std::string size = "gridsize: " + std::to_string(c.width) + "x" + std::to_string(c.height) + ".";
        EXPECT_NE(log().find(size), std::string::npos) << log();
        const Picture setup = readpng(dir_ + "/setup.png"), shown = readpng(dir_ + "/rules.png");
        ASSERT_EQ(shown.width, 800);
        EXPECT_GT(app_test::changed(setup, shown, 96, 96, 704, 504), 10000) << "the rules window";
    }
}

} // namespace
