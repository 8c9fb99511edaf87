// The application object on the headless platform: start-up, the opening titles, the fades
// and the screen they lead to.
#include <filesystem>
#include <fstream>
#include <regex>

#include "app_data.h"
#include "app_fixture.h"
#include "engine/cns/cns_console.h"
#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_musiclibrary.h"
#include "engine/spr/spr_manager.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"
#include "gui/gui_window_labelicon.h"
#include "platform/audio/master_volume.h"
#include "platform/input/headless_input.h"
#include "platform/input/key_codes.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/sprite_writer.h"

namespace {

using app_test::regkey;

// Green sits in the middle byte, so the value reads the same with red and blue swapped. Pixels
// read back from a shown frame also carry 0xFF in the top byte, hence the separate shown_
// constants to compare with.
constexpr uint32_t green = 0x0000FF00; // 0x00BBGGRR
constexpr uint32_t shown_green = 0xFF00FF00;
constexpr uint32_t shown_black = 0xFF000000;

class AppObject : public app_test::AppTest {
protected:
    void TearDown() override {
        // The application goes first, while the archive, the volume and the music library it may
        // still use are in place. Those three outlive the object, so they are put back here or
        // they would leak into the next test.
        app.reset();
        fio_globalarchive().close();
        plat::MasterVolume::configure(plat::MasterVolume::defaults());
        snd_manager::setmusiclibrary(nullptr);
        app_test::AppTest::TearDown();
    }
    // preinit, the window and the toolbox, as the entry sequence runs them.
    int start() {
        // make_unique builds the new object before the assignment destroys the old one. A test
        // that starts twice therefore calls app.reset() first, so that two applications never
        // overlap.
        app = std::make_unique<app_application>();
        app->preinit("");
        plat::Window* w = nullptr;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function returns an int.
        EXPECT_EQ(app->initwindow(nullptr, 1, w), 0);
        return app->inittoolbox(w, nullptr);
    }
    // Start-up through init and the first frame, which carries out the switch to the titles.
    void run() {
        ASSERT_EQ(start(), apx_ok);
        ASSERT_EQ(app->init(), 0);
        app->doevents();
    }
    // A title archive whose logo is one frame of w x h in one colour, and the game's font, without
    // which the program would end at init.
    void writetitle(int w, int h, uint32_t colour) {
        // Call this before init(), which opens title.brx. A failed ASSERT leaves only this helper,
        // and the calling test goes on.
        ASSERT_FALSE(app_test::gamedata().empty());
        std::filesystem::copy_file(app_test::gamedata() + "/system.fnt", dir + "/system.fnt",
                                   std::filesystem::copy_options::overwrite_existing);
        mtools::SpriteWriter logo;
        logo.add(mtools::SpriteFrame(w, h, colour));
        mtools::ArchiveWriter title;
        title.add("kitelogo.s16", logo.bytes());
        ASSERT_TRUE(title.save(dir + "/title.brx"));
    }
    plat::HeadlessInput& input() { return *plat::input().headless(); }
    const plat::Image& shown() { return plat::video().last_frame(); }

