// The game screen over a practice level: the grids start and play to the end of the game, the
// in-game menu pauses, sets the volumes and quits, and the game tracks come from the folder.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app_data.h"
#include "app_fixture.h"
#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_musiclibrary.h"
#include "engine/tim/tim_manager.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/app_application.h"
#include "frontend/closure_gamesummarywin.h"
#include "frontend/game_changecontrolswin.h"
#include "frontend/game_menuwin.h"
#include "frontend/game_playerfile.h"
#include "frontend/game_popupchatwin.h"
#include "frontend/state_game.h"
#include "frontend/state_game_windows.h"
#include "frontend/title_playercontrolsetupwin.h"
#include "game/CLevelBallGrid.h"
#include "game/game_desktop.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_gridstate.h"
#include "game/game_player.h"
#include "game/game_scorewindow.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "platform/input/headless_input.h"
#include "platform/input/key_codes.h"
#include "platform/video/video_system.h"
#include "tools/lib/archive_writer.h"

namespace {

std::string g_opened;
std::vector<float> g_game_gains;
// A music library whose every file is a long track; it notes what was opened and the gains.
const snd_musiclibrary kTracks = {
    [] {},
    [] {},
    [](const char* path) {
        g_opened = path;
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
    [](int, float gain) {
        g_game_gains.push_back(gain);
        return 1;
    },
    [](int) { return 0.0f; },
    [](int) { return 600.0f; },
};

void writebytes(const std::string& path, const uti_byteblob& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.getdataptr()), std::streamsize(b.getsize()));
}

