// A player file whose saved adventures hold numbers the game never makes, continued, played or
// saved again in the real program: the player is told once what was changed, whichever comes
// first, and the file written back holds only numbers the game can use. And the map's shop, which
// says why it refuses a Buy or a Sale.
#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "app_copies.h"
#include "app_run.h"
#include "engine/fio/fio_file.h"
#include "frontend/game_advlimits.h"
#include "frontend/map_worldmap.h"
#include "game/game_player.h"
#include "support/stored_adventure.h"
#include "tools/lib/archive_writer.h"

namespace damaged_run {

using mt_test::StoredAdventure;

// The title screen's Single player, the newest saved adventure, Continue; on the map, Save with
// a description and OK.
const char* const settled = "wait 4\nsettle 10\n";
const char* const singleplayer = "mouse click 680 104\nsettle 10\n";
const char* const newestsaved = "mouse click 200 196\n";
const char* const continuesaved = "mouse click 292 436\n";
// The first planet's shop, next to the level the save has done; its Buy and Done.
const char* const shopnode = "mouse click 290 488\nwait 60\nmouse click 464 32\nwait 30\n";
const char* const shopbuy = "mouse click 198 473\nwait 2\n";
const char* const shopdone = "mouse click 597 473\nwait 30\n";
const char* const mapsave = "mouse click 612 32\nwait 30\nmouse click 392 388\n";
const char* const saveok = "mouse click 420 428\nwait 30\n";
const char* const shopsell = "mouse click 456 473\nwait 2\n";
// The pointer onto those two buttons first, so that the picture before a click shows it there.
const char* const overbuy = "mouse move 198 473\nwait 4\n";
const char* const oversell = "mouse move 456 473\nwait 4\n";
// A practice game of the player's rules, over at its time limit, and the summary's Go back.
const char* const practice = "mouse click 680 64\nwait 1500\nsettle 10\n";
const char* const goback = "mouse click 252 512\nsettle 10\n";

class DamagedAdventureRun : public app_test::ProgramRun {
protected:
    std::string log() const { return programlog(); }
    mtools::Bytes bytesof() const {
        const std::string s = app_test::readfile(dir_ + "/P00000.PLR");
        return mtools::Bytes(s.begin(), s.end());
    }
    // Ada's file with one saved adventure on the first planet, its first two levels done (so
    // that the shop beside them is in reach), then changed where it is stored.
    void writesave(const char* description, const std::function<void(game_playerfile&)>& edit,
                   const std::function<void(StoredAdventure&)>& change) {
        writeplayer("P00000.PLR", "Ada", [&](game_playerfile& p) {
            p.adventures.push_back(std::make_unique<game_advsavegame>());
            p.adventures.back()->setdescription(description);
            p.adventures.back()->currentworld = 0;
            p.adventures.back()->worlds[0].marks[1] = p.adventures.back()->worlds[0].marks[2] = 1;
            edit(p);
        });
        mtools::Bytes file = bytesof();
        StoredAdventure s(file, description);
        ASSERT_TRUE(s.found());
        change(s);
        std::filesystem::remove(dir_ + "/P00000.PLR");
        ASSERT_TRUE(mtools::write_file_atomically(dir_ + "/P00000.PLR", file));
    }
    // The places of the first planet's map, as the title archive holds it.
    int firstworldnodes() const {
        fio_file archive, world;
        map_worldmap graph;
        if (archive.open((dir_ + "/title.brx").c_str()) < 0 || world.open("wrld0001.mcw", &archive) < 0 ||
            graph.load("medit.tmp", &world) != 0)
            return -1;
        return graph.getnodecount();
    }
    // Every number of the stored adventure lies where the game can use it: funds a score can
    // hold, a count the shop sells up to, one of the six planets, a place of the world's graph,
    // marks set or not.
    static void expectinside(const StoredAdventure& s, const char* which, int firstnodes) {
        EXPECT_GE(s.funds(), 0) << which;
        EXPECT_LE(s.funds(), game_player::maxscore) << which;
        EXPECT_GE(s.world(), -1) << which;
        EXPECT_LE(s.world(), 5) << which;
        for (size_t k = 0; k < StoredAdventure::kinds; ++k) {
            EXPECT_GE(s.count(k), 0) << which << " kind " << k + 100;
            EXPECT_LE(s.count(k), game_mostpowerups) << which << " kind " << k + 100;
        }
        for (size_t w = 0; w < StoredAdventure::worlds; ++w) {
            EXPECT_LE(s.completed(w), 1) << which << " world " << w;
            EXPECT_GE(s.node(w), -1) << which << " world " << w;
            EXPECT_LT(s.node(w), w == 0 ? firstnodes : map_worldmap::maxnodes) << which << " world " << w;
            for (size_t n = 0; n < StoredAdventure::nodes; ++n)
                if (s.mark(w, n) != 0 && s.mark(w, n) != 1) {
                    ADD_FAILURE() << which << " world " << w << " node " << n << " mark " << s.mark(w, n);
                    return;
                }
        }
    }
};

TEST_F(DamagedAdventureRun, AContinuedDamagedSaveIsToldOnceAndSavedBackInside) {
    // The shop draws its powerups from the skins.
    ASSERT_FALSE(app_test::paperskin().empty() || app_test::defaultskin().empty()) << "the skins could not be drawn";
    std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn");
    std::filesystem::copy_file(app_test::defaultskin(), dir_ + "/default.skn");
    writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) {
        for (const char* description : {"Torn", "Worn"}) {
            p.adventures.push_back(std::make_unique<game_advsavegame>());
            p.adventures.back()->setdescription(description);
        }
        p.adventures.back()->currentworld = 0;
    });
    mtools::Bytes file = bytesof();
    {
        StoredAdventure worn(file, "Worn"), torn(file, "Torn");
        ASSERT_TRUE(worn.found() && torn.found());
        worn.setfunds(INT_MAX);
        torn.setfunds(-1);
        torn.setworld(16);
        for (StoredAdventure* s : {&worn, &torn}) {
            for (size_t k = 0; k < StoredAdventure::kinds; ++k) s->setcount(k, INT_MAX);
            s->setmark(0, 1, INT_MAX);
            s->setmark(0, 2, -1);
            s->setmark(3, 9, -1);
            s->setnode(0, 512);
            s->setnode(1, -7);
        }
    }
    std::filesystem::remove(dir_ + "/P00000.PLR");
    ASSERT_TRUE(mtools::write_file_atomically(dir_ + "/P00000.PLR", file));
    const int firstnodes = firstworldnodes();
    ASSERT_GT(firstnodes, 0);

    ASSERT_EQ(run(std::string(settled) + singleplayer + newestsaved + continuesaved + "wait 20\nscreenshot told.png\n" +
                      "key press Enter\nwait 60\nscreenshot map.png\n" + shopnode + shopbuy + "screenshot shop.png\n" +
                      shopdone + mapsave + "type Mended\n" + saveok + "screenshot saved.png\n",
                  "/DEBUG"),
              0)
        << log();

    const std::string lines = log();
    // Told once, where Continue was chosen, with what was changed.
    const std::string told = "The saved adventure \"Worn\" was damaged. To go on, its funds of 2147483647 became "
                             "999999999, 64 powerup counts were brought within 0 to 999, 3 node marks became 1, "
                             "2 current nodes became none. Save the adventure to keep it so.";
    EXPECT_NE(lines.find("title_advendlg: " + told), std::string::npos) << lines;
    EXPECT_EQ(lines.find("title_advendlg: The saved adventure", lines.find(told) + 1), std::string::npos) << "once";
    // The other one, which the save wrote back, is told there.
    EXPECT_NE(lines.find("state_map: told: The saved adventure \"Torn\" of Ada was damaged. To go on, its funds of -1 "
                         "became 0, its current world of 16 became none,"),
              std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("told: The saved adventure \"Worn\""), std::string::npos) << "told once, at Continue";
    for (const char* field :
         {"funds of 2147483647", "funds of -1", "current world of 16", "kind 100 powerup count of 2147483647",
          "world record 0 node 1 mark of 2147483647", "world record 0 node 2 mark of -1",
          "world record 0 current node of 512", "world record 1 current node of -7"})
        EXPECT_NE(lines.find(std::string("\": its ") + field), std::string::npos) << field;
    // The shop sold none past what an adventure may hold: nothing was brought inside as it was stored.
    EXPECT_GT(app_test::changed(app_test::readpng(dir_ + "/map.png"), app_test::readpng(dir_ + "/shop.png"), 200, 200,
                                600, 400),
              10000)
        << "the shop was open";
    EXPECT_EQ(lines.find("game_advsavegame::save:"), std::string::npos) << lines;
    const app_test::Picture shot = app_test::readpng(dir_ + "/told.png");
    EXPECT_EQ(shot.width, 800) << "the box was shown";

    // The file written back: the two saves as they were brought inside, and the new one.
    file = bytesof();
    StoredAdventure worn(file, "Worn"), torn(file, "Torn"), mended(file, "Mended");
    ASSERT_TRUE(worn.found() && torn.found() && mended.found()) << "three saved adventures";
    for (auto [s, which] : {std::pair{&worn, "Worn"}, std::pair{&torn, "Torn"}, std::pair{&mended, "Mended"}})
        expectinside(*s, which, firstnodes);
    // What was set stays set; what cannot be is none: the map began at the world's start.
    EXPECT_EQ(mended.funds(), game_player::maxscore);
    EXPECT_EQ(torn.funds(), 0);
    EXPECT_EQ(torn.world(), -1);
    EXPECT_EQ(mended.world(), 0);
    EXPECT_EQ(mended.mark(0, 1), 1);
    EXPECT_EQ(mended.mark(0, 2), 1);
    EXPECT_EQ(mended.node(0), -1);
    EXPECT_EQ(mended.count(8), game_mostpowerups);
}

