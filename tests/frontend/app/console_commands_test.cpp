// The front end's console commands on the running program: before any game (each ends in its
// "caught exception" line and changes nothing), on a practice game's first grid, on the map
// screen's world and on the current adventure.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_data.h"
#include "app_fixture.h"
#include "engine/cns/cns_console.h"
#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/app_application.h"
#include "frontend/game_advsavegame.h"
#include "frontend/game_playerfile.h"
#include "frontend/map_desktop.h"
#include "frontend/state_worldselect.h"
#include "game/CLevelBallGrid.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_teamlist.h"
#include "platform/input/headless_input.h"

namespace {

// Each test gets its own data folder, its own application and a clock that moves only as frames
// are pumped. The tests type a line through run(), which hands back just the text that line
// logged, and then look at the application's own objects to see what changed. Frames advance only
// through doevents(), so a test that needs a screen or a grid must first wait for it with reach()
// or startgame().
class ConsoleCommands : public app_test::AppTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(app_test::gamedata().empty()) << "the authoring tool could not make the data";
        app_test::AppTest::SetUp();
        ASSERT_TRUE(app_test::copygamedata(dir));
        std::filesystem::copy_file(app_test::paperskin(), dir + "/paper.skn",
                                   std::filesystem::copy_options::overwrite_existing);
        CLevelBallGrid level;
        // The 10 columns are relied on below: column 10 is the first one out of range, and the
        // first 10 entries of kinds() are row 0.
        level.setsize(10, 12);
        level.name = "Practice";
        uti_byteblob b;
        level.save(b);
        std::ofstream(dir + "/practice.med", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.getdataptr()), std::streamsize(b.getsize()));
        game_playerfile p;
        p.clear();
        // This name comes back in the window positions, as "Player 1's (Ada) Next Piece".
        p.profile.name = "Ada";
        p.profile.skinfile = "paper.skn";
        ASSERT_EQ(p.save("P00000.PLR"), 0);
        app = std::make_unique<app_application>();
        app->preinit("");
        plat::Window* w = nullptr;
        ASSERT_EQ(app->initwindow(nullptr, 1, w), 0);
        ASSERT_EQ(app->inittoolbox(w, nullptr), apx_ok);
        ASSERT_EQ(app->init(), 0);
        // Every frame moves the test clock on by 14, so game time follows the number of doevents()
        // calls and not the speed of the machine. The hook holds this fixture's pointer, so the
        // application must not outlive the fixture.
        app->setframehook([this] { clock.advance(14); });
        ASSERT_TRUE(reach(&app->gettitlescreen()));
    }
    void TearDown() override {
        // The application goes first, while the archive, the input and the base fixture it runs on
        // are still there.
        app.reset();
        fio_globalarchive().close();
        plat::input().headless()->release_keys();
        app_test::AppTest::TearDown();
    }
    // Pumps at most 300 frames until the state is the current one, and returns false if it never
    // is.
    bool reach(fsm_state* state) {
        for (int i = 0; i < 300; ++i) {
            app->doevents();
            if (app->getstatemachine()->getcurrentstate() == state) {
                // Five more frames let the state run a little after it becomes current, before a
                // test touches it.
                for (int k = 0; k < 5; ++k) app->doevents();
                return true;
            }
        }
        return false;
    }
    void startgame() {
        ASSERT_TRUE(app->startlevel("P00000.PLR", "practice.med", nullptr, nullptr)) << logtext();
        for (int i = 0; i < 200 && !app->getgame().gridsstarted(); ++i) app->doevents();
        ASSERT_TRUE(app->getgame().gridsstarted()) << logtext();
    }
    // What the command logged; its result must be 0.
    std::string run(const char* line) {
        // The log keeps growing over a test, so its length beforehand marks where this command's
        // text begins. That lets callers compare the whole text exactly.
        const size_t before = logtext().size();
        EXPECT_EQ(app->getconsole()->execute(line), 0) << line;
        return logtext().substr(before);
    }
    // There is a grid 0 only once a game is running, so call this after startgame().
    game_grid& grid() { return *app->getteamlist().getgrid(0); }
    // Lists the cells row by row, so cell (x, y) lies at y * columns + x: with 10 columns, (3, 1)
    // is entry 13.
    std::vector<int> kinds() {
        std::vector<int> out;
        for (int y = 0; y < grid().getrows(); ++y)
            for (int x = 0; x < grid().getcolumns(); ++x) out.push_back(grid().getcell(x, y)->kind);
        return out;
    }

    std::unique_ptr<app_application> app;
};

