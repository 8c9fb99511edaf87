// The entry sequence in this process: switches, failures and the way out.
#include "app/apx_winmain.h"
#include "apx_fixture.h"
#include "engine/snd/snd_manager.h"
#include "engine/vga/vga_manager.h"

namespace {

// Each test runs the whole entry sequence in the test process and reads the result from the app,
// the log file or the recorded message boxes. The base SetUp comes first because the app is
// created on top of what it prepares.
class EntrySequence : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        app = std::make_unique<testapp>();
        // Quit at the first frame unless a test wants more.
        app->oninit = [] { plat::main_queue().post_quit(-1); };
    }
    // Blocks until the message loop ends, so a test has to arrange a quit or a start-up failure
    // before calling it.
    int run(const std::string& line) { return apx_winmain(*app, nullptr, line, 1); }
};

TEST_F(EntrySequence, SwitchesMatchInAnyCaseAnywhere) {
    struct Case {
        const char* line;
        bool window, debug, fps;
    };
    // A switch is found as a substring that includes its slash: "x/WINDOWEDx" contains "/WINDOW"
    // and counts, while the last row has the three words without slashes and changes nothing.
    const Case cases[] = {
        {"", false, false, true},
        {"/window", true, false, true},
        {"/Debug", false, true, true},
        {"/nofps", false, false, false},
        {"x/WINDOWEDx y/debugging /NoFpSz", true, true, false},
        {"WINDOW DEBUG NOFPS", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app = std::make_unique<testapp>();
        app->oninit = [] { plat::main_queue().post_quit(-1); };
        // Starting in fullscreen means that a cleared bit after the run can only come from the
        // switch.
        app->displayflags = apx_fullscreen;
        // The "/Debug" row leaves a log behind, which would make the "/nofps" row see a file it
        // did not write.
        std::remove((dir + "/OPAL.LOG").c_str());
        // The quit was posted with -1, yet a normal end returns 0.
        EXPECT_EQ(run(c.line), 0);
        EXPECT_EQ((app->getflags() & apx_fullscreen) == 0, c.window);
        EXPECT_EQ(uti_getfilelogging(), c.debug);
        EXPECT_EQ(std::filesystem::exists(dir + "/OPAL.LOG"), c.debug);
        EXPECT_EQ(app->getshowfps(), c.fps) << "togglefps runs once unless /NOFPS";
        EXPECT_FALSE(app->istoolboxinitialised()) << "the managers are stopped on the way out";
    }
}

TEST_F(EntrySequence, TheDebugLogHasTheMilestonesInOrder) {
    EXPECT_EQ(run("/DEBUG"), 0);
    const std::string log = logtext();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(log.rfind("\n=====================================================\nBing!\nWinMain(): Debug mode ON!", 0),
              0u);
    size_t at = 0;
    for (const char* line :
         {"\nWinMain(): theapp->preinit() starts...", "\nWinMain(): theapp->preinit() ends...",
          "\nWinMain(): theapp->initwindow() starts...", "\nWinMain(): theapp->initwindow() ends...",
          "\nWinMain(): theapp->inittoolbox() begins...", "\nWinMain(): theapp->inittoolbox() ends...",
          "\nWinMain(): theapp->init() begins...", "\nWinMain(): theapp->init() ends...", "FPS counter now shown.",
          "\nWinMain(): entering primary doevents loop..."}) {
        // Each search begins at the previous match, so a milestone that appears only earlier in
        // the log counts as missing.
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line;
        if (found != std::string::npos) at = found;
    }
}

TEST_F(EntrySequence, EachStartUpFailureShowsItsBoxAndEndsWithItsCode) {
    struct Case {
        const char* name;
        std::function<void(testapp&)> arrange;
        int code;
        const char* box; // null: no box
        // Expected calls of init(): 0 when the sequence stops before it, 1 when init() itself
        // fails.
        int inits;
    };
    const Case cases[] = {
        {"preinit refuses", [](testapp& a) { a.preinitresult = -1; }, apx_exit_startfailed, nullptr, 0},
        {"no window", [](testapp&) { plat::video().fail(plat::VideoOp::open_window, plat::vr::generic); },
         apx_exit_startfailed, "FATAL ERROR:  initwindow() fails, aborting.", 0},
        {"no display",
         [](testapp& a) {
             // Starting from the defaults leaves display creation as the one step that fails.
             apx_factories f = apx_factories::defaults();
             f.vga = [](int, int, int, int, plat::Window*) -> std::unique_ptr<vga_manager> { throw vga_initerror(-1); };
             a.setfactories(f);
         },
         apx_nodisplay, nullptr, 0},
        {"no sound",
         [](testapp& a) {
             apx_factories f = apx_factories::defaults();
             // A bare int is thrown here, not a class as for the display, and the run must still
             // end with an exit code.
             f.snd = [](plat::Window*) -> std::unique_ptr<snd_manager> { throw 1; };
             a.setfactories(f);
         },
         apx_nogame, nullptr, 0},
        {"init refuses", [](testapp& a) { a.initresult = -1; }, apx_exit_startfailed,
         "WinMain:  theapp->init fails, aborting,,,", 1},
        {"init throws", [](testapp& a) { a.initthrows = true; }, apx_exit_startfailed,
         "apx_application: Caught unhandled exception from within WinMain, aborting app...", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "no window" row plants a failure in the shared video object, which must not carry
        // over to later rows.
        plat::video().reset(plat::Backend::headless);
        app = std::make_unique<testapp>();
        c.arrange(*app);
        boxes.clear();
        EXPECT_EQ(run(""), c.code);
        // A null box covers two outcomes: a refused preinit shows nothing, while the display and
        // sound failures show one box whose text is not compared.
        if (c.box) {
            EXPECT_EQ(boxes, (std::vector<std::string>{c.box}));
        } else if (c.code == apx_exit_startfailed) {
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(boxes.size(), 1u) << "the toolbox's own box";
        }
        EXPECT_EQ(app->inits, c.inits);
        EXPECT_FALSE(app->istoolboxinitialised());
        EXPECT_EQ(app->getconsole(), nullptr);
    }
}

TEST_F(EntrySequence, TheQuitCommandLeavesThroughTheApplicationsShutDown) {
    recordingstate state;
    // Removes the quit set in SetUp, which would end the run before the third pass.
    app->oninit = nullptr;
    app->first = &state;
    state.onprocess = [this, &state] {
        if (state.processes == 3) app->getconsole()->execute("quit");
    };
    EXPECT_EQ(run(""), 0);
    // The command is given on the third pass and the count stays at 3, so no further frame is
    // processed after it.
    EXPECT_EQ(state.processes, 3);
    EXPECT_EQ(app->uninits, 1);
    EXPECT_FALSE(app->istoolboxinitialised());
    EXPECT_EQ(app->getvgamanager(), nullptr);
}

} // namespace