    // Null until start() and again after reset().
    std::unique_ptr<app_application> app;
};

// Each case writes its settings first and then starts a fresh application on them, so a case is
// judged by what start-up makes of the stored values.
TEST_F(AppObject, TheMenusRunAt800x600x16AsTheConfigurationSays) {
    struct Case {
        const char* what;
        uint32_t fullscreen, detail;
        int flags;
        const char* mode;
        bool direct3d;
    };
    const Case cases[] = {
        {"the defaults", 1, 1, apx_fullscreen, "Full Screen", true},
        {"in a window", 0, 1, 0, "Window", true},
        {"detail 0 turns Direct3D off, whatever device is stored", 1, 0, apx_fullscreen, "Full Screen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the previous case's application before the log is cleared, so nothing it logs on
        // its way out is searched below.
        app.reset();
        clearlog();
        store->set_dword(regkey, "FullScreen", c.fullscreen);
        store->set_dword(regkey, "DetailLevel", c.detail);
        // Stored for every case, so that in the third one only the detail level can be what leaves
        // the Direct3D manager null.
        store->set_binary(regkey, "3DDriverGUID", plat::device3d_hal_guid.data(), 16);
        // The game's own mode does not change the menus'.
        store->set_dword(regkey, "ScreenXRes", 1024);
        ASSERT_EQ(start(), apx_ok);
        EXPECT_EQ(app->getwidth(), 800);
        EXPECT_EQ(app->getheight(), 600);
        EXPECT_EQ(app->getdepth(), 16);
        EXPECT_EQ(app->getflags(), c.flags);
        // Shows that the stored 1024 was read, and so that the width of 800 above is not just a
        // setting that went missing.
        EXPECT_EQ(app->getconfig().screenwidth, 1024);
        EXPECT_EQ(app->getd3dmanager() != nullptr, c.direct3d);
        EXPECT_NE(logtext().find(std::string("\npreinit... setting mode to 800x600x16, ") + c.mode + "..."),
                  std::string::npos);
        EXPECT_STREQ(app->gettitle().c_str(), "Marbletide");
        EXPECT_STREQ(app->getclassname().c_str(), "Marbletide");
    }
}

TEST_F(AppObject, TheVersionBannerNamesTheBuildAndStartsTheLog) {
    // The day is matched by a space or digit and then a digit, because __DATE__ pads days below 10
    // with a space.
    const std::string banner = app_application::getversionstring().c_str();
    EXPECT_TRUE(std::regex_match(
        banner, std::regex(R"(Marbletide v1\.02, built [A-Z][a-z]{2} [ 0-9]\d \d{4}, \d\d:\d\d:\d\d)")))
        << banner;
    ASSERT_EQ(start(), apx_ok);
    // Position 0 and not merely found: nothing may be logged before the banner.
    EXPECT_EQ(logtext().find("\n" + banner), 0u);
}

TEST_F(AppObject, InitOpensTheTitleArchiveAndGoesToTheOpeningTitles) {
    writetitle(8, 8, green);
    ASSERT_EQ(start(), apx_ok);
    // Drops what start() logged, as the whole log is compared below and not searched.
    clearlog();
    ASSERT_EQ(app->init(), 0);
    EXPECT_TRUE(fio_globalarchive().isopen());
    EXPECT_NE(app->getcontrolpack(), nullptr);
    // init() only asks for the opening titles. The switch itself waits for the state machine's
    // update() further down.
    EXPECT_TRUE(app->getstatemachine()->haspending());
    // The network thread logs its start whenever it gets there.
    std::string log = logtext();
    // Erases the line wherever it landed in this copy of the log, so that the exact comparison
    // does not depend on thread timing.
    for (const std::string line = "\nnet_thread: started!"; log.find(line) != std::string::npos;)
        log.erase(log.find(line), line.size());
    EXPECT_EQ(log, "\napp_application::init():  Entered..."
                   // This archive has no message box, which the title screen will say.
                   "\napp_msgbox::init: ~\\msgbox.sre does not load (-2); the window system's own box stays."
                   "\napp_application: The file title.brx in " +
                       std::filesystem::current_path().string() +
                       " is damaged: msgbox.sre in it does not load (it is not in title.brx), so this window cannot "
                       "be shown. Remove title.brx and start the game with ./play in its source folder: it puts the "
                       "title.brx it ships in its place."
                       "\napp_application::init():  Ending, going to state OPENING TITLES..."
                       "\nfsm_statemachine::gotostate: switching state!");
    app->getstatemachine()->update();
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->getopeningtitles());
}

// A 640x480 logo centred on 800x600 starts at (800-640)/2 = 80 and (600-480)/2 = 60, so it covers
// columns 80 to 719 and rows 60 to 539. The pixels checked are the two opposite corners and their
// neighbours just outside.
TEST_F(AppObject, TheOpeningTitlesCentreTheLogoIntoEveryBufferAndGoOnAtOnce) {
    writetitle(640, 480, green);
    ASSERT_EQ(start(), apx_ok);
    ASSERT_EQ(app->init(), 0);
    // Counted before the titles are entered, so that an equal count afterwards proves their sprite
    // was released.
    const int sprites = app->getsprmanager()->getspritecount();
    int presents = 0;
    // Set after init(), so only the presents of the titles are counted. The hook refers to a local
    // variable and must be removed before the test returns.
    plat::video().set_present_hook([&](const plat::Image&) { ++presents; });
    clearlog();
    app->getstatemachine()->update();
    EXPECT_EQ(presents, 3);
    EXPECT_EQ(shown().at(80, 60), shown_green);
    EXPECT_EQ(shown().at(719, 539), shown_green);
    EXPECT_EQ(shown().at(79, 60), shown_black);
    EXPECT_EQ(shown().at(720, 539), shown_black);
    EXPECT_EQ(shown().at(80, 540), shown_black);
    EXPECT_EQ(app->getsprmanager()->getspritecount(), sprites) << "the logo lives only during init";
    // The next screen is asked for in the very first init, without a frame of the titles'.
    EXPECT_TRUE(app->getstatemachine()->haspending());
    const std::string log = logtext();
    size_t at = 0;
    for (const char* step : {"Entered...", "Creating sprite...", "Drawing Rectangle...", "Drawing Sprite...",
                             "Going to state TITLE SCREEN..."}) {
        // Each search starts where the last step was found, which checks the order as well as the
        // presence. Once a step is missing, the position is npos and the later steps fail too.
        at = log.find(std::string("\nstate_opening_titles::init():  ") + step, at);
        EXPECT_NE(at, std::string::npos) << step;
    }
    // The second update carries out the switch requested during the first: the titles are left and
    // the title screen becomes current.
    app->getstatemachine()->update();
    EXPECT_NE(logtext().find("\nstate_opening_titles::uninit() called."), std::string::npos);
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    plat::video().set_present_hook(nullptr);
}

// No title archive is written here. The pixel checked is the centre of the screen, which a centred
// logo would cover.
TEST_F(AppObject, WithoutALogoTheTitlesAreBlackAndStillGoOn) {
    ASSERT_EQ(start(), apx_ok);
    ASSERT_EQ(app->init(), 0);
    app->getstatemachine()->update();
    EXPECT_EQ(shown().at(400, 300), shown_black);
    EXPECT_TRUE(app->getstatemachine()->haspending());
    app->doevents();
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
}

// A music library with one track, which notes the decoder's gains and whether it was closed.
std::vector<float> g_gains;
// The lambdas below capture nothing, so what they note has to go into globals. A test clears both
// before it measures.
bool g_closed = false;
// The entries are matched by position and must stay in the member order of snd_musiclibrary.
const snd_musiclibrary kTrack = {
    [] {},
    [] {},
    [](const char*) { return 1; },
    [](int, int* layer, int* version, int* rate, int* stereo, int* bitrate) {
        *layer = 3, *version = 0, *rate = 44100, *stereo = 1, *bitrate = 128000;
        return 1;
    },
    [](int) { return 2; },
    [](int, int, int, float) { return 3; },
    [](int h) {
        // Only handle 2, the value an entry above returns, counts as the track. Once set, the flag
        // stays set until a test clears it.
        g_closed = g_closed || h == 2;
        return 1;
    },
    [](float) { return 1; },
    [](int, int) { return 1; },
    [](int) { return 3; },
    [](int, float gain) {
        g_gains.push_back(gain);
        return 1;
    },
    [](int) { return 0.0f; },
    [](int) { return 10.0f; },
};

TEST_F(AppObject, AFadeOutLowersGammaAndVolumesThenGivesTheVolumesBackAndStopsTheMusic) {
    // Installed before start(), so the library is in place when the sound manager comes up.
    snd_manager::setmusiclibrary(&kTrack);
    ASSERT_EQ(start(), apx_ok);
    snd_manager* snd = app->getsndmanager();
    snd->playmusic("title.mp3");
    snd->setmusicvolume(80);
    snd->setvolume(60);
    // Setting up the music may already have noted gains. Clearing them here makes g_gains[i]
    // belong to fade step i.
    g_gains.clear();
    g_closed = false;
    std::vector<int> effects;
    std::vector<uint16_t> ramps;
    std::vector<float> levels;
    // The state machine's ramp.
    float level = 1.0f;
    // Runs from 1.0 down to about 0.05 in 20 steps. The subtraction rounds, so the levels are
    // recorded and the expected values are worked out from them, not from exact multiples of 0.05.
    do {
        app->fadeoutstep(level);
        levels.push_back(level);
        effects.push_back(int(snd->getvolume()));
        ramps.push_back(app->getvgamanager()->getgammamanager().getramp().green[128]);
        level -= 0.05f;
    } while (level > 0.0f);
    // Taken after the loop, so that the difference below counts the presents of the final step
    // alone.
    const int presents = plat::video().present_count();
    app->fadeoutstep(0.0f);
    ASSERT_EQ(effects.size(), 20u);
    // At least 20 and not exactly, because the step at 0 adds gains of its own when it gives the
    // volume back.
    ASSERT_GE(g_gains.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // The volumes scale with the level and are cut to whole numbers. At the second step, level
        // 0.95, the effects are at 57 of 60 and the music at 76 of 80, a gain of 0.76.
        EXPECT_EQ(effects[i], int(60.0f * levels[i]));
        EXPECT_FLOAT_EQ(g_gains[i], float(int(80.0f * levels[i])) * 0.01f);
        if (i > 0) {
            EXPECT_LT(ramps[i], ramps[i - 1]);
        }
    }
    // At 0: black, the music stopped at its old volume, the effects back at theirs.
    EXPECT_EQ(app->getvgamanager()->getgammamanager().getramp().green[255], 0);
    EXPECT_GE(plat::video().present_count() - presents, 3) << "every buffer of a flip chain is cleared";
    EXPECT_TRUE(g_closed);
    EXPECT_FLOAT_EQ(g_gains.back(), 0.8f);
    EXPECT_EQ(int(snd->getvolume()), 60);
}

TEST_F(AppObject, AFadeInDrawsTheScreenBeforeEachGammaStep) {
    writetitle(640, 480, green);
    run();
    // The second frame is needed because the first, in run(), only reaches the titles.
    app->doevents(); // into the screen after the titles, faded in
    // This archive has no title screen layout: the logo stands in for the screen's picture.
    auto desktop = std::make_unique<gui_window_desktop>();
    desktop->init();
    const uti_rect screen = app->getvgamanager()->getscreenrect();
    desktop->setrect(screen);
    auto icon = std::make_unique<gui_window_labelicon>();
    icon->init();
    spr_sprite* logo = app->getsprmanager()->loadsprite(state_opening_titles::logofile, 0, &fio_globalarchive());
    ASSERT_NE(logo, nullptr);
    icon->setrect(state_opening_titles::logorect(*logo, screen));
    icon->seticonsprite(logo);
    icon->geticon().calcsize();
    // adopt() takes over the icon's ownership, and its result is what gets linked as a child. The
    // local icon pointer is empty afterwards.
    desktop->addchild(desktop->adopt(std::move(icon)));
    app->getguimanager()->setdesktop(std::move(desktop));
    app->commonrender();
    // A copy, because shown() hands out a reference and more frames are presented before the
    // comparison.
    const plat::Image full = shown();
    // Green at full gamma (the ramp's top is 254 of 255).
    EXPECT_GE((full.at(400, 300) >> 8) & 0xFF, 0xFEu);
    std::vector<uint32_t> seen;
    // Installed after the full-gamma picture is taken, so it sees only the presents of the one
    // fade step.
    plat::video().set_present_hook([&](const plat::Image& f) { seen.push_back(f.at(400, 300)); });
    app->fadeinstep(0.5f);
    // One step presents twice: first the freshly drawn screen, still at full gamma, then the same
    // picture with the ramp lowered. The green part must end up darker but above 0, since the
    // level is halfway.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], full.at(400, 300)) << "drawn and shown first";
    EXPECT_LT(seen[1] & 0xFF00, full.at(400, 300) & 0xFF00) << "then the gamma";
    EXPECT_GT(seen[1] & 0xFF00, 0u);
    plat::video().set_present_hook(nullptr);
}

TEST_F(AppObject, TheTitlesLeadToTheTitleScreenWhichNoKeyOrClickEnds) {
    ASSERT_TRUE(app_test::copygamedata(dir));
    run();
    app->doevents();
    ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    // Press and release each get a frame of their own, so that the application can react to
    // either.
    for (const int key : {int(plat::key::escape), 30}) {
        input().set_key(key, true);
        app->doevents();
        input().set_key(key, false);
        app->doevents();
    }
    input().set_mouse_button(0, true);
    app->doevents();
    input().set_mouse_button(0, false);
    app->doevents();
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    EXPECT_FALSE(app->getconsole()->isquitrequested());
    EXPECT_TRUE(app->isrunning());
}

TEST_F(AppObject, AKeyHeldFromBeforeIsNoPressButTheCloseButtonEndsAtOnce) {
    ASSERT_TRUE(app_test::copygamedata(dir));
    // Pressed before the application exists, so no frame ever sees the key go from up to down.
    input().set_key(plat::key::escape, true);
    run();
    for (int i = 0; i < 4; ++i) app->doevents();
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    EXPECT_FALSE(app->getconsole()->isquitrequested());
    // Released first, so that the quit request can only come from the close message.
    input().set_key(plat::key::escape, false);
    plat::main_queue().post(plat::msg_close);
    app->doevents();
    EXPECT_TRUE(app->getconsole()->isquitrequested());
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen()) << "no fade on the way out";
}