TEST_F(ConsoleCommands, BeforeAnyGameEveryCommandEndsInItsExceptionLine) {
    struct Case {
        const char* line;
        const char* logged;
    };
    // The cases run in this order on one application. The two togglearcademode lines depend on it:
    // the first turns the mode on and the second off again, which is why it is off after the loop.
    const Case cases[] = {
        {"setdelcount 5 2 3", "\nsetting delete countdown to 5 of ball at pos=(2,3)...caught exception!"},
        {"rotategrid 90", "\nsetting grid rotation to 90 degrees...caught exception!"},
        {"cleargrid", "\nclearing grid...caught exception."},
        {"addrow", "\nadding random row...caught exception."},
        {"passalllevels", "\npassing all levels...caught exception."},
        {"unpassalllevels", "\nunpassing all levels...caught exception."},
        {"setscore 500", "caught exception."},
        {"showranks", "RANKINGS:"},
        {"printwinpos", "\nWINDOW POSITIONS:\n  System Score Window:caught exception!"},
        {"togglearcademode", "\narcade mode ON"},
        {"togglearcademode", "\narcade mode OFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.logged) << c.line;
    EXPECT_FALSE(app->getarcade());
    EXPECT_EQ(app->getteamlist().countteams(), 0);
}

TEST_F(ConsoleCommands, TheGridCommandsActOnTheFirstGridOfARunningGame) {
    startgame();
    ASSERT_EQ(grid().getcolumns(), 10);
    game_player* first = dynamic_cast<game_player*>(grid().players[0].get());
    ASSERT_NE(first, nullptr);

    EXPECT_EQ(run("setdelcount 7 2 3"), "\nsetting delete countdown to 7 of ball at pos=(2,3)...done.");
    EXPECT_EQ(grid().getcell(2, 3)->explodecountdown, 7);
    // Columns run from 0 to 9, so 10 is one past the last; the next line tries the row just before
    // the first. Both are refused in the log, while execute() still returns 0.
    EXPECT_EQ(run("setdelcount 9 10 3"), "\nsetting delete countdown to 9 of ball at pos=(10,3)...caught exception!");
    EXPECT_EQ(run("setdelcount 9 0 -1"), "\nsetting delete countdown to 9 of ball at pos=(0,-1)...caught exception!");
    EXPECT_EQ(run("rotategrid 45"), "\nsetting grid rotation to 45 degrees...done.");
    EXPECT_EQ(grid().angle, 45);
    // The angle is 45 from the line before, so finding 0 afterwards shows that the command did set
    // it.
    EXPECT_EQ(run("rotategrid x"), "\nsetting grid rotation to 0 degrees...done.") << "not a number: 0";
    EXPECT_EQ(grid().angle, 0);

    // Empties every cell to kind 0, a known start for the rows added next.
    EXPECT_EQ(run("cleargrid"), "\nclearing grid...done!");
    for (int k : kinds()) ASSERT_EQ(k, 0);
    for (int round = 0; round < 3; ++round) {
        // Taken anew each round: from the second round on row 0 is already filled, and a command
        // that pushed rows down would show up as a change in row 1.
        const std::vector<int> before = kinds();
        EXPECT_EQ(run("addrow"), "\nadding random row...done!");
        const std::vector<int> after = kinds();
        for (size_t i = 0; i < after.size(); ++i) {
            // Entries 0 to 9 are row 0, so i is also the column. The kinds are random, so only
            // their range is checked, but each cell must belong to the first player.
            if (i < 10) {
                EXPECT_GE(after[i], 0);
                EXPECT_LE(after[i], 4);
                EXPECT_EQ(grid().getcell(int(i), 0)->owner, first);
            } else {
                EXPECT_EQ(after[i], before[i]) << "only row 0";
            }
        }
    }

    char ranks[160];
    // Built from the player's live result, since the score and ranks are not fixed by the test. No
    // frame is pumped before the command runs, so they cannot move on in between.
    std::snprintf(ranks, sizeof ranks,
                  "RANKINGS:\nTEAM 1 of 1:\n  GRID 1 of 1:\n    PLAYER 1 of 1: score %d, ranked %d abs, %d team",
                  first->result.score, first->result.rank, first->teamrank);
    EXPECT_EQ(run("showranks"), ranks);

    const std::string positions = run("printwinpos");
    const std::string head = "\nWINDOW POSITIONS:\n  Team 1\n    Grid 1\n    Main Window: (";
    // Only the text up to the opening bracket is compared; the coordinates are left open.
    EXPECT_EQ(positions.compare(0, head.size(), head), 0) << positions;
    for (const char* part :
         {"\n    Powerup Window: (", "\n      Player 1's (Ada) Next Piece:(", "\n  System Score Window:("})
        EXPECT_NE(positions.find(part), std::string::npos) << part << positions;
    EXPECT_EQ(positions.find("caught"), std::string::npos) << positions;
}

TEST_F(ConsoleCommands, SetScoreGivesTheCurrentAdventureItsFunds) {
    app->setadventure(std::make_unique<game_advsavegame>());
    EXPECT_EQ(run("setscore 500"), "\nnew score: 500");
    EXPECT_EQ(app->getadventure()->getfunds(), 500);
    // Without an argument the score is 0, and the 500 set before makes the change visible.
    EXPECT_EQ(run("setscore"), "\nnew score: 0");
    EXPECT_EQ(app->getadventure()->getfunds(), 0);
}

TEST_F(ConsoleCommands, PassingAllLevelsMarksTheMapsLevelsDoneAndRecomputesWhatIsReachable) {
    game_playerfile p;
    p.makenewfilename();
    ASSERT_EQ(p.save(p.getfilename()), 0);
    // The game type, the adventure and the player file are all set before world select is entered.
    app->setgametype(game_gametype_adventure);
    app->setadventure(std::make_unique<game_advsavegame>());
    app->getworldselect().setplayerfile(p.getfilename());
    app->getstatemachine()->gotostate(&app->getworldselect());
    ASSERT_TRUE(reach(&app->getworldselect()));
    ASSERT_TRUE(worldselect_playworld(0));
    ASSERT_TRUE(reach(&app->getmapstate()));
    // A reference into the map screen's desktop, which both lambdas use too, so the test stays on
    // this screen until its end.
    map_worldmap& graph = app->getmapstate().getdesktop()->getgraph();
    ASSERT_GT(graph.getnodecount(), 1);
    const auto reachable = [&graph] {
        int n = 0;
        for (int i = 0; i < graph.getnodecount(); ++i) n += graph.getnode(i).reachable;
        return n;
    };
    // Looks at level nodes only; nodes of other kinds may have either value.
    const auto leveldone = [&graph](bool done) {
        for (int i = 0; i < graph.getnodecount(); ++i)
            if (graph.getnode(i).kind == map_worldmap::kind_level && graph.getnode(i).done != done) return false;
        return true;
    };
    const int before = reachable();
    EXPECT_EQ(run("passalllevels"), "\npassing all levels...done!");
    EXPECT_TRUE(leveldone(true));
    const int passed = reachable();
    EXPECT_GT(passed, before) << "every level done opens the whole map";
    EXPECT_EQ(run("unpassalllevels"), "\nunpassing all levels...done!");
    EXPECT_TRUE(leveldone(false));
    // Unpassing clears the done marks but leaves the reachable ones, so the count stays at what
    // passing all levels made it.
    EXPECT_EQ(reachable(), passed) << "not recomputed";
}

} // namespace