class StateGame : public app_test::AppTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(app_test::gamedata().empty()) << "the authoring tool could not make the data";
        app_test::AppTest::SetUp();
        g_opened.clear();
        g_game_gains.clear();
    }
    void TearDown() override {
        app.reset();
        fio_globalarchive().close();
        plat::input().headless()->release_keys();
        snd_manager::setmusiclibrary(nullptr);
        app_test::AppTest::TearDown();
    }
    // The program at its title screen, with a small practice level and an empty skin beside it.
    void run() {
        ASSERT_TRUE(app_test::copygamedata(dir));
        CLevelBallGrid level;
        level.setsize(6, 10);
        level.name = "Practice";
        uti_byteblob b;
        level.save(b);
        writebytes(dir + "/practice.med", b);
        std::filesystem::copy_file(app_test::paperskin(), dir + "/paper.skn",
                                   std::filesystem::copy_options::overwrite_existing);
        snd_manager::setmusiclibrary(&kTracks);
        // The practice level's player, with keys: a player without would be told so first.
        writeplayer("P00001.PLR", "Ada", plat::key::left);
        app = std::make_unique<app_application>();
        app->preinit("");
        plat::Window* w = nullptr;
        ASSERT_EQ(app->initwindow(nullptr, 1, w), 0);
        ASSERT_EQ(app->inittoolbox(w, nullptr), apx_ok);
        ASSERT_EQ(app->init(), 0);
        // The time of a frame passes with every frame, as for the script driver.
        app->setframehook([this] { clock.advance(frametime); });
        for (int i = 0; i < 3; ++i) app->doevents();
        ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    }
    // Starts the level and runs until the game screen is up and its grids started.
    void startgame() {
        ASSERT_TRUE(app->startlevel("P00001.PLR", "practice.med", nullptr, nullptr)) << logtext();
        for (int i = 0; i < 200 && !app->getgame().gridsstarted(); ++i) app->doevents();
        ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->getgame()) << logtext();
        ASSERT_TRUE(app->getgame().gridsstarted());
    }
    game_grid& grid() { return *app->getteamlist().getgrid(0); }
    // Frames until the screen changes or the limit.
    int playuntilleft(int limit) {
        int frames = 0;
        while (frames < limit && app->getstatemachine()->getcurrentstate() == &app->getgame()) {
            app->doevents();
            ++frames;
        }
        return frames;
    }
    void press(uint8_t key) {
        plat::input().headless()->set_key(key, true);
        app->doevents();
        plat::input().headless()->set_key(key, false);
        app->doevents();
    }
    game_menuwin* menu() { return dynamic_cast<game_menuwin*>(app->getteamlist().getmenuwindow()); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->doevents();
    }
    // The last frame shown, as a PNG in the test's folder (and in MT_TEST_PICTURES when that
    // names a folder, for a person to look at).
    void picture(const std::string& name) {
        ASSERT_TRUE(plat::video().write_frame_png(dir + "/" + name));
        if (const char* keep = std::getenv("MT_TEST_PICTURES"); keep && *keep) {
            std::error_code ec;
            std::filesystem::copy_file(dir + "/" + name, std::string(keep) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
    void settle(gui_fancywindow& w) {
        for (int i = 0; i < 300 && w.getslidecounter() != 0; ++i) app->doevents();
        ASSERT_EQ(w.getslidecounter(), 0);
    }
    void click(gui_window& w, const char* button, int code = GUI_CMD_CLICK) {
        gui_window* b = w.getchild(button);
        ASSERT_NE(b, nullptr) << button;
        w.oncommand(b, code, 0);
    }
    // A player file of the defaults whose first set's Move Left is the key given.
    void writeplayer(const char* file, const char* name, uint8_t left) {
        game_playerfile record;
        record.clear();
        record.profile.name = name;
        record.profile.getcontrolset(0)->getcontrol(game_controlaction_left)->setcode(left);
        ASSERT_EQ(record.save(file), 0);
    }
    // Rebinds a binding of the open editor through the key-binding dialog, then OK.
    void rebind(title_editcontrolsetwin& editor, int binding, uint8_t key) {
        settle(editor);
        auto* rows = dynamic_cast<gui_fancylistbox*>(editor.getchild("IDC_LIST"));
        ASSERT_NE(rows, nullptr);
        rows->selectitem(binding);
        click(editor, "IDC_CHANGE");
        ASSERT_EQ(gui_module::get()->getmodal(), &editor.getbinddialog());
        settle(editor.getbinddialog());
        plat::input().headless()->set_key(key, true);
        frames(3);
        plat::input().headless()->set_key(key, false);
        frames(3);
        ASSERT_EQ(gui_module::get()->getmodal(), &editor);
        click(editor, "IDC_OK");
    }
    // Holds a key for a while: how far each grid's piece was sent across, in columns.
    std::vector<int> steer(uint8_t key) {
        game_teamlist& teams = app->getteamlist();
        std::vector<int> before;
        for (int i = 0; game_player* p = teams.getplayer(i); ++i) before.push_back(p->currentpiece.targetx);
        plat::input().headless()->set_key(key, true);
        frames(4);
        std::vector<int> moved;
        for (int i = 0; game_player* p = teams.getplayer(i); ++i)
            moved.push_back((p->currentpiece.targetx - before[size_t(i)]) / 1000);
        plat::input().headless()->set_key(key, false);
        frames(40); // the slide ends
        return moved;
    }
    // Until every grid plays and has a piece in the middle of it, falling.
    void untilplaying() {
        game_teamlist& teams = app->getteamlist();
        const auto playing = [&] {
            for (int i = 0; game_grid* g = teams.getgrid(i); ++i)
                if (g->state != game_gridstate_playing) return false;
            return true;
        };
        for (int i = 0; i < 2000 && !playing(); ++i) app->doevents();
        ASSERT_TRUE(playing());
        frames(20);
    }

    static constexpr int frametime = 14;
    std::unique_ptr<app_application> app;
};

TEST_F(StateGame, APracticeGamePlaysToItsEndShowsItsSummaryAndGoesBackToTheTitleScreen) {
    run();
    std::ofstream(dir + "/track1.mp3") << "x";
    startgame();
    std::filesystem::remove(dir + "/P00001.PLR");
    EXPECT_NE(g_opened.find("track1.mp3"), std::string::npos) << "a game track plays";
    // The scores list the player before anyone has scored.
    auto* scores = dynamic_cast<game_scorewindow*>(app->getteamlist().getscorewindow());
    ASSERT_NE(scores, nullptr);
    ASSERT_EQ(scores->getlist().getitemcount(), 1);
    EXPECT_STREQ(scores->getlist().getitem(0)->getcolumntext(0).c_str(), "1");
    EXPECT_TRUE(gui_module::get()->getkeepwindoworder());
    // Nobody steers: the pieces pile up until the grid is full.
    auto* summary = dynamic_cast<closure_gamesummarywin*>(app->getteamlist().getsummarywindow());
    ASSERT_NE(summary, nullptr);
    for (int i = 0; i < 60000 && summary->getparent() == nullptr; ++i) app->doevents();
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->getgame());
    EXPECT_EQ(grid().state, game_gridstate_finished);
    EXPECT_EQ(summary->getparent(), app->getguimanager()->getdesktop());
    EXPECT_EQ(gui_module::get()->getmodal(), summary);
    // The file's copy of the game is the one shown (the practice player's file has gone).
    EXPECT_FALSE(summary->isfromfile());
    ASSERT_NE(summary->getresult(), nullptr);
    EXPECT_EQ(summary->getresult()->score, app->getteamlist().getlocalplayer()->result.score);
    summary->oncommand(summary->getchild("IDC_GOBACK"), GUI_CMD_CLICK, 0);
    playuntilleft(200);
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
    EXPECT_FALSE(gui_module::get()->getkeepwindoworder());
}

TEST_F(StateGame, EscapeOpensTheMenuOverAPausedGameAndItsButtonsResumeOrQuit) {
    struct Case {
        const char* button;
        bool quits;
    };
    for (const Case c : {Case{"IDC_OK", false}, Case{"IDC_QUITGAME", true}}) {
        SCOPED_TRACE(c.button);
        run();
        startgame();
        for (int i = 0; i < 1000 && grid().state != game_gridstate_playing; ++i) app->doevents();
        ASSERT_EQ(grid().state, game_gridstate_playing);
        press(plat::key::escape);
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->getparent(), app->getguimanager()->getdesktop());
        EXPECT_EQ(gui_module::get()->getmodal(), menu());
        EXPECT_EQ(grid().state, game_gridstate_paused);
        // In the look of the game's own windows, the skin's (paper here), not the title's.
        auto* scores = dynamic_cast<gui_fancywindow*>(app->getteamlist().getscorewindow());
        ASSERT_NE(scores, nullptr);
        EXPECT_GT(menu()->getstylefilename().getlength(), 0);
        EXPECT_EQ(menu()->getstylefilename(), scores->getstylefilename());
        EXPECT_EQ(menu()->getactivecolors().get(GUI_COLOR_BODY), scores->getactivecolors().get(GUI_COLOR_BODY));
        // A practice game: the heading of a game that waits, this computer's icon, and the game
        // can still be quit.
        for (auto [name, hidden] : {std::pair{"IDC_LBL_TITLE", false}, std::pair{"IDC_LBL_GOESON", true},
                                    std::pair{"IDC_SINGLEPLAYER_ICON", false}, std::pair{"IDC_MULTIPLAYER_ICON", true},
                                    std::pair{"IDC_QUITGAME", false}}) {
            gui_window* w = menu()->getchild(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(w->ishidden(), hidden) << name;
        }
        for (int i = 0; i < 20; ++i) app->doevents();
        EXPECT_EQ(grid().state, game_gridstate_paused) << "the game waits for the menu";
        menu()->oncommand(menu()->getchild(c.button), GUI_CMD_CLICK, 0);
        EXPECT_EQ(menu()->getparent(), nullptr);
        EXPECT_EQ(gui_module::get()->getmodal(), nullptr);
        if (!c.quits) {
            EXPECT_EQ(grid().state, game_gridstate_playing);
        } else {
            EXPECT_EQ(app->getteamlist().getlocalplayer()->state, game_playerstate_finished);
            EXPECT_FALSE(grid().isrunning(true));
            gui_window* summary = app->getteamlist().getsummarywindow();
            ASSERT_NE(summary, nullptr);
            for (int i = 0; i < 3000 && !summary->getparent(); ++i) app->doevents();
            EXPECT_NE(summary->getparent(), nullptr) << "the game's end sequence runs and its summary comes";
        }
        app.reset();
        fio_globalarchive().close();
    }
}

TEST_F(StateGame, TheMenusSlidersSetAndKeepTheVolumes) {
    run();
    std::ofstream(dir + "/track1.mp3") << "x";
    startgame();
    std::filesystem::remove(dir + "/P00001.PLR");
    app_config& config = app->getconfig();
    config.musicvolume = 40;
    config.sfxvolume = 60;
    press(plat::key::escape);
    ASSERT_NE(menu(), nullptr);
    struct Case {
        const char* slider;
        int configured, value;
    };
    for (const Case c : {Case{"IDC_CDVOL", 40, 20}, Case{"IDC_SFXVOL", 60, 70}}) {
        SCOPED_TRACE(c.slider);
        auto* s = dynamic_cast<gui_fancyslider*>(menu()->getchild(c.slider));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getminimum(), 0);
        EXPECT_EQ(s->getmaximum(), 100);
        EXPECT_EQ(s->getposition(), c.configured);
        s->setposition(c.value);
        g_game_gains.clear();
        menu()->oncommand(s, GUI_CMD_MOVED, 0);
    }
    EXPECT_EQ(config.musicvolume, 20);
    EXPECT_EQ(config.sfxvolume, 70);
    EXPECT_EQ(app->getsndmanager()->getmusicvolume(), 20) << "the music plays at the new volume";
    EXPECT_EQ(int(app->getsndmanager()->getvolume()), 70);
    // Kept for the next run.
    reopensettings();
    app_config next(*app);
    next.load();
    EXPECT_EQ(next.musicvolume, 20);
    EXPECT_EQ(next.sfxvolume, 70);
}