// A font that does not load again when the display comes back (another program had the full
// screen) leaves every window without a word: it is told in the words and the box of a font that
// does not load at the start, and the program ends as it does then.
TEST_F(AppObject, AFontThatDoesNotLoadAgainWhenTheDisplayComesBackIsToldAsAtTheStart) {
    ASSERT_TRUE(app_test::copygamedata(dir));
    const std::string fontfile = dir + "/system.fnt";
    const std::string font = readfile(fontfile);
    // What the start says of a font it cannot read.
    std::ofstream(fontfile, std::ios::binary | std::ios::trunc) << std::string(font.size(), '\0');
    run();
    ASSERT_EQ(boxes.size(), 1u);
    // Kept as the expected text, so the test does not repeat the wording and only asks that both
    // cases say the same.
    const std::string atstart = boxes[0];
    EXPECT_EQ(app->getexitcode(), apx_exit_nodata);
    app.reset();
    // The archive is global and outlives the application, so it is closed by hand for the second
    // start to open it afresh.
    fio_globalarchive().close();
    boxes.clear();

    std::ofstream(fontfile, std::ios::binary | std::ios::trunc) << font;
    run();
    app->doevents();
    ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    ASSERT_TRUE(app->isrunning());
    ASSERT_TRUE(app->getsprmanager()->isdefaultfontloaded());
    ASSERT_TRUE(boxes.empty());
    // The display taken and given back; the font's pictures cannot be made again.
    plat::video().lose_surfaces();
    // Set only after a good start, which needs its own surfaces.
    plat::video().fail(plat::VideoOp::create_surface, plat::vr::out_of_memory, 1000);
    // Gives the application up to ten frames to notice the loss and stop. The box must appear
    // exactly once, however many of them it takes.
    for (int i = 0; i < 10 && app->isrunning(); ++i) app->doevents();
    EXPECT_EQ(boxes, std::vector<std::string>{atstart});
    EXPECT_FALSE(app->getsprmanager()->isdefaultfontloaded());
    EXPECT_FALSE(app->isrunning());
    EXPECT_EQ(app->getexitcode(), apx_exit_nodata);
}