// A current node a graph can have but this world's does not (a world file changed since the
// save): the map says so above itself, begins at the start, and a save keeps that.
TEST_F(DamagedAdventureRun, ASaveStandingOffTheWorldsMapBeginsAtTheStartAndSaysSo) {
    const int firstnodes = firstworldnodes();
    ASSERT_GT(firstnodes, 0);
    writeplayer("P00000.PLR", "Ada", [&](game_playerfile& p) {
        p.adventures.push_back(std::make_unique<game_advsavegame>());
        p.adventures.back()->setdescription("Elsewhere");
        p.adventures.back()->currentworld = 0;
        p.adventures.back()->worlds[0].currentnode = firstnodes;
    });
    ASSERT_EQ(run(std::string(settled) + singleplayer + newestsaved + continuesaved + "wait 60\nscreenshot map.png\n" +
                      mapsave + "type Here\n" + saveok,
                  "/DEBUG"),
              0)
        << log();
    const std::string lines = log();
    EXPECT_EQ(lines.find("title_advendlg: The saved adventure"), std::string::npos) << "nothing outside the limits";
    EXPECT_NE(lines.find("map_desktop::init: the adventure's current node " + std::to_string(firstnodes) +
                         " is not one of the " + std::to_string(firstnodes) + " of this world"),
              std::string::npos)
        << lines;
    const std::string s = app_test::readfile(dir_ + "/P00000.PLR");
    mtools::Bytes file(s.begin(), s.end());
    StoredAdventure here(file, "Here");
    ASSERT_TRUE(here.found());
    EXPECT_EQ(here.node(0), -1);
    expectinside(here, "Here", firstnodes);
}