TEST_F(StateGame, WithOneLocalPlayerControlsGoStraightToItsControlSets) {
    run();
    startgame();
    std::filesystem::remove(dir + "/P00001.PLR");
    press(plat::key::escape);
    ASSERT_NE(menu(), nullptr);
    menu()->oncommand(menu()->getchild("IDC_CONTROLS"), GUI_CMD_CLICK, 0);
    game_changecontrolswin* chooser = menu()->getchooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getchosen(), app->getteamlist().getlocalplayer());
    EXPECT_EQ(chooser->getparent(), nullptr) << "the chooser itself is not shown";
    // The player file has gone since the game started: it is not made from an empty record.
    EXPECT_FALSE(chooser->isfileloaded());
    chooser->oncommand(nullptr, GUI_CMD_CHILDFINISHED, 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/P00001.PLR"));
    EXPECT_EQ(gui_module::get()->getmodal(), menu());

    // With its file, the player's control-set list comes up over the menu at once.
    writeplayer("P00001.PLR", "Ada", plat::key::left);
    click(*menu(), "IDC_CONTROLS");
    chooser = menu()->getchooser();
    ASSERT_TRUE(chooser->isfileloaded());
    title_playercontrolsetupwin& sets = chooser->getcontrolsetlist();
    EXPECT_EQ(sets.getparent(), app->getguimanager()->getdesktop());
    EXPECT_EQ(gui_module::get()->getmodal(), &sets);
    settle(sets);
    click(sets, "IDC_ADD");
    click(sets.geteditor(), "IDC_OK");
    click(sets, "IDC_OK");
    EXPECT_EQ(gui_module::get()->getmodal(), menu());
    game_playerfile kept;
    ASSERT_EQ(kept.load("P00001.PLR"), 0);
    EXPECT_EQ(kept.profile.getcontrolsetcount(), 2) << "the list's OK wrote the file";
}

