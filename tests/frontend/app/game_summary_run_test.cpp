// The real program after a practice game: the game summary with the high-score place, kept in
// the high scores and the player file over a restart, and Go back to the title screen.
#include <cstring>
#include <filesystem>
#include <string>

#include "app_run.h"
#include "frontend/game_playerfile.h"
#include "platform/core/settings.h"

namespace {

using app_test::Picture;
using app_test::readpng;

const std::string summaryregkey = "Software\\Kite Foundry\\Marbletide";

int32_t le32(const std::vector<uint8_t>& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

class GameSummaryRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn");
        settings_ = dir_ + "/settings";
        writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) { p.portraitfile = "PORT0002.s16"; });
    }
    static int changed(const Picture& a, const Picture& b, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += a.brightness(x, y) != b.brightness(x, y);
        return n;
    }
};

// Where the script reaches things: the title screen's buttons, the summary's Go back.
const char* const summarysettled = "wait 4\nsettle 10\n";
const char* const summarypractice = "mouse click 680 64\n";
const char* const highscores = "mouse click 680 416\nsettle 10\n";
const char* const closehighscores = "key press Enter\nsettle 10\n";
const char* const goback = "mouse click 252 512\nsettle 10\n";
// Nobody steers: the pieces pile up to the top, then the end of the game runs its course.
const char* const gameover = "wait 12000\nsettle 10\n";

TEST_F(GameSummaryRun, APracticeGameEndsOnItsSummaryAndItsHighScoreStaysAfterARestart) {
    ASSERT_EQ(run(std::string(summarysettled) + highscores + "screenshot before.png\n" + closehighscores +
                      summarypractice + gameover + "screenshot summary.png\n" + goback + "screenshot title.png\n",
                  "/DEBUG"),
              0);
    game_playerfile p;
    ASSERT_TRUE(loadplayer("P00000.PLR", p));
    ASSERT_EQ(p.results.size(), 1u) << "the game went into the player file";
    const game_gameresult& game = *p.results.back();
    const int32_t score = game.score - game.startingscore;
    EXPECT_GT(score, 0);

    // The high scores hold the game: one entry, Ada's, with the game's score and her portrait.
    plat::Settings store(settings_);
    const auto blob = store.get_binary(summaryregkey, "HighScores");
    ASSERT_TRUE(blob.has_value());
    ASSERT_GE(blob->size(), 15u);
    EXPECT_EQ(le32(*blob, 0), 1);
    EXPECT_EQ(le32(*blob, 4), score);
    EXPECT_EQ(le32(*blob, 8), 3);
    EXPECT_EQ(std::string(blob->begin() + 12, blob->begin() + 15), "Ada");
    EXPECT_NE(std::string(blob->begin(), blob->end()).find("PORT0002.s16"), std::string::npos);

    // The summary over the game, the title screen after Go back.
    const Picture before = readpng(dir_ + "/before.png"), summary = readpng(dir_ + "/summary.png"),
                  title = readpng(dir_ + "/title.png");
    ASSERT_EQ(summary.width, 800);
    ASSERT_EQ(title.width, 800);
    EXPECT_GT(changed(summary, title, 200, 100, 600, 500), 20000);

    // After a restart the high-score list shows the game where the empty list showed nothing.
    ASSERT_EQ(run(std::string(summarysettled) + highscores + "screenshot after.png\n"), 0);
    const Picture after = readpng(dir_ + "/after.png");
    ASSERT_EQ(after.width, 800);
    EXPECT_GT(changed(before, after, 150, 140, 650, 180), 200) << "the first row of the high scores";
}

// After a game in the paper skin its summary stands on the paper desk in that skin's style, as
// the game's own windows do, not in the title screen's navy.
TEST_F(GameSummaryRun, ASummaryTakesTheStyleOfTheSkinPlayed) {
    writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) { p.profile.skinfile = "paper.skn"; });
    ASSERT_EQ(run(std::string(summarysettled) + summarypractice + gameover + "screenshot summary.png\n"), 0);
    const Picture summary = readpng(dir_ + "/summary.png");
    ASSERT_EQ(summary.width, 800);
    // The band of the summary's panel above the player's name: the paper skin's teal panels
    // are greener than they are blue, the title screen's navy is the other way round.
    long green = 0, blue = 0;
    for (int y = 56; y < 68; ++y)
        for (int x = 180; x < 620; ++x) {
            const size_t i = (size_t(y) * size_t(summary.width) + size_t(x)) * 3;
            green += summary.rgb[i + 1];
            blue += summary.rgb[i + 2];
        }
    EXPECT_GT(green, blue);
}

} // namespace
