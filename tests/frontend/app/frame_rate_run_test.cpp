// The same practice game played by the real program at 60, 144 and 240 frames a second, as
// displays of those refresh rates pace it: its piece is on the same row after the same seconds.
#include <cstdint>
#include <string>
#include <vector>

#include "app_run.h"
#include "frontend/game_playerfile.h"
#include "game/game_rules.h"

namespace {

using app_test::Picture;

constexpr int32_t fallspeed = 400; // 1/1000 row per second: a row in 2.5 s
constexpr int rows = 20;
// The practice game's grid on the screen, inside its window's frame.
constexpr int gridbox[4] = {272, 56, 474, 545};
// Seconds after the rate is set, a second into the game's 6 s intro, at which the pictures are
// taken: the piece has then fallen for about 6, 11 and 16 seconds, 2.4, 4.4 and 6.4 rows, well
// inside a row whatever frame it began to fall in.
const std::vector<int> seconds = {11, 16, 21};

class FrameRateRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(copypaperskin()) << "the paper skin could not be drawn";
        // A tall board, every piece one ball, every level the same slow fall.
        writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) {
            game_rules& r = p.profile.rules;
            r.width = 6;
            r.height = rows;
            r.colours = 1;
            r.fillpercent = 0;
            r.singleballpercent = 100;
            for (int32_t& s : r.fallspeeds) s = fallspeed;
        });
    }
    // The practice game at that rate, the title and the start at 70 frames a second; the
    // pictures at the seconds.
    std::vector<Picture> play(int rate) {
        const std::string name = "r" + std::to_string(rate) + "-";
        std::string script = "wait 4\nsettle 10\nmouse click 680 64\nwaitlog state_game::init():  Entered...\n"
                             "wait 70\nframerate " +
                             std::to_string(rate) + "\n";
        int at = 0;
        for (int s : seconds) {
            script += "wait " + std::to_string((s - at) * rate) + "\nscreenshot " + name + std::to_string(s) + ".png\n";
            at = s;
        }
        EXPECT_EQ(run(script + "quit\n", "/DEBUG"), 0) << programlog();
        std::vector<Picture> out;
        for (int s : seconds) out.push_back(app_test::readpng(dir_ + "/" + name + std::to_string(s) + ".png"));
        return out;
    }
};

// The first rows of the grid's runs of rows that differ between two pictures, from the top:
// where the ball is drawn in each, when the ball is all that moved and moved further than its
// height.
std::vector<int> changedruns(const Picture& a, const Picture& b) {
    std::vector<int> tops;
    bool inrun = false;
    for (int y = gridbox[1]; y < gridbox[3]; ++y) {
        const bool differs = app_test::changed(a, b, gridbox[0], y, gridbox[2], y + 1) > 0;
        if (differs && !inrun) tops.push_back(y);
        inrun = differs;
    }
    return tops;
}

// The top of the piece's ball at each of the seconds, in screen pixels; empty when the pictures
// do not show one ball that moved.
std::vector<int> balltops(const std::vector<Picture>& pictures) {
    const std::vector<int> firstlast = changedruns(pictures.front(), pictures.back());
    const std::vector<int> middlelast = changedruns(pictures[1], pictures.back());
    if (firstlast.size() != 2 || middlelast.size() != 2) return {};
    return {firstlast[0], middlelast[0], firstlast[1]};
}

TEST_F(FrameRateRun, APieceIsOnTheSameRowAfterTheSameSecondsAt60144And240FramesASecond) {
    const int cell = (gridbox[3] - gridbox[1]) / rows;
    std::vector<int> at60;
    for (int rate : {60, 144, 240}) {
        SCOPED_TRACE(std::to_string(rate) + " frames a second");
        const std::vector<Picture> pictures = play(rate);
        ASSERT_EQ(pictures.size(), seconds.size());
        for (const Picture& p : pictures) ASSERT_EQ(p.width, 800);
        const std::vector<int> tops = balltops(pictures);
        ASSERT_EQ(tops.size(), seconds.size()) << "one ball moving down the grid";
        // Five seconds, two rows: the piece falls at its speed.
        for (size_t i = 1; i < tops.size(); ++i)
            EXPECT_NEAR(tops[i] - tops[i - 1], 2 * cell, 1) << "from second " << seconds[i - 1];
        if (rate == 60) {
            at60 = tops;
            continue;
        }
        // A pixel is a 24th of a row: the same row, where the pieces of every rate are.
        for (size_t i = 0; i < tops.size(); ++i) EXPECT_NEAR(tops[i], at60[i], 1) << "second " << seconds[i];
    }
}

} // namespace