// A control-set change the player file cannot take is said over the menu, naming the file and
// why; the chosen set still steers this game, and the file is as it was.
TEST_F(StateGame, AControlSetChangeThePlayerFileCannotTakeIsSaidOverTheMenu) {
    run();
    writeplayer("P00001.PLR", "Ada", plat::key::left);
    startgame();
    press(plat::key::escape);
    ASSERT_NE(menu(), nullptr);
    click(*menu(), "IDC_CONTROLS");
    game_changecontrolswin* chooser = menu()->getchooser();
    ASSERT_TRUE(chooser->isfileloaded());
    title_playercontrolsetupwin& sets = chooser->getcontrolsetlist();
    settle(sets);
    const std::string file = dir + "/P00001.PLR";
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const std::string before = readfile(file);
    std::string told;
    int answer = 0;
    app->setframehook([&] {
        clock.advance(frametime);
        gui_window* label = app->getmsgbox()->getchild("IDC_LBL_1");
        if (told.empty() && label && app->getmsgbox()->getparent()) told = label->gettext().c_str();
        plat::input().headless()->set_key(plat::key::enter, !told.empty() && ++answer % 8 == 4);
    });
    click(sets, "IDC_ADD");
    click(sets.geteditor(), "IDC_OK");
    click(sets, "IDC_OK");
    app->setframehook([this] { clock.advance(frametime); });
    plat::input().headless()->set_key(plat::key::enter, false);
    ::chmod(file.c_str(), 0644);
    std::replace(told.begin(), told.end(), '\n', ' ');
    EXPECT_EQ(told, "The player file P00001.PLR could not be written (it is read-only). The controls chosen apply in "
                    "this game, but are not kept.");
    EXPECT_EQ(readfile(file), before);
}

