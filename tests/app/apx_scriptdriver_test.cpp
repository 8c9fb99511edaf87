// A script played into the frame in this process: what each frame's state sees.
#include "app/apx_scriptdriver.h"
#include "app/apx_winmain.h"
#include "apx_fixture.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/tim/tim_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"

namespace {

// What the state saw in one frame.
struct seen {
    std::string keys; // the names of the keys down, blank-separated
    int x = 0, y = 0;
    bool left = false, right = false;
    int frametime = 0;
    bool operator==(const seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const seen& s) {
    return os << "{\"" << s.keys << "\" " << s.x << "," << s.y << " " << s.left << s.right << " " << s.frametime << "}";
}

class ScriptDriver : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        app = std::make_unique<testapp>();
        app->first = &state;
        state.onprocess = [this] { record(); };
    }
    void record() {
        seen s;
        const kjm_manager* kjm = app->getkjmmanager();
        for (int code = 1; code < 256; ++code)
            if (kjm->getkeystate(code) & 0x80) s.keys += (s.keys.empty() ? "" : " ") + std::to_string(code);
        s.x = kjm->getmousestate().x;
        s.y = kjm->getmousestate().y;
        s.left = kjm->getmousestate().buttons[0] != 0;
        s.right = kjm->getmousestate().buttons[1] != 0;
        s.frametime = app->gettimmanager()->getframetime();
        frames.push_back(s);
        // The state draws a new picture for as long as the test asks.
        if (app->getvgamanager()) {
            vga_manager* vga = app->getvgamanager();
            vga->setactivesurface(vga->getbackbuffer());
            vga->solidrect(0, 0, 799, 599, int(frames.size()) <= changing ? uint32_t(frames.size()) * 8 : 0x123456);
            vga->flip();
        }
    }
    // Plays the script with the command line; the run's exit code.
    int play(const std::string& text, const char* commandline = "") {
        const std::string path = dir + "/run.txt";
        std::ofstream(path) << text;
        std::string errors;
        driver = apx_scriptdriver::load(path, errors);
        EXPECT_TRUE(driver) << errors;
        if (!driver) return -1;
        driver->attach(*app);
        ::testing::internal::CaptureStderr();
        const int code = driver->finish(apx_winmain(*app, nullptr, commandline, 1));
        err = ::testing::internal::GetCapturedStderr();
        driver.reset();
        return code;
    }

    recordingstate state;
    std::vector<seen> frames;
    int changing = 0;
    std::unique_ptr<apx_scriptdriver> driver;
    std::string err;
};

TEST_F(ScriptDriver, KeysAndTypingAreFramesOfDownAndUp) {
    ASSERT_EQ(play("wait 1\n"
                   "key press A\n"
                   "type aB\n"
                   "key down Left Control\n"
                   "wait 1\n"
                   "key up left control\n"
                   "quit\n"),
              0)
        << err;
    // The state runs from the second frame: the first one switches to it.
    const std::vector<std::string> keys = {"30", "", "30", "", "42 48", "", "29", ""};
    ASSERT_GE(frames.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(frames[i].keys, keys[i]) << "frame " << i + 1;
    EXPECT_EQ(app->uninits, 1) << "quit closes the window, which shuts the program down in order";
}

TEST_F(ScriptDriver, MouseCommandsPlaceThePointerInScreenPixels) {
    ASSERT_EQ(play("wait 1\n"
                   "mouse move 100 200\n"
                   "wait 1\n"
                   "mouse click 300 400 right\n"
                   "mouse down\n"
                   "wait 1\n"
                   "mouse up\n"
                   "mouse move 900 700\n"
                   "wait 1\n"),
              0)
        << err;
    ASSERT_GE(frames.size(), 5u);
    EXPECT_EQ(frames[0], (seen{"", 100, 200, false, false, 14}));
    EXPECT_EQ(frames[1], (seen{"", 300, 400, false, true, 14}));
    EXPECT_EQ(frames[2], (seen{"", 300, 400, false, false, 15}));
    EXPECT_EQ(frames[3], (seen{"", 300, 400, true, false, 14}));
    // Beyond the screen the engine keeps the pointer on its edge.
    EXPECT_EQ(frames[4], (seen{"", 800, 600, false, false, 14}));
}

// Another program takes the focus for a while: the program stops processing until it has the
// focus again. In full screen that program takes the display too, which comes back restored.
TEST_F(ScriptDriver, FocusLostStopsTheStateUntilItIsGivenBack) {
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "full screen" : "window");
        size_t processed[2] = {};
        for (const bool away : {false, true}) {
            frames.clear();
            app = std::make_unique<testapp>();
            app->first = &state;
            app->displayflags = fullscreen ? apx_fullscreen : 0;
            std::filesystem::remove(dir + "/OPAL.LOG");
            const char* lose = away ? "focus lose\n" : "";
            const char* gain = away ? "focus gain\n" : "";
            ASSERT_EQ(play(std::string("wait 2\n") + lose + "wait 5\n" + gain + "wait 3\n", "/DEBUG"), 0) << err;
            processed[away] = frames.size();
            EXPECT_EQ(logtext().find("spm_restoreall: restoring sprites") != std::string::npos, away && fullscreen);
        }
        EXPECT_EQ(processed[1], processed[0] - 5) << "the five frames away";
    }
}