// A finished game writes the player file back with its saved adventure brought inside: the
// player is told then, on the title screen the summary leads back to, and Continue, which finds
// nothing left to mend, says nothing more.
TEST_F(DamagedAdventureRun, ADamageAGameWritesBackIsToldOnceThenContinueSaysNothing) {
    // The player's skin, which the game is played in.
    ASSERT_FALSE(app_test::paperskin().empty()) << "the skin could not be drawn";
    std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn");
    writesave(
        "Torn", [](game_playerfile& p) { p.profile.rules.timelimit = 5; }, [](StoredAdventure& s) { s.setfunds(-1); });
    ASSERT_EQ(run(std::string(settled) + practice + goback + "screenshot told.png\nkey press Enter\nsettle 10\n" +
                      "screenshot title.png\n" + singleplayer + newestsaved + continuesaved + "wait 60\n" +
                      "screenshot map.png\n",
                  "/DEBUG"),
              0)
        << log();
    const std::string lines = log();
    EXPECT_NE(lines.find("game_teamlist"), std::string::npos) << "the game was played";
    EXPECT_EQ(timeslogged("state_titlescreen: told: The saved adventure \"Torn\" of Ada was damaged. To go on, its "
                          "funds of -1 became 0; the player file now keeps it so."),
              1)
        << lines;
    EXPECT_EQ(timeslogged("The saved adventure \"Torn\""), 2) << "added and told, once; not at Continue";
    const app_test::Picture told = app_test::readpng(dir_ + "/told.png"),
                            title = app_test::readpng(dir_ + "/title.png"), map = app_test::readpng(dir_ + "/map.png");
    EXPECT_GT(app_test::changed(told, title, 200, 200, 600, 400), 5000) << "the box over the title screen";
    EXPECT_GT(app_test::changed(title, map, 0, 0, 800, 600), 50000) << "Continue went on to the map";
    mtools::Bytes file = bytesof();
    StoredAdventure torn(file, "Torn");
    ASSERT_TRUE(torn.found());
    EXPECT_EQ(torn.funds(), 0);
}