TEST_F(StateGame, AnAddedSetWithAReboundKeyIsKeptInThePlayerFileAndSteersTheNextGame) {
    run();
    writeplayer("P00001.PLR", "Ada", plat::key::left);
    game_playerfile record;
    ASSERT_EQ(record.load("P00001.PLR"), 0);
    {
        // On the title screen, as the player setup window opens the list.
        title_playercontrolsetupwin sets;
        ASSERT_EQ(sets.init(), 0);
        ASSERT_EQ(sets.show(&record.getprofile()), 0);
        settle(sets);
        click(sets, "IDC_ADD");
        title_editcontrolsetwin& editor = sets.geteditor();
        editor.getchild("IDC_TEXT")->settext("Letters");
        rebind(editor, game_controlaction_left, plat::key::a);
        ASSERT_EQ(gui_module::get()->getmodal(), &sets);
        click(sets, "IDC_OK");
        settle(sets);
        EXPECT_EQ(sets.getparent(), nullptr);
        // The player setup window's OK writes the file.
        ASSERT_EQ(record.save(""), 0);
    }
    game_playerfile kept;
    ASSERT_EQ(kept.load("P00001.PLR"), 0);
    ASSERT_EQ(kept.profile.getcontrolsetcount(), 2);
    const kjm_controlset* letters = kept.profile.getselectedcontrolset();
    EXPECT_STREQ(letters->getname().c_str(), "Letters");
    EXPECT_EQ(letters->getcontrol(game_controlaction_left)->getcode(), plat::key::a);

    startgame();
    untilplaying();
    EXPECT_EQ(steer(plat::key::left), std::vector<int>{0}) << "the old set's key no longer steers";
    EXPECT_EQ(steer(plat::key::a), std::vector<int>{-1});
}

