// A single-player level start: the board, the rules it names, the level games' fast drop and a
// fresh random table, an adventure's funds and inventory, the team, its skin and the player.
#include <algorithm>

#include "app_fixture.h"
#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/fsm/fsm_state.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/app_application.h"
#include "frontend/app_levelsetup.h"
#include "frontend/game_advsavegame.h"
#include "frontend/game_playerfile.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "tools/lib/archive_writer.h"

namespace {

mtools::Bytes bytesof(const uti_byteblob& b) { return mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()); }

// A level of 6 x 12 named after its rules file, and its skin when it names one.
mtools::Bytes level(const char* rulesfile, const char* skinfile = "") {
    CLevelBallGrid g;
    g.setsize(6, 12);
    g.name = "Test level";
    g.secondtext = rulesfile;
    g.fourthtext = skinfile;
    uti_byteblob b;
    g.save(b);
    return bytesof(b);
}

// Rules that differ from the defaults in their colours and their fast drop, for a grid larger
// than the levels' boards.
mtools::Bytes rules(int colours) {
    game_rules r;
    r.name = "Easy Five";
    r.colours = colours;
    r.fastdropspeed = 3;
    r.width = 12;
    r.height = 20;
    uti_byteblob b;
    r.save(b);
    return bytesof(b);
}

// Rules of five colours that earlier builds wrote and no game plays: a fall slower than a piece
// creeps under Pause, and a grid narrower than a piece.
mtools::Bytes slowrules() {
    game_rules r;
    r.name = "Slow Five";
    r.colours = 5;
    r.fallspeeds[0] = 50;
    r.width = 2;
    uti_byteblob b;
    r.save(b);
    return bytesof(b);
}

class AppLevelSetup : public app_test::AppTest {
protected:
    void SetUp() override {
        app_test::AppTest::SetUp();
        mtools::ArchiveWriter world;
        world.add("plain.med", level(""));
        world.add("named.med", level("easy5.rul"));
        world.add("pathed.med", level("worlds\\sub\\easy5.rul"));
        world.add("missing.med", level("worlds\\none.rul"));
        world.add("easy5.rul", rules(5));
        world.add("damaged.med", level("cut.rul"));
        const mtools::Bytes whole = rules(5);
        world.add("cut.rul", mtools::Bytes(whole.begin(), whole.end() - 8));
        world.add("slow.med", level("slow.rul"));
        world.add("slow.rul", slowrules());
        world.add("ownskin.med", level("", "mine.skn"));
        world.add("lostskin.med", level("", "gone.skn"));
        ASSERT_TRUE(world.save(dir + "/world.mcw"));
        ASSERT_GE(container.open("world.mcw"), 0);
    }
    void TearDown() override {
        container.close();
        app_test::AppTest::TearDown();
    }
    fio_file container;
};

TEST_F(AppLevelSetup, TheLevelsRulesAreFoundOrTheDefaultsTakenAndDamagedOnesAreTold) {
    struct Case {
        const char* level;
        bool ok;
        int colours;
        const char* told; // what could not be read, when the level plays on the defaults
    };
    const Case cases[] = {
        {"plain.med", true, 7, ""},
        {"named.med", true, 5, ""},
        {"pathed.med", true, 5, ""}, // by the name after its last "\"
        {"missing.med", false, 0, ""},
        {"damaged.med", true, 7,
         "The rules file cut.rul could not be read (it ends early). The level is played with the default rules."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        game_grid grid;
        const std::vector<int32_t> before(std::begin(grid.rules.randomtable), std::end(grid.rules.randomtable));
        uti_string why;
        EXPECT_EQ(app_levelsetup::setupgrid(grid, c.level, &container, nullptr, why), c.ok);
        EXPECT_EQ(grid.levelboard.width, 6) << "the board is read in any case";
        EXPECT_STREQ(grid.levelboard.name.c_str(), "Test level");
        if (!c.ok) {
            EXPECT_STREQ(why.c_str(),
                         "the level's rules file worlds\\none.rul could not be read (it is not in world.mcw)");
            continue;
        }
        EXPECT_STREQ(why.c_str(), c.told);
        EXPECT_EQ(grid.rules.colours, c.colours);
        EXPECT_EQ(grid.rules.fastdropspeed, 25);
        EXPECT_EQ(grid.rules.inventoryflag, 0);
        EXPECT_EQ(grid.rules.startscore, 0);
        EXPECT_FALSE(std::equal(before.begin(), before.end(), grid.rules.randomtable)) << "a fresh random table";
    }
}

TEST_F(AppLevelSetup, AnAdventureBringsItsFundsAndTheInventory) {
    game_advsavegame adventure;
    adventure.setfunds(1234);
    game_grid grid;
    uti_string why;
    ASSERT_TRUE(app_levelsetup::setupgrid(grid, "named.med", &container, &adventure, why));
    EXPECT_EQ(grid.rules.inventoryflag, 1);
    EXPECT_EQ(grid.rules.startscore, 1234);
}

TEST_F(AppLevelSetup, ALevelOnDiskFindsItsRulesOnDisk) {
    std::ofstream(dir + "/mine.med", std::ios::binary)
        .write(reinterpret_cast<const char*>(level("easy5.rul").data()), std::streamsize(level("easy5.rul").size()));
    std::ofstream(dir + "/easy5.rul", std::ios::binary)
        .write(reinterpret_cast<const char*>(rules(4).data()), std::streamsize(rules(4).size()));
    game_grid grid;
    uti_string why;
    ASSERT_TRUE(app_levelsetup::setupgrid(grid, "mine.med", nullptr, nullptr, why)) << why.c_str();
    EXPECT_EQ(grid.rules.colours, 4);
}

} // namespace

