// One frame of the main loop and the window procedure.
#include <map>

#include "apx_fixture.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_musiclibrary.h"
#include "engine/tim/tim_manager.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"
#include "platform/video/surface.h"
#include "platform/video/window.h"

namespace {

// Drives the application one doevents() call at a time and watches it from three sides: the
// letters left in the message queue, the counters of the recording state, and the timer's count of
// seconds and frames.
class ApplicationFrame : public FrameTest {
protected:
    // The toolbox with the recording state current.
    void run() {
        ASSERT_EQ(start(), apx_ok);
        // gotostate only asks for the change and update carries it out, so the recording state is
        // already current when the first frame of a test begins.
        app->getstatemachine()->gotostate(&state);
        app->getstatemachine()->update();
        // Messages go; the frame's timer stays.
        plat::Message m;
        // With true, peek removes the message it finds, so the empty loop drains what the start
        // left and a test knows exactly what is queued.
        while (plat::main_queue().peek(m, true)) {
        }
    }
    // Turns a letter of a case's queue into a message; queued() reports waiting messages with the
    // same letters. The timer message carries the timer manager's own id, and the quit message
    // carries -1 so that an exit code of 0 can be told from it.
    void post(char c) {
        switch (c) {
        case 'T': plat::main_queue().post(plat::msg_timer, tim_manager::timerid); break;
        case 'S': plat::main_queue().post(plat::msg_size); break;
        case 'Q': plat::main_queue().post_quit(-1); break;
        }
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        // The search resumes one character further on, so overlapping matches count too: "aa" is
        // found twice in "aaa".
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    recordingstate state;
};

TEST_F(ApplicationFrame, TakesAtMostTwoMessagesAFrameAndOneMoreOnlyAfterATimer) {
    struct Case {
        const char* queue;
        std::vector<const char*> after; // what waits after each frame
        int seconds;                    // timer messages handled over those frames
    };
    // Without a timer a frame takes one message, so "SSS" needs three frames. In "TTS" the first
    // timer allows a second message, which uses up both timers in frame one and leaves "S" for the
    // next; the second timer does not earn a third message.
    const Case cases[] = {
        {"TS", {""}, 1},
        // A waiting timer lets the oldest message through first, whatever it is.
        {"ST", {""}, 1},
        {"SSS", {"SS", "S", ""}, 0},
        {"T", {""}, 1},
        {"TSS", {"S", ""}, 1},
        {"TTS", {"S", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        // A new application for each case starts the count of seconds at zero; run() then empties
        // the queue before the case fills it.
        app.reset();
        run();
        for (const char* p = c.queue; *p; ++p) post(*p);
        for (size_t f = 0; f < c.after.size(); ++f) {
            app->doevents();
            EXPECT_EQ(queued(), c.after[f]) << "after frame " << f + 1;
        }
        EXPECT_EQ(app->gettimmanager()->getsecondscounted(), c.seconds);
        EXPECT_TRUE(app->isrunning());
    }
}

TEST_F(ApplicationFrame, AQuitMessageEndsTheLoopWithZeroBeforeTheStateRuns) {
    struct Case {
        const char* queue;
        int frames;    // frames until the loop ends
        int processes; // state frames that ran
    };
    // In "SQ" frame one takes S and runs the state, and frame two takes Q and stops: 2 frames, 1
    // process. In "TQ" the timer lets Q through in the same frame, so the state does not run at
    // all.
    const Case cases[] = {{"Q", 1, 0}, {"TQ", 1, 0}, {"SQ", 2, 1}, {"SSQ", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        // The old application goes before the state is overwritten, because its state machine was
        // given the address of that object.
        app.reset();
        state = recordingstate{};
        run();
        for (const char* p = c.queue; *p; ++p) post(*p);
        int frames = 0;
        // The limit of 10 turns a quit that is not noticed into a failed check instead of an
        // endless loop.
        while (app->isrunning() && frames < 10) {
            app->doevents();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(state.processes, c.processes);
        // The quit message carried -1, so the exit code is not taken from it.
        EXPECT_EQ(app->getexitcode(), 0);
        app->doevents();
        EXPECT_EQ(state.processes, c.processes) << "a stopped frame does nothing";
    }
}

TEST_F(ApplicationFrame, AnActiveFrameRunsTheStateThenCountsItself) {
    run();
    for (int i = 0; i < 3; ++i) app->doevents();
    EXPECT_EQ(state.processes, 3);
    EXPECT_EQ(state.renders, 3);
    EXPECT_EQ(app->gettimmanager()->gettotalframes(), 3u);
    // The clock moves between two frames, so the fourth frame measures exactly these 40 ms since
    // the third.
    clock.advance(40);
    app->doevents();
    EXPECT_EQ(app->gettimmanager()->getframetime(), 40);
}

TEST_F(ApplicationFrame, AnInactiveFrameStillSwitchesState) {
    run();
    app->doevents();
    plat::main_queue().post(plat::msg_activate, 0);
    app->doevents();
    EXPECT_FALSE(app->isactive());
    // Both counts are taken after the inactive frame that handled the message, so the checks below
    // cover only the frame that switches state.
    const int processed = state.processes;
    const uint32_t counted = app->gettimmanager()->gettotalframes();

    recordingstate next;
    ASSERT_EQ(app->getstatemachine()->gotostate(&next), 0);
    app->doevents();
    EXPECT_EQ(state.processes, processed) << "no process while inactive";
    EXPECT_EQ(app->gettimmanager()->gettotalframes(), counted) << "an inactive frame is not counted";
    EXPECT_EQ(state.uninits, 1);
    EXPECT_EQ(next.inits, 1) << "the change happens in the same frame";
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &next);

    plat::main_queue().post(plat::msg_activate, 1);
    app->doevents();
    EXPECT_TRUE(app->isactive());
    // The activation is handled before the state's turn comes, so the new state already runs in
    // that same frame.
    EXPECT_EQ(next.processes, 1);
}

TEST_F(ApplicationFrame, MinimisingReachesTheQueueAndPausesUntilRestored) {
    run();
    plat::Window& w = plat::video().window();
    logtofile();
    // The event goes to the window's queue, not the message queue. It becomes msg_size, msg_move
    // and msg_activate, and a frame takes one message when no timer waits, hence three frames here
    // and three again for the restore.
    w.post({plat::WindowEventType::minimise});
    for (int i = 0; i < 3; ++i) app->doevents();
    EXPECT_TRUE(w.minimised());
    EXPECT_FALSE(app->isactive());
    EXPECT_NE(logtext().find("\nwindowproc: app is minimized, pausing"), std::string::npos);
    const int processed = state.processes;
    w.post({plat::WindowEventType::restore});
    for (int i = 0; i < 3; ++i) app->doevents();
    EXPECT_TRUE(app->isactive());
    // Only growth is checked, since the number of active frames among the three depends on which
    // message ends the pause.
    EXPECT_GT(state.processes, processed);
}

TEST_F(ApplicationFrame, LostSurfacesAreRestoredByTheNextActiveFrame) {
    run();
    plat::video().lose_surfaces();
    // Makes sure the surface really was lost, as the check after the frame would otherwise pass
    // without any restoring.
    ASSERT_TRUE(app->getvgamanager()->getfrontbuffer()->islost());
    app->doevents();
    EXPECT_FALSE(app->getvgamanager()->getfrontbuffer()->islost());
}

// The focus given back over a display that another program took: the activation restores the
// display, so the next frame no longer finds it lost; the pictures are restored and the desktop
// painted anew there and then. A display kept while away needs neither.
TEST_F(ApplicationFrame, TheFocusGivenBackOverALostDisplayRestoresThePicturesAndRepaintsTheDesktop) {
    run();
    logtofile();
    gui_manager* gui = app->getguimanager();
    ASSERT_NE(gui, nullptr);
    // The manager takes ownership of the desktop, so the pointer fetched next may be used only
    // while it stays set there.
    gui->setdesktop(std::make_unique<gui_window_desktop>());
    gui_window* desktop = gui->getdesktop();
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "display lost" : "display kept");
        // Dirt left from start or from the other round is cleared, so a value read at the end
        // comes from this activation alone.
        desktop->setdirty(0);
        // The log keeps growing over both rounds, so the line is counted before and after instead
        // of merely searched for.
        const size_t restores = count(logtext(), "spm_restoreall: restoring sprites");
        plat::main_queue().post(plat::msg_activate, 0);
        app->doevents();
        ASSERT_FALSE(app->isactive());
        // The surfaces are lost while the application is inactive, so it is the activation that
        // meets them and not the restoring of an ordinary active frame.
        if (lost) plat::video().lose_surfaces();
        plat::main_queue().post(plat::msg_activate, 1);
        app->doevents();
        EXPECT_TRUE(app->isactive());
        EXPECT_FALSE(app->getvgamanager()->getfrontbuffer()->islost());
        // The comparison gives a bool that must equal lost, which also requires that no restoring
        // is logged when the display was kept.
        EXPECT_EQ(count(logtext(), "spm_restoreall: restoring sprites") > restores, lost);
        EXPECT_EQ(desktop->getdirty(), lost ? 3 : 0);
    }
}

TEST_F(ApplicationFrame, ClosingAsksToQuitAndLeavesThroughTheShutDown) {
    for (uint32_t id : {plat::msg_close, plat::msg_destroy}) {
        SCOPED_TRACE(id);
        app.reset();
        run();
        plat::main_queue().post(id);
        // This one frame handles the message, runs the shut-down and posts the quit; the loop
        // itself ends in the next frame, when the quit is taken.
        app->doevents();
        EXPECT_TRUE(app->getconsole()->isquitrequested());
        EXPECT_EQ(app->uninits, 1) << "the application's own shut-down ran";
        EXPECT_EQ(queued(), "Q");
        // More close requests before the quit message add nothing.
        app->windowproc(app->getwindow(), plat::msg_close, 0, 0);
        app->doevents();
        EXPECT_FALSE(app->isrunning());
        EXPECT_EQ(app->getexitcode(), 0);
        EXPECT_EQ(app->uninits, 1);
    }
}

TEST_F(ApplicationFrame, WithoutAConsoleCloseOnlyPostsQuit) {
    // This application is never started and so has no console to ask; the message is still
    // answered with 1 and the quit posted at once.
    testapp bare;
    EXPECT_EQ(bare.windowproc(nullptr, plat::msg_close, 0, 0), 1);
    EXPECT_EQ(queued(), "Q");
}

TEST_F(ApplicationFrame, TheProcedureAnswersEachMessage) {
    run();
    plat::Window* w = app->getwindow();
    struct Case {
        uint32_t id;
        int64_t result;
    };
    // Messages without a handler get the default procedure's 0.
    for (Case c : {Case{plat::msg_create, 1},
                   {plat::msg_size, 0},
                   {plat::msg_move, 1},
                   {plat::msg_timer, 1},
                   {plat::msg_activate, 1},
                   {plat::msg_setcursor, 1},
                   {0x7777, 0}})
        EXPECT_EQ(app->windowproc(w, c.id, 1, 1), c.result) << c.id;
    EXPECT_EQ(w->send(plat::msg_size), 0) << "the window reaches the same procedure";
    // Window::send also returns 0 when no procedure is set, so it is this 1 that proves the
    // message arrived.
    EXPECT_EQ(w->send(plat::msg_create), 1);
}

TEST_F(ApplicationFrame, TheArrowShowsWhereTheSystemDrawsOrWhenAsked) {
    run();
    struct Case {
        bool active, fullscreen, showcursor;
        int hittest;
        bool arrow;
    };
    // An inactive application shows the arrow whatever else holds. An active one hides it in full
    // screen, even when asked to show it. In a window it appears over the listed frame parts, over
    // the client area only when asked, and not for a code outside the list, such as 4.
    const Case cases[] = {
        {false, true, false, apx_hit_client, true},    {true, true, true, apx_hit_caption, false},
        {true, false, false, apx_hit_client, false},   {true, false, true, apx_hit_client, true},
        {true, false, false, apx_hit_nowhere, true},   {true, false, false, apx_hit_caption, true},
        {true, false, false, apx_hit_sysmenu, true},   {true, false, false, apx_hit_menu, true},
        {true, false, false, apx_hit_minbutton, true}, {true, false, false, apx_hit_maxbutton, true},
        {true, false, false, apx_hit_close, true},     {true, false, false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.active << c.fullscreen << c.showcursor << " " << c.hittest);
        // The call flips the mode, so it is made only when the current mode differs from the one
        // the case needs.
        if (app->getvgamanager()->isfullscreen() != c.fullscreen) app->getvgamanager()->togglefullscreen();
        app->windowproc(app->getwindow(), plat::msg_activate, c.active ? 1 : 0, 0);
        app->setshowcursor(c.showcursor);
        EXPECT_EQ(app->showsarrow(c.hittest), c.arrow);
        // The hit-test code travels in lparam, as in the message that Window::pump_events sends.
        // The check above covers the decision, the one below its effect on the window.
        app->windowproc(app->getwindow(), plat::msg_setcursor, 0, c.hittest);
        EXPECT_EQ(app->getwindow()->cursor_visible(), c.arrow);
    }
}

TEST_F(ApplicationFrame, TheFrameFunctionRunsFramesUntilTheProgramEnds) {
    run();
    apx_framefunction frame = app->getframefunction();
    EXPECT_TRUE(frame());
    EXPECT_EQ(state.processes, 1);
    // The call that takes the quit already returns false without running the state, and calls
    // after it do the same.
    plat::main_queue().post_quit(-1);
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame());
    EXPECT_EQ(state.processes, 1);
}

TEST_F(ApplicationFrame, TheFrameHookRunsFirstInEveryFrame) {
    run();
    std::vector<int> seen;
    app->setframehook([&] { seen.push_back(state.processes); });
    app->doevents();
    app->doevents();
    // The hook notes how often the state has run so far: 0 and then 1, where a hook called after
    // the state would have noted 1 and 2.
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

// A music library whose one track has a position the test moves.
float g_position = 0;
// The library's functions capture nothing, so they share the track's position and the number of
// opens with the test through globals.
int g_opens = 0;
// The entries are matched by position, so their order must follow snd_musiclibrary. The last two
// give the track's position and its fixed length of 10, and the position reaching that length is
// what makes the track finished.
const snd_musiclibrary kLoopLibrary = {
    [] {},
    [] {},
    [](const char*) {
        ++g_opens;
        return 1;
    },
    [](int, int* layer, int* version, int* rate, int* stereo, int* bitrate) {
        *layer = 3, *version = 0, *rate = 44100, *stereo = 1, *bitrate = 128000;
        return 1;
    },
    [](int) { return 2; },
    [](int, int, int, float) { return 3; },
    [](int) { return 1; },
    [](float) { return 1; },
    [](int, int) { return 1; },
    [](int) { return 3; },
    [](int, float) { return 1; },
    [](int) { return g_position; },
    [](int) { return 10.0f; },
};

TEST_F(ApplicationFrame, TimerMessagesCountSecondsAndRestartFinishedMusic) {
    // Installed before the start, so that the sound manager is made with this library in place.
    snd_manager::setmusiclibrary(&kLoopLibrary);
    run();
    // Cleared after the start, so that only the opens caused by playmusic and the restart are
    // counted.
    g_opens = 0;
    g_position = 0;
    app->getsndmanager()->playmusic("track.mp3");
    ASSERT_EQ(g_opens, 1);

    // The frame's own one-second timer.
    clock.advance(1000);
    app->doevents();
    EXPECT_EQ(app->gettimmanager()->getsecondscounted(), 1);
    EXPECT_EQ(state.musics, 0) << "the track is still playing";

    // The position now equals the length, so the next timer message finds the track finished,
    // tells the state and opens the track a second time.
    g_position = 10.0f;
    clock.advance(1000);
    app->doevents();
    EXPECT_EQ(app->gettimmanager()->getsecondscounted(), 2);
    EXPECT_EQ(state.musics, 1);
    EXPECT_EQ(g_opens, 2) << "the track started again";
    // The sound manager is destroyed while its library is still set; only then is the library
    // taken away.
    app.reset();
    snd_manager::setmusiclibrary(nullptr);
}

} // namespace