// Two players at one keyboard, each on a grid of its own team, each steering with its own set;
// the in-game controls offer both and a rebound key takes effect in the running game.
TEST_F(StateGame, TwoPlayersOnOneComputerEachSteerTheirOwnGridAndChangeTheirOwnKeys) {
    run();
    writeplayer("P00001.PLR", "Ada", plat::key::a);
    writeplayer("P00002.PLR", "Bo", plat::key::left);
    game_teamlist& teams = app->getteamlist();
    teams.clear();
    game_getengine().gametype = game_gametype_practice;
    for (const char* file : {"P00001.PLR", "P00002.PLR"}) {
        game_playerfile record;
        ASSERT_EQ(record.load(file), 0);
        game_team* team = teams.addteam();
        ASSERT_NE(team, nullptr);
        team->name = record.profile.name;
        team->setcache(&app->getskincache());
        ASSERT_GE(team->loadskin("paper.skn"), 0);
        game_grid* grid = team->addgrid();
        ASSERT_NE(grid, nullptr);
        grid->rules.copy(record.profile.rules);
        grid->attach(team);
        auto player = std::make_unique<game_player>();
        player->init(grid, file, record.profile.name, *record.profile.getselectedcontrolset());
        ASSERT_NE(grid->addplayer(std::move(player)), nullptr);
    }
    app->getstatemachine()->gotostate(app->getgamestate());
    for (int i = 0; i < 200 && !app->getgame().gridsstarted(); ++i) app->doevents();
    ASSERT_TRUE(app->getgame().gridsstarted()) << logtext();
    untilplaying();
    EXPECT_EQ(steer(plat::key::a), (std::vector<int>{-1, 0}));
    EXPECT_EQ(steer(plat::key::left), (std::vector<int>{0, -1}));

    // Bo's Move Left becomes J, from the menu over the game.
    press(plat::key::escape);
    ASSERT_NE(menu(), nullptr);
    click(*menu(), "IDC_CONTROLS");
    game_changecontrolswin* chooser = menu()->getchooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getparent(), app->getguimanager()->getdesktop()) << "two local players: the chooser asks whose";
    EXPECT_EQ(gui_module::get()->getmodal(), chooser);
    auto* players = dynamic_cast<gui_fancylistbox*>(chooser->getchild("IDC_LIST"));
    ASSERT_NE(players, nullptr);
    ASSERT_EQ(players->getitemcount(), 2);
    EXPECT_STREQ(players->getitem(1)->getcolumntext(0).c_str(), "Bo");
    settle(*chooser);
    picture("chooser.png");
    players->selectitem(1);
    click(*chooser, "IDC_OK");
    EXPECT_EQ(chooser->getchosen(), teams.getplayer(1));
    title_playercontrolsetupwin& sets = chooser->getcontrolsetlist();
    EXPECT_EQ(gui_module::get()->getmodal(), &sets);
    settle(sets);
    frames(2);
    picture("controlsetup-ingame.png");
    click(sets, "IDC_EDIT");
    rebind(sets.geteditor(), game_controlaction_left, plat::key::j);
    click(sets, "IDC_OK");
    EXPECT_EQ(gui_module::get()->getmodal(), menu()) << "the menu takes the keys again";
    settle(sets);
    game_playerfile bo;
    ASSERT_EQ(bo.load("P00002.PLR"), 0);
    EXPECT_EQ(bo.profile.getselectedcontrolset()->getcontrol(game_controlaction_left)->getcode(), plat::key::j);
    click(*menu(), "IDC_OK");
    frames(20);
    EXPECT_EQ(steer(plat::key::j), (std::vector<int>{0, -1}));
    picture("twoplayers.png");
    EXPECT_EQ(steer(plat::key::a), (std::vector<int>{-1, 0})) << "Ada's keys are her own still";

    // Nobody steers any more: both grids fill, the game ends with this computer's summary, and
    // Go back leaves for the title screen.
    auto* summary = dynamic_cast<closure_gamesummarywin*>(teams.getsummarywindow());
    ASSERT_NE(summary, nullptr);
    for (int i = 0; i < 60000 && summary->getparent() == nullptr; ++i) app->doevents();
    ASSERT_EQ(summary->getparent(), app->getguimanager()->getdesktop());
    ASSERT_NE(teams.getgrid(1), nullptr);
    for (int i = 0; game_grid* g = teams.getgrid(i); ++i) EXPECT_EQ(g->state, game_gridstate_finished);
    summary->oncommand(summary->getchild("IDC_GOBACK"), GUI_CMD_CLICK, 0);
    playuntilleft(200);
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->gettitlescreen());
}