TEST_F(ScriptDriver, TheClockMovesSeventyFramesASecond) {
    ASSERT_EQ(play("wait 140\n"), 0) << err;
    ASSERT_GE(frames.size(), 140u);
    int total = 0;
    for (size_t i = 1; i <= 140; ++i) total += frames[i - 1].frametime;
    EXPECT_EQ(total, 2000) << "140 frames of 1000/70 ms, each 14 or 15";
}

// A rate set by the script holds from the next frame on: two seconds of frames at each rate
// last two seconds on the clock, each frame the rate's share of a second to the ms.
TEST_F(ScriptDriver, TheScriptSetsTheFramesASecond) {
    const int rates[] = {60, 144, 240, 10, 1000, 70};
    std::string script = "wait 3\n";
    for (int rate : rates) script += "framerate " + std::to_string(rate) + "\nwait " + std::to_string(2 * rate) + "\n";
    ASSERT_EQ(play(script), 0) << err;
    // The state sees the frames from the second on. The first rate is set in the fourth frame,
    // whose time is still the one before: its frames are the 2 x rate from the fifth on, and so
    // on for each.
    size_t at = 3;
    for (int rate : rates) {
        SCOPED_TRACE(rate);
        const size_t n = size_t(2 * rate);
        ASSERT_GE(frames.size(), at + n);
        int total = 0;
        for (size_t i = at; i < at + n; ++i) {
            const int shortest = 1000 / rate, longest = (1000 + rate - 1) / rate;
            EXPECT_GE(frames[i].frametime, shortest) << "frame " << i;
            EXPECT_LE(frames[i].frametime, longest) << "frame " << i;
            total += frames[i].frametime;
        }
        EXPECT_EQ(total, 2000);
        at += n;
    }
}

TEST_F(ScriptDriver, SettleWaitsForAStillPictureAndScreenshotsAreWhatWasShown) {
    changing = 20;
    ASSERT_EQ(play("settle 5\nscreenshot shot.png\nmark done\n"), 0) << err;
    EXPECT_GE(frames.size(), 25u) << "the picture changed for 20 frames";
    EXPECT_LE(frames.size(), 30u);
    const std::string png = readfile(dir + "/shot.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_TRUE(std::filesystem::exists(dir + "/done"));
}

TEST_F(ScriptDriver, RecordWritesEveryPictureShownEvenWithinOneFrame) {
    changing = 1000;
    // The state shows one picture a frame; a second one inside the third frame stands for the
    // steps of a fade.
    state.onprocess = [this] {
        record();
        if (frames.size() == 3) app->getvgamanager()->flip();
    };
    ASSERT_EQ(play("wait 1\nrecord 4 fade.png\nwait 4\nscreenshot last.png\n"), 0) << err;
    for (const char* n : {"001", "002", "003", "004"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/fade-" + std::string(n) + ".png")) << n;
    EXPECT_FALSE(std::filesystem::exists(dir + "/fade-005.png")) << "four pictures only";
    EXPECT_EQ(readfile(dir + "/fade-004.png"), readfile(dir + "/fade-003.png"));
    EXPECT_NE(readfile(dir + "/fade-003.png"), readfile(dir + "/fade-002.png"));
}

TEST_F(ScriptDriver, WaitlogRunsFramesUntilTheLogFileHoldsTheText) {
    // The line comes on the fifth frame, in two writes, so a text may lie across two reads, and
    // again on the ninth.
    state.onprocess = [this] {
        record();
        if (frames.size() == 5 || frames.size() == 9) uti_log(6, "\nComputer \"B\" ");
        if (frames.size() == 6 || frames.size() == 10) uti_log(6, "joined!");
    };
    ASSERT_EQ(play("waitlog Computer \"B\" joined! within 30\nkey down A\n"
                   "waitlog Computer \"B\" joined! times 2 within 30\nkey up A\nquit\n",
                   "/DEBUG"),
              0)
        << err;
    ASSERT_GE(frames.size(), 11u) << "frames ran while it waited";
    EXPECT_EQ(frames[5].keys, "") << "the first wait held until the line had come";
    EXPECT_EQ(frames[6].keys, "30");
    EXPECT_EQ(frames[9].keys, "30") << "the second held until it had come twice";
    EXPECT_EQ(frames[10].keys, "");
    uti_setfilelogging(false);
    app = std::make_unique<testapp>();
    app->first = &state;
    EXPECT_EQ(play("waitlog anything within 1\n"), apx_script_stopped);
    EXPECT_NE(err.find("run.txt:1: waitlog needs the log file"), std::string::npos) << err;
}

TEST_F(ScriptDriver, FailuresStopTheRunAtTheirLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 1\nsettle 5 10\nquit\n", "run.txt:2: the picture did not settle within 10 frames\n"},
        {"wait 1\nscreenshot no/such/folder/shot.png\n", "cannot write"},
        {"record 2 no/such/folder/shot.png\nwait 3\n", "run.txt:1: cannot write \""},
        {"waitfile nothing within 1\n", "run.txt:1: \"" /* the folder */},
        {"wait 1\nkey press Escape (ESC)\nwait 5\n", "run.txt:2: the program ended before the script did\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        app = std::make_unique<testapp>();
        app->first = &state;
        frames.clear();
        changing = 1000;
        // Escape ends this program from its state.
        state.onprocess = [this] {
            record();
            if (app->getkjmmanager()->getkeystate(1) & 0x80) app->getconsole()->setquitrequested(true);
        };
        EXPECT_EQ(play(c.script), apx_script_stopped);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(app->istoolboxinitialised());
    }
}

} // namespace