// The map's shop says on its line why it refuses: a Buy the funds do not pay, a Sale that
// would take the funds past what a score may hold (the Bomb is kept).
TEST_F(DamagedAdventureRun, TheMapsShopSaysWhyItRefusesABuyOrASale) {
    // The shop draws its powerups from the skins.
    ASSERT_FALSE(app_test::paperskin().empty() || app_test::defaultskin().empty()) << "the skins could not be drawn";
    std::filesystem::copy_file(app_test::defaultskin(), dir_ + "/default.skn");
    struct Case {
        const char* what;
        int32_t funds, bombs;
        const char* over;
        const char* click;
        const char* said;
    };
    const Case cases[] = {
        {"a Buy with no funds", 0, 0, overbuy, shopbuy, "Not enough money to buy powerup!"},
        {"a Sale at the bound", game_player::maxscore, 1, oversell, shopsell,
         "Not sold: funds cannot pass $999999999."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writesave(
            "Shopping", [&](game_playerfile& p) { p.adventures.back()->powerups[0] = c.bombs; },
            [&](StoredAdventure& s) { s.setfunds(c.funds); });
        std::filesystem::remove(dir_ + "/OPAL.LOG");
        ASSERT_EQ(run(std::string(settled) + singleplayer + newestsaved + continuesaved + "wait 60\n" + shopnode +
                          c.over + "screenshot before.png\n" + c.click + "screenshot said.png\n" + shopdone +
                          "screenshot after.png\n",
                      "/DEBUG"),
                  0)
            << log();
        EXPECT_EQ(timeslogged(std::string("title_buypowerupsdlg: ") + c.said), 1) << log();
        const app_test::Picture before = app_test::readpng(dir_ + "/before.png"),
                                said = app_test::readpng(dir_ + "/said.png");
        // The line right of the funds, and nothing else.
        const int line = app_test::changed(before, said, 272, 424, 704, 452);
        EXPECT_GT(line, 200);
        EXPECT_EQ(app_test::changed(before, said, 0, 0, 800, 600), line);
    }
}

} // namespace damaged_run