// However a game was set up, each player of this computer whose controls have no key is named
// in a box before the grids start, and the grids wait for its OK; a player of another computer
// has no keys here and is not.
TEST_F(StateGame, APlayerOfThisComputerWithoutKeysIsToldBeforeTheGridsStart) {
    run();
    game_teamlist& teams = app->getteamlist();
    teams.clear();
    game_getengine().gametype = game_gametype_practice;
    const kjm_controlset none;
    game_playerfile ada;
    ASSERT_EQ(ada.load("P00001.PLR"), 0);
    const struct {
        const char* name;
        const kjm_controlset& keys;
        bool remote;
    } players[] = {{"Ada", *ada.profile.getselectedcontrolset(), false}, {"Bo", none, false}, {"Cy", none, true}};
    for (const auto& p : players) {
        game_team* team = teams.addteam();
        ASSERT_NE(team, nullptr);
        team->setcache(&app->getskincache());
        ASSERT_GE(team->loadskin("paper.skn"), 0);
        game_grid* grid = team->addgrid();
        grid->attach(team);
        auto player = std::make_unique<game_player>();
        player->init(grid, "", p.name, p.keys);
        player->remote = p.remote;
        ASSERT_NE(grid->addplayer(std::move(player)), nullptr);
    }
    std::vector<std::string> told;
    bool startedunderbox = false;
    int shown = 0;
    app->setframehook([&] {
        clock.advance(frametime);
        gui_window* box = app->getmsgbox();
        gui_window* label = box->getchild("IDC_LBL_1");
        shown = box->getparent() ? shown + 1 : 0;
        if (shown == 2 && label) told.emplace_back(label->gettext().c_str());
        if (shown == 3) picture("keyless.png");
        startedunderbox = startedunderbox || (shown > 0 && app->getgame().gridsstarted());
        plat::input().headless()->set_key(plat::key::enter, shown == 4);
    });
    app->getstatemachine()->gotostate(app->getgamestate());
    for (int i = 0; i < 300 && !app->getgame().gridsstarted(); ++i) app->doevents();
    app->setframehook([this] { clock.advance(frametime); });
    plat::input().headless()->set_key(plat::key::enter, false);
    ASSERT_TRUE(app->getgame().gridsstarted()) << logtext();
    for (std::string& t : told) std::replace(t.begin(), t.end(), '\n', ' ');
    EXPECT_EQ(told, std::vector<std::string>{
                        "Bo has no control set: no key moves Bo's pieces. Add one in this game with Escape, then "
                        "Controls..., then Add; or on the title screen with Edit player, then Controls, then Add."});
    EXPECT_FALSE(startedunderbox);
}

TEST_F(StateGame, TheFrameTimerCountsAfreshFromTheGamesStart) {
    run();
    frames(40);
    tim_manager* timer = app->gettimmanager();
    ASSERT_NE(timer, nullptr);
    ASSERT_GE(timer->gettotalframes(), 40u);
    ASSERT_TRUE(app->startlevel("P00001.PLR", "practice.med", nullptr, nullptr)) << logtext();
    for (int i = 0; i < 200 && app->getstatemachine()->getcurrentstate() != &app->getgame(); ++i) app->doevents();
    ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->getgame()) << logtext();
    EXPECT_EQ(timer->gettotalframes(), 0u);
    EXPECT_EQ(timer->getframesthissecond(), 0);
    // The time the game took to load is no frame of the game.
    app->doevents();
    EXPECT_EQ(timer->getframetime(), 0);
    EXPECT_EQ(timer->gettotalframes(), 1u);
}

