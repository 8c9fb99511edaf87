// The real program, driven by scripts: a message box answered over a dialog leaves Escape and
// Enter with that dialog, the box stands in the middle of the screen it shows on, and Escape
// closes a dialog rather than opening the volume window over it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app_copies.h"
#include "frontend/game_playerfile.h"
#include "multiplayer_scripts.h"

namespace {

using app_test::changed;
using app_test::Picture;

const char* const boxsettled = "wait 4\nsettle 10\n";
const char* const boxadventure = "mouse click 680 104\nsettle 10\n";
const char* const boxcontinue = "mouse click 292 436\nsettle 10\n";
const char* const boxcredits = "mouse click 680 456\nsettle 10\n";
const char* const boxhighscores = "mouse click 680 416\nsettle 10\n";
const char* const boxdisplay = "mouse click 680 376\nsettle 10\n";
const char* const boxescape = "key press Escape (ESC)\nsettle 30\n";
const char* const boxenter = "key press Enter\nsettle 30\n";
// Where the title screen's dialogs and the volume window stand, in the middle of the screen.
constexpr int boxmiddle[4] = {200, 200, 600, 400};

class BoxAndEscapeRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        settings_ = dir_ + "/settings";
        ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
        std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn");
    }
    Picture shot(const std::string& name) const { return app_test::readpng(dir_ + "/" + name); }
    std::string log() const { return app_test::readfile(dir_ + "/OPAL.LOG"); }
    int middlechanged(const Picture& a, const Picture& b) const {
        return changed(a, b, boxmiddle[0], boxmiddle[1], boxmiddle[2], boxmiddle[3]);
    }
};

// "No saved adventure" answered: the single-player dialog keeps the input (a click on the title
// screen's High scores beside it does nothing), Escape then closes it, as Cancel does, and the
// title screen is bare again, with no volume window over it.
TEST_F(BoxAndEscapeRun, AfterTheNoSavedAdventureBoxEscapeClosesTheSinglePlayerDialog) {
    writeplayer("P00000.PLR", "Ada");
    // The mouse rests where Continue is in every picture.
    ASSERT_EQ(run(std::string(boxsettled) + "mouse move 292 436\nsettle 10\nscreenshot title.png\n" + boxadventure +
                      "screenshot dialog.png\n" + boxcontinue + "screenshot told.png\n" + boxenter +
                      "screenshot answered.png\nmouse click 776 416\nsettle 30\nscreenshot beside.png\n" + boxescape +
                      "screenshot escaped.png\n" + boxescape + "screenshot volume.png\n" + boxescape +
                      "screenshot closed.png\nquit\n",
                  "/DEBUG"),
              0);
    const Picture title = shot("title.png"), dialog = shot("dialog.png"), told = shot("told.png"),
                  answered = shot("answered.png"), escaped = shot("escaped.png"), volume = shot("volume.png"),
                  closed = shot("closed.png");
    ASSERT_EQ(title.width, 800);
    EXPECT_GT(middlechanged(title, dialog), 10000) << "the dialog";
    EXPECT_GT(middlechanged(dialog, told), 1000) << "the box";
    EXPECT_EQ(middlechanged(dialog, answered), 0) << "the dialog as it was";
    EXPECT_EQ(middlechanged(answered, shot("beside.png")), 0) << "no high scores over the dialog";
    EXPECT_EQ(middlechanged(title, escaped), 0) << "the dialog gone, and nothing over the title";
    // On the bare title Escape opens the volume window, and Escape closes it again.
    EXPECT_GT(middlechanged(title, volume), 5000) << "the volume window";
    EXPECT_EQ(middlechanged(title, closed), 0) << "the volume window closed";
}

// Windows whose one button closes them: Escape closes the credits and the high scores as OK
// does, and Enter still does. The Display window, up without being modal, is cancelled by
// Escape rather than covered by the volume window.
TEST_F(BoxAndEscapeRun, EscapeClosesTheCreditsTheHighScoresAndTheDisplayWindow) {
    writeplayer("P00000.PLR", "Ada");
    ASSERT_EQ(run(std::string(boxsettled) + "mouse move 792 592\nsettle 10\nscreenshot title.png\n" + boxcredits +
                  "screenshot credits.png\n" + boxescape + "screenshot creditsgone.png\n" + boxhighscores +
                  "screenshot scores.png\n" + boxescape + "screenshot scoresgone.png\n" + boxhighscores + boxenter +
                  "screenshot entered.png\n" + boxdisplay + "mouse move 792 592\nsettle 10\nscreenshot display.png\n" +
                  boxescape + "screenshot displaygone.png\nquit\n"),
              0);
    const Picture title = shot("title.png");
    ASSERT_EQ(title.width, 800);
    EXPECT_GT(middlechanged(title, shot("credits.png")), 10000);
    EXPECT_GT(middlechanged(title, shot("scores.png")), 10000);
    EXPECT_GT(middlechanged(title, shot("display.png")), 10000);
    for (const char* gone : {"creditsgone.png", "scoresgone.png", "entered.png", "displaygone.png"}) {
        SCOPED_TRACE(gone);
        EXPECT_EQ(middlechanged(title, shot(gone)), 0);
    }
}

