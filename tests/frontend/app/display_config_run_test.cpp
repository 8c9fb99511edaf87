// The real program's display settings across starts, driven by scripts: a mode chosen in the
// Display window of the title screen is the game's mode from the next game on, full screen and
// detail from the next start, and a stored mode the display does not offer falls back to the
// menus' mode with a message.
#include <filesystem>
#include <fstream>
#include <string>

#include "app_run.h"
#include "frontend/game_playerfile.h"

namespace {

using app_test::Picture;
using app_test::readpng;

class DisplayConfigRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        settings_ = dir_ + "/settings";
        std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn",
                                   std::filesystem::copy_options::overwrite_existing);
        writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) {
            p.portraitfile = "";
            p.profile.skinfile = "paper.skn";
        });
    }
    std::string log() const { return app_test::readfile(dir_ + "/OPAL.LOG"); }
    std::string settings() const { return app_test::readfile(settings_); }
    // The program's own log file is written with /DEBUG; a practice game for the player.
    static constexpr const char* practice = "/DEBUG /PRACTICE:P00000.PLR";
};

// Where the script reaches the Display window's rows and buttons on the 800 x 600 screen.
const char* const settled = "wait 4\nsettle 10\n";
const char* const displaybutton = "mouse click 680 376\nsettle 10\n";

} // namespace

namespace {

const char* const thirdmode = "mouse click 300 295\n";
const char* const okbutton = "mouse click 345 522\nsettle 10\n";
const char* const played = "wait 4\nsettle 20\nscreenshot game.png\n";

// What the window says of each setting, held against two runs: the mode chosen is the next
// game's in the same run while the menus stay 800 x 600, and full screen and detail (which sets
// 3D up) are taken by the next start.
TEST_F(DisplayConfigRun, TheModeIsTheNextGamesAndFullScreenAndDetailTheNextStarts) {
    const char* const fullscreenbox = "mouse click 166 466\n";
    const char* const detailbox = "mouse click 406 466\n";
    const char* const practicebutton = "mouse click 680 64\n";
    ASSERT_EQ(run(std::string(settled) + displaybutton + "screenshot display.png\n" + thirdmode + fullscreenbox +
                      detailbox + "screenshot chosen.png\n" + okbutton + "screenshot closed.png\n" + practicebutton +
                      played,
                  "/DEBUG"),
              0);
    const std::string stored = settings();
    for (const char* value : {"\nScreenXRes=dword:1024\n", "\nScreenYRes=dword:768\n", "\nScreenColorDepth=dword:16\n",
                              "\nFullScreen=dword:0\n", "\nDetailLevel=dword:0\n"})
        EXPECT_NE(stored.find(value), std::string::npos) << value << stored;
    EXPECT_EQ(readpng(dir_ + "/closed.png").width, 800) << "the menus";
    Picture game = readpng(dir_ + "/game.png");
    EXPECT_EQ(game.width, 1024) << "the next game of the same run";
    EXPECT_EQ(game.height, 768);
    // This run keeps what its start set up.
    for (const char* started : {"setting mode to 800x600x16, Full Screen", "inittoolbox:  newing d3d"})
        EXPECT_NE(log().find(started), std::string::npos) << started << log();

    std::filesystem::remove(dir_ + "/OPAL.LOG");
    ASSERT_EQ(run(played, practice), 0);
    for (const char* started : {"setting mode to 800x600x16, Window", "inittoolbox:  d3d not being used"})
        EXPECT_NE(log().find(started), std::string::npos) << started << log();
    game = readpng(dir_ + "/game.png");
    EXPECT_EQ(game.width, 1024);
    EXPECT_EQ(game.height, 768);
    EXPECT_EQ(log().find("cannot be set"), std::string::npos);
}

// Escape answers the Display window as its Cancel does, as Enter answers it as OK: the mode
// chosen is not stored, and no other window (the volume window) comes up in its place.
TEST_F(DisplayConfigRun, EscapeClosesTheDisplayWindowWithoutStoringItsChoice) {
    ASSERT_EQ(run(std::string(settled) + "mouse move 4 4\nsettle 10\nscreenshot before.png\n" + displaybutton +
                  thirdmode + "key press Escape (ESC)\nsettle 10\nmouse move 4 4\nsettle 10\nscreenshot after.png\n"),
              0);
    EXPECT_EQ(settings().find("\nScreenXRes=dword:1024\n"), std::string::npos) << settings();
    const Picture before = readpng(dir_ + "/before.png"), after = readpng(dir_ + "/after.png");
    ASSERT_EQ(after.width, 800);
    EXPECT_EQ(app_test::changed(before, after, 0, 0, 800, 600), 0) << "the title screen as it was";
}

TEST_F(DisplayConfigRun, AStoredModeTheDisplayDoesNotOfferFallsBackToTheMenusModeWithAMessage) {
    struct Case {
        int fullscreen, width, height, depth;
    };
    for (const Case c : {Case{1, 1000, 700, 16}, Case{0, 1024, 768, 24}, Case{0, 640, 480, 16}}) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "[Software\\Kite Foundry\\Marbletide]\nFullScreen=dword:%d\nScreenXRes=dword:%d\n"
                      "ScreenYRes=dword:%d\nScreenColorDepth=dword:%d\n",
                      c.fullscreen, c.width, c.height, c.depth);
        std::ofstream(settings_, std::ios::trunc) << text;
        std::filesystem::remove(dir_ + "/OPAL.LOG");
        ASSERT_EQ(run(played, practice), 0) << text;
        std::snprintf(text, sizeof text,
                      "The display mode %d x %d x %d cannot be set; the game uses 800 x 600 x 16 instead.", c.width,
                      c.height, c.depth);
        EXPECT_NE(log().find(text), std::string::npos) << log();
        const Picture game = readpng(dir_ + "/game.png");
        EXPECT_EQ(game.width, 800) << text;
        EXPECT_EQ(game.height, 600) << text;
        EXPECT_NE(settings().find("\nScreenXRes=dword:800\n"), std::string::npos) << "the mode that works is kept";
    }
}

} // namespace
