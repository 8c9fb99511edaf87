// The real program, started headless with a script: the opening titles and the fade into the
// title screen, as its recorded pictures show them.
#include <algorithm>

#include "app_run.h"
#include "frontend/game_playerfile.h"

namespace {

using app_test::Picture;
using app_test::readpng;

class OpeningTitlesRun : public app_test::ProgramRun {};

TEST_F(OpeningTitlesRun, TheLogoShowsThenTheTitleScreenFadesInAndItsExitEndsTheProgram) {
    // A player keeps the first start's welcome from sliding in.
    game_playerfile player;
    player.clear();
    ASSERT_EQ(player.save((dir_ + "/P00000.PLR").c_str()), 0);
    // The last line: the program ends as the button is let go, at once.
    ASSERT_EQ(run("record 50 in.png\nwait 4\nscreenshot held.png\nmouse move 680 568\nmouse down\nmouse up\n"), 0);

    const std::vector<Picture> in = recorded("in", 50);
    ASSERT_GE(in.size(), 20u);
    // First the titles: the logo centred on black, nothing near the bottom.
    const Picture& titles = in[0];
    ASSERT_EQ(titles.width, 800);
    ASSERT_EQ(titles.height, 600);
    int left = 800, right = -1, top = 600, bottom = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (titles.brightness(x, y) > 60) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, 200) << "the logo is there";
    EXPECT_NEAR((left + right) / 2, 400, 40);
    EXPECT_NEAR((top + bottom) / 2, 300, 40);
    EXPECT_FALSE(titles.anylit(500, 600));

    // Then black, and brighter step by step up to the held picture.
    size_t black = 0;
    while (black < in.size() && in[black].mean() > 0) ++black;
    ASSERT_LT(black, in.size()) << "the fade starts from black";
    const Picture held = readpng(dir_ + "/held.png");
    int steps = 0;
    for (size_t i = black + 1; i < in.size(); ++i) {
        EXPECT_GE(in[i].mean(), in[i - 1].mean()) << "picture " << i + 1;
        steps += in[i].mean() > in[i - 1].mean();
    }
    EXPECT_GE(steps, 15) << "a fade, not a cut";
    // A little of the title screen moves on after the fade (the buttons under the mouse).
    EXPECT_NEAR(in.back().mean(), held.mean(), held.mean() * 0.02);
    EXPECT_GT(held.mean(), titles.mean() * 0.9);
    EXPECT_TRUE(held.anylit(540, 580)) << "the title screen reaches the bottom of the screen";
}

} // namespace