namespace {

// A skin as the team reads it at a level start: an archive with an (empty) resource tree.
void writeskin(const std::string& path) {
    fio_resnode tree;
    uti_byteblob b;
    tree.save(b, false);
    mtools::ArchiveWriter skin;
    skin.add("skinedit.tmp", bytesof(b));
    ASSERT_TRUE(skin.save(path));
}

class AppLevelStart : public AppLevelSetup {
protected:
    void SetUp() override {
        AppLevelSetup::SetUp();
        writeskin(dir + "/paper.skn");
        writeskin(dir + "/mine.skn");
        game_playerfile file;
        file.profile.name = "Ada";
        file.profile.teamname = "The Ada team";
        file.profile.adddefaultcontrolset();
        ASSERT_EQ(file.save("P00001.PLR"), 0);
    }
    // The level set up for the player and its game begun as a custom level's, the result filled:
    // the player, or null when the level does not set up (why says why).
    game_player* playlevel(const char* level, uti_string& why) {
        if (!app_levelsetup::setupteam(list, "P00001.PLR", level, &container, nullptr, nullptr, why)) return nullptr;
        game_grid* grid = list.getteam(0)->getgrid(0);
        auto* player = dynamic_cast<game_player*>(grid->players[0].get());
        if (!player) return nullptr;
        const int type = game_getengine().gametype;
        game_getengine().gametype = game_gametype_customlevel;
        grid->applyenvironment(false);
        game_getengine().gametype = type;
        player->fillresult();
        return player;
    }
    // A game left from before, which every start replaces.
    void leaveagame() {
        game_team* old = list.addteam();
        old->addgrid();
        list.addteam();
    }
    game_teamlist list;
};

TEST_F(AppLevelStart, TheTeamGetsTheLevelsSkinOrThePlayersOrTheStartFails) {
    struct Case {
        const char* player;
        const char* level;
        const char* skin; // the team's skin; null: the start fails
        const char* why;
    };
    const Case cases[] = {
        {"P00001.PLR", "plain.med", "paper.skn", ""},
        {"P00001.PLR", "ownskin.med", "mine.skn", ""},
        {"P00001.PLR", "lostskin.med", "paper.skn", ""},
        {"P00001.PLR", "missing.med", nullptr,
         "the level's rules file worlds\\none.rul could not be read (it is not in world.mcw)"},
        // A board that does not read is not played.
        {"P00001.PLR", "nowhere.med", nullptr, "its file nowhere.med could not be read (it is not in world.mcw)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        leaveagame();
        uti_string why;
        const bool ok = app_levelsetup::setupteam(list, c.player, c.level, &container, nullptr, nullptr, why);
        EXPECT_STREQ(why.c_str(), c.why);
        if (!c.skin) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(list.countteams(), 0) << "no half-built team stays";
            continue;
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(list.countteams(), 1);
        game_team* team = list.getteam(0);
        EXPECT_STREQ(team->name.c_str(), "The Ada team");
        EXPECT_STREQ(team->getskinfile().c_str(), c.skin);
        ASSERT_EQ(team->countgrids(), 1);
        game_grid* grid = team->getgrid(0);
        EXPECT_EQ(grid->getteam(), team);
        EXPECT_EQ(grid->rules.fastdropspeed, 25);
        ASSERT_EQ(grid->players.size(), 1u);
        auto* player = dynamic_cast<game_player*>(grid->players[0].get());
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->grid, grid);
        EXPECT_STREQ(player->name.c_str(), "Ada");
        EXPECT_STREQ(player->playerfile.c_str(), "P00001.PLR");
        EXPECT_STREQ(player->controlset.getname().c_str(), "Keyboard controls");
    }
}

TEST_F(AppLevelStart, WithoutAnySkinTheStartFailsAndSaysWhichSkins) {
    std::filesystem::remove(dir + "/paper.skn");
    struct Case {
        const char* level;
        const char* why;
    };
    const Case cases[] = {
        {"plain.med", "the player's skin paper.skn cannot be loaded (it does not exist)"},
        {"lostskin.med", "neither the level's skin gone.skn (it does not exist) nor the player's skin paper.skn (it "
                         "does not exist) can be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        leaveagame();
        uti_string why;
        EXPECT_FALSE(app_levelsetup::setupteam(list, "P00001.PLR", c.level, &container, nullptr, nullptr, why));
        EXPECT_STREQ(why.c_str(), c.why);
        EXPECT_EQ(list.countteams(), 0) << "no half-built team stays";
    }
}

TEST_F(AppLevelStart, AnUnreadablePlayerFileStartsWithTheProfilesDefaults) {
    uti_string why;
    ASSERT_TRUE(app_levelsetup::setupteam(list, "NONE.PLR", "plain.med", &container, nullptr, nullptr, why));
    EXPECT_STREQ(list.getteam(0)->getskinfile().c_str(), "paper.skn");
}

// What the summary and the list of a player's games show of a level: its board's size, its
// rules' colours and their name.
TEST_F(AppLevelStart, TheResultRecordsTheBoardAndTheLevelsRules) {
    uti_string why;
    game_player* player = playlevel("named.med", why);
    ASSERT_NE(player, nullptr) << why.c_str();
    EXPECT_EQ(player->result.width, 6);
    EXPECT_EQ(player->result.height, 12);
    EXPECT_EQ(player->result.colours, 5);
    EXPECT_STREQ(player->result.scenarioname.c_str(), "Easy Five");
}

// A rules file holding what an earlier table took is read as a player file's rules are: brought
// inside, each value named, and its level plays them, not the defaults.
TEST_F(AppLevelStart, ALevelsRulesOutsideTheLimitsPlayBroughtInside) {
    clearlog();
    uti_string why;
    game_player* player = playlevel("slow.med", why);
    ASSERT_NE(player, nullptr) << why.c_str();
    EXPECT_STREQ(why.c_str(), "") << "not told as damaged";
    const std::string log = logtext();
    for (const char* line :
         {"game_rules::loadfile: the rules file slow.rul: the rules' level 0 fall speed of 50 is outside 70 to 20000; "
          "70 is used.",
          "game_rules::loadfile: the rules file slow.rul: the rules' width of 2 is outside 3 to 60; 3 is used."})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    size_t lines = 0;
    for (size_t at = log.find("is outside"); at != std::string::npos; at = log.find("is outside", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << log;
    EXPECT_EQ(player->grid->rules.getfallspeed(0), 70);
    EXPECT_EQ(player->grid->rules.getfallspeed(1), 1500);
    EXPECT_EQ(player->result.colours, 5);
    EXPECT_STREQ(player->result.scenarioname.c_str(), "Slow Five");
}

TEST_F(AppLevelStart, AnAdventuresPowerupsAreTheGridsStartingInventory) {
    game_advsavegame adventure;
    adventure.setfunds(500);
    adventure.powerups[0] = 3;
    adventure.powerups[63] = 9;
    uti_string why;
    ASSERT_TRUE(app_levelsetup::setupteam(list, "P00001.PLR", "plain.med", &container, &adventure, nullptr, why));
    game_grid* grid = list.getteam(0)->getgrid(0);
    EXPECT_EQ(grid->rules.startscore, 500);
    EXPECT_EQ(grid->startinventory[0], 3);
    EXPECT_EQ(grid->startinventory[63], 9);
    EXPECT_EQ(grid->startinventory[1], 0);
}

// A game screen that only is one.
class nogame : public fsm_state {
public:
    void fadeout(float) override {}
    void fadein(float) override {}
    void init() override {}
    void uninit() override {}
    int process() override { return 0; }
    int render() override { return 0; }
};

TEST_F(AppLevelStart, TheApplicationGoesToTheGameOnlyWhenTheLevelStarted) {
    auto app = std::make_unique<app_application>();
    app->preinit("");
    plat::Window* w = nullptr;
    ASSERT_EQ(app->initwindow(nullptr, 1, w), 0);
    ASSERT_EQ(app->inittoolbox(w, nullptr), apx_ok);
    nogame game;
    struct Case {
        const char* level;
        fsm_state* screen;
        bool started;
        const char* logged;
    };
    const Case cases[] = {
        {"missing.med", &game, false,
         "\napp_application::startlevel: level missing.med not started: the level's rules file worlds\\none.rul "
         "could not be read (it is not in world.mcw)."},
        {"plain.med", nullptr, false,
         "\napp_application::startlevel: level plain.med not started: there is no game screen."},
        {"plain.med", &game, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        clearlog();
        app->setgamestate(c.screen);
        EXPECT_EQ(app->startlevel("P00001.PLR", c.level, &container, nullptr), c.started);
        EXPECT_EQ(app->getstatemachine()->haspending(), c.started);
        EXPECT_EQ(app->getteamlist().countteams(), c.started ? 1 : 0);
        if (*c.logged) {
            EXPECT_NE(logtext().find(c.logged), std::string::npos) << logtext();
        }
    }
    app->getstatemachine()->update();
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &game);
    // The team's pictures belong to the managers: the team goes with them.
    app->uninittoolbox();
    EXPECT_EQ(app->getteamlist().countteams(), 0);
    app.reset();
}

} // namespace
