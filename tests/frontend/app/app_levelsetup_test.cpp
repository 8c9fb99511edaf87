// The grid's side of a single-player level start: the board, the rules it names, the level
// games' fast drop and a fresh random table, and an adventure's funds and inventory.
#include <algorithm>

#include "app_fixture.h"
#include "engine/fio/fio_file.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/app_levelsetup.h"
#include "frontend/game_advsavegame.h"
#include "game/game_grid.h"
#include "tools/lib/archive_writer.h"

namespace {

mtools::Bytes bytesof(const uti_byteblob& b) { return mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()); }

// A level of 6 x 12 named after its rules file.
mtools::Bytes level(const char* rulesfile) {
    CLevelBallGrid g;
    g.setsize(6, 12);
    g.name = "Test level";
    g.secondtext = rulesfile;
    uti_byteblob b;
    g.save(b);
    return bytesof(b);
}

// Rules that differ from the defaults in their colours and their fast drop.
mtools::Bytes rules(int colours) {
    game_rules r;
    r.colours = colours;
    r.fastdropspeed = 3;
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
        ASSERT_TRUE(world.save(dir + "/world.mcw"));
        ASSERT_GE(container.open("world.mcw"), 0);
    }
    void TearDown() override {
        container.close();
        app_test::AppTest::TearDown();
    }
    fio_file container;
};

TEST_F(AppLevelSetup, TheLevelsRulesAreFoundOrTheDefaultsTaken) {
    struct Case {
        const char* level;
        bool ok;
        int colours;
    };
    const Case cases[] = {
        {"plain.med", true, 7},
        {"named.med", true, 5},
        {"pathed.med", true, 5}, // by the name after its last "\"
        {"missing.med", false, 0},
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
            EXPECT_STREQ(why.c_str(), "the level's rules file worlds\\none.rul cannot be opened");
            continue;
        }
        EXPECT_EQ(grid.rules.colours, c.colours);
        EXPECT_EQ(grid.rules.fastdropspeed, 25);
        EXPECT_EQ(grid.rules.inventoryflag, 0);
        EXPECT_EQ(grid.rules.startscore, 0);
        EXPECT_FALSE(std::equal(before.begin(), before.end(), grid.rules.randomtable)) << "a fresh random table";
    }
}

TEST_F(AppLevelSetup, AnAdventureBringsItsFundsAndTheInventory) {
    game_advsavegame adventure;
    adventure.funds = 1234;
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