TEST_F(AppObject, TheConfigurationIsSavedByUninitAndReadByTheNextRun) {
    ASSERT_EQ(start(), apx_ok);
    app->getconfig().setsfxvolume(30);
    app->getconfig().highscores.emplace_back(500, "Ada", "08/15/02", "port0001.s16");
    app->getconfig().setlastplayer("P00002.PLR");
    EXPECT_EQ(app->uninit(), 0);
    app.reset();
    // Opens the settings again between the runs, so the values checked below must have gone
    // through what uninit() saved.
    reopensettings();
    ASSERT_EQ(start(), apx_ok);
    EXPECT_EQ(app->getconfig().sfxvolume, 30);
    ASSERT_EQ(app->getconfig().highscores.size(), 1u);
    EXPECT_STREQ(app->getconfig().highscores[0].playername.c_str(), "Ada");
    EXPECT_STREQ(app->getconfig().getlastplayer().c_str(), "P00002.PLR");
}

TEST_F(AppObject, SkinsKeptForReferencesGoWhenTheManagersStop) {
    ASSERT_EQ(start(), apx_ok);
    // The check for a non-null result makes sure there is an entry to drop, or the empty cache
    // below would prove nothing.
    ASSERT_NE(fio_skincacheadd(app->getskincache(), "paper.skn"), nullptr);
    app->setgametype(3);
    app->uninittoolbox();
    EXPECT_TRUE(app->getskincache().empty());
    EXPECT_EQ(app->getcontrolpack(), nullptr);
    // The game type is not tied to the managers and has to survive their shutdown.
    EXPECT_EQ(app->getgametype(), 3);
}

} // namespace