// Windows of a game that leave its grids to the state to step: no grid windows.
class windowlessgame : public state_game_windows {
public:
    int create(game_teamlist&) override { return 0; }
    void destroy(game_teamlist&) override {}
    bool stepsgrids() const override { return false; }
    void addchatline(const uti_string&) override {}
    void setopeners(std::function<void()>, std::function<void()>) override {}
};

// A frame plays as long as the frame timer says, held to 1..100 ms, whether the grid windows
// step the grids as they draw or the state steps them: a frame of no time (the timer's first)
// takes 1 ms off a time limit, and a stall of 250 ms only 100.
class StateGameFrames : public StateGame {
protected:
    void playsframesoftheirtime(state_game_windowsfactory factory) {
        run();
        app->getgame().setwindowsfactory(std::move(factory));
        startgame();
        untilplaying();
        game_grid& g = grid();
        g.rules.timelimit = 600;
        g.timeleft = 600000;
        int nextms = frametime;
        app->setframehook([&] { clock.advance(uint32_t(nextms)); });
        for (const int ms : {0, 250, frametime}) {
            SCOPED_TRACE(ms);
            nextms = ms;
            const int32_t before = g.timeleft;
            app->doevents();
            EXPECT_EQ(before - g.timeleft, std::clamp(ms, 1, 100));
        }
        app->setframehook([this] { clock.advance(frametime); });
    }
};

TEST_F(StateGameFrames, AFrameTheGridWindowsPlayLastsTheTimersTimeHeldTo1To100Ms) { playsframesoftheirtime(nullptr); }

TEST_F(StateGameFrames, AFrameTheStatePlaysLastsTheTimersTimeHeldTo1To100Ms) {
    playsframesoftheirtime([](app_application&) { return std::make_unique<windowlessgame>(); });
}

TEST_F(StateGame, TheGameTracksAreTheFoldersOtherMp3Files) {
    struct Case {
        std::vector<const char*> files;
        std::vector<const char*> tracks;
    };
    const Case cases[] = {
        {{"title.mp3", "endgame.mp3"}, {}},
        {{"b.mp3", "A.MP3", "Title.MP3", "notes.txt", "myendgame.mp3", "c.mp3.bak"}, {"A.MP3", "b.mp3"}},
    };
    for (const Case& c : cases) {
        for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
        for (const char* f : c.files) std::ofstream(dir + "/" + f) << "x";
        std::vector<std::string> got;
        for (const uti_string& t : state_game::musiccandidates()) got.emplace_back(t.c_str());
        EXPECT_EQ(got, std::vector<std::string>(c.tracks.begin(), c.tracks.end()));
    }
}

TEST_F(StateGame, AChatLineCarriesTheComputersNameAndIsShownHere) {
    setenv("MARBLETIDE_COMPUTERNAME", "ALPHA", 1);
    run();
    startgame();
    auto* chat = dynamic_cast<game_popupchatwin*>(app->getteamlist().getchatwindow());
    ASSERT_NE(chat, nullptr);
    chat->open();
    EXPECT_EQ(gui_module::get()->getmodal(), chat);
    gui_window* text = chat->getchild("IDC_TEXT");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->gettext().c_str(), "");
    // What a player types is text, not a format.
    text->settext("hello %s");
    clearlog();
    EXPECT_TRUE(chat->onok());
    unsetenv("MARBLETIDE_COMPUTERNAME");
    EXPECT_EQ(chat->getparent(), nullptr);
    EXPECT_EQ(gui_module::get()->getmodal(), nullptr);
    auto* desktop = dynamic_cast<game_desktop*>(app->getteamlist().getgamedesktop());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->getchatlines(), std::vector<uti_string>{uti_string("ALPHA: hello %s")});
}

} // namespace