// At 1280 x 1024 the game's summary says in a box that its result could not be kept (the disk
// is full): the box stands in the middle of that screen, not where it was placed for 800 x 600,
// and once it is answered Escape and Enter leave the summary as it was.
TEST_F(BoxAndEscapeRun, TheSummarysBoxIsCentredAtAnyResolutionAndGivesItsKeysBack) {
    const std::string key = "Software\\Kite Foundry\\Marbletide";
    std::ofstream(settings_) << "[" << key
                             << "]\nScreenXRes=dword:1280\nScreenYRes=dword:1024\nScreenColorDepth=dword:16\n";
    // A history longer than the disk takes, and a game that ends after 5 seconds.
    writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) {
        p.profile.rules.timelimit = 5;
        for (int i = 0; i < 16000; ++i) {
            auto g = std::make_unique<game_gameresult>();
            g->score = 1;
            p.results.push_back(std::move(g));
        }
    });
    fsizelimit_ = long(std::filesystem::file_size(dir_ + "/P00000.PLR"));
    ASSERT_EQ(run(std::string(boxsettled) +
                      "mouse click 680 64\nwait 1500\nmouse move 1270 1014\n"
                      "settle 10\nscreenshot told.png\n" +
                      boxenter + "screenshot answered.png\n" + boxescape + boxenter + "screenshot keys.png\nquit\n",
                  "/DEBUG"),
              0);
    fsizelimit_ = 0;
    EXPECT_NE(log().find("told: The player file P00000.PLR could not be written"), std::string::npos) << log();
    const Picture told = shot("told.png"), answered = shot("answered.png"), keys = shot("keys.png");
    ASSERT_EQ(told.width, 1280);
    ASSERT_EQ(told.height, 1024);
    // The box: where the two pictures differ, across the middle of the screen each way (the
    // summary's buttons further down look another way while the box takes the input).
    int left = told.width, top = told.height, right = -1, bottom = -1;
    for (int x = 0; x < told.width; ++x)
        if (told.brightness(x, 512) != answered.brightness(x, 512))
            left = std::min(left, x), right = std::max(right, x);
    for (int y = 300; y < 700; ++y)
        if (told.brightness(640, y) != answered.brightness(640, y))
            top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GT(right - left, 200) << "a box was shown";
    ASSERT_GT(bottom - top, 50);
    EXPECT_NEAR((left + right) / 2, 640, 4) << left << ".." << right;
    EXPECT_NEAR((top + bottom) / 2, 512, 4) << top << ".." << bottom;
    // Neither the in-game menu nor the chat line came up.
    EXPECT_EQ(changed(answered, keys, 0, 0, 1280, 1024), 0);
    EXPECT_EQ(log().find("game_menuwin"), std::string::npos);
}

// The sessions dialog is modal: Escape is its Cancel, and no volume window comes up over it.
class SessionsEscapeRun : public app_test::ProgramCopies {};

TEST_F(SessionsEscapeRun, EscapeInTheSessionsDialogIsItsCancel) {
    using namespace mp_test;
    app_test::Copy& solo = add("SOLO", "Ada");
    solo.findsnothing = true;
    start(solo, std::string(boxsettled) + "mouse move 792 592\nsettle 10\nscreenshot title.png\n" + multiplayer +
                    loopbackrow + connectionok +
                    "waitlog sessions found within 30\nsettle 10\n"
                    "screenshot sessions.png\n" +
                    boxescape + "mouse move 792 592\nsettle 10\nscreenshot escaped.png\nquit\n");
    ASSERT_TRUE(finish());
    const Picture title = solo.picture("title.png"), sessions = solo.picture("sessions.png"),
                  escaped = solo.picture("escaped.png");
    ASSERT_EQ(title.width, 800);
    EXPECT_GT(changed(title, sessions, 180, 170, 620, 430), 10000) << "the sessions dialog";
    EXPECT_EQ(changed(title, escaped, 180, 170, 620, 430), 0) << "gone, and no volume window";
}

} // namespace
