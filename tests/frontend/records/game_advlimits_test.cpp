// A saved adventure holding numbers the game never makes: read back inside what the game can
// use, each field named in the log and said for people; stored only inside; a player file with
// such a saved adventure still reads.
#include <gtest/gtest.h>
#include <climits>
#include <functional>
#include <string>
#include "engine/uti/uti_byteblob.h"
#include "frontend/game_advlimits.h"
#include "frontend/game_advsavegame.h"
#include "frontend/game_playerfile.h"
#include "frontend/map_worldmap.h"
#include "game/game_player.h"
#include "game/game_recordreader.h"
#include "records_fixture.h"
#include "support/stored_adventure.h"

using namespace records_test;
using mt_test::StoredAdventure;

namespace {

bytes stored(const game_advsavegame& a) {
    uti_byteblob blob;
    EXPECT_EQ(a.save(blob), 0);
    return blobbytes(blob);
}

int loadfrom(game_advsavegame& a, const bytes& b) {
    uti_byteblob blob;
    setblob(blob, b, b.size());
    game_recordreader r(blob, static_cast<int64_t>(b.size()));
    return a.load(r);
}

// A sound adventure under way on the third planet.
game_advsavegame sound() {
    game_advsavegame a;
    a.setdescription("on the way");
    a.setfunds(4000);
    a.currentworld = 2;
    a.powerups[8] = 3;
    a.worlds[2].currentnode = 4;
    a.worlds[2].marks[1] = a.worlds[2].marks[4] = 1;
    a.worlds[0].completed = a.worlds[1].completed = 1;
    return a;
}

class AdvLimits : public workdir {};

// One stored number of the sound adventure changed, what it reads as, and the field the log
// names. The bounds are the game's own: a score's, the six planets, a graph's places.
TEST_F(AdvLimits, EachNumberReadsInsideWhatTheGameCanUse) {
    const int32_t score = game_player::maxscore, lastnode = map_worldmap::maxnodes - 1;
    const int32_t lastplanet = game_advsavegame::adventureworlds - 1;
    struct Case {
        const char* what;
        std::function<void(StoredAdventure&)> damage;
        std::function<int32_t(const game_advsavegame&)> read;
        int32_t expected;
        const char* logged; // null: nothing changed
    };
    auto funds = [](const game_advsavegame& a) { return a.getfunds(); };
    auto world = [](const game_advsavegame& a) { return a.currentworld; };
    auto count = [](const game_advsavegame& a) { return a.powerups[8]; };
    auto mark = [](const game_advsavegame& a) { return a.worlds[2].marks[7]; };
    auto done = [](const game_advsavegame& a) { return int32_t(a.worlds[3].completed); };
    auto node = [](const game_advsavegame& a) { return a.worlds[2].currentnode; };
    const Case cases[] = {
        {"funds -1", [](StoredAdventure& s) { s.setfunds(-1); }, funds, 0, "funds of -1"},
        {"funds max", [](StoredAdventure& s) { s.setfunds(INT_MAX); }, funds, score, "funds of 2147483647"},
        {"funds at the score's bound", [&](StoredAdventure& s) { s.setfunds(score); }, funds, score, nullptr},
        {"world 16", [](StoredAdventure& s) { s.setworld(16); }, world, -1, "current world of 16"},
        {"world 6", [](StoredAdventure& s) { s.setworld(6); }, world, -1, "current world of 6"},
        {"the last planet", [&](StoredAdventure& s) { s.setworld(lastplanet); }, world, lastplanet, nullptr},
        {"world -2", [](StoredAdventure& s) { s.setworld(-2); }, world, -1, "current world of -2"},
        {"no world", [](StoredAdventure& s) { s.setworld(-1); }, world, -1, nullptr},
        {"count max", [](StoredAdventure& s) { s.setcount(8, INT_MAX); }, count, game_mostpowerups,
         "kind 108 powerup count of 2147483647"},
        {"count -5", [](StoredAdventure& s) { s.setcount(8, -5); }, count, 0, "kind 108 powerup count of -5"},
        {"mark max", [](StoredAdventure& s) { s.setmark(2, 7, INT_MAX); }, mark, 1,
         "world record 2 node 7 mark of 2147483647"},
        {"mark -1", [](StoredAdventure& s) { s.setmark(2, 7, -1); }, mark, 1, "node 7 mark of -1"},
        {"completed 200", [](StoredAdventure& s) { s.setcompleted(3, 200); }, done, 1,
         "world record 3 world-completed mark of 200"},
        {"node 512", [](StoredAdventure& s) { s.setnode(2, 512); }, node, -1, "world record 2 current node of 512"},
        {"node -7", [](StoredAdventure& s) { s.setnode(2, -7); }, node, -1, "current node of -7"},
        {"the last place", [&](StoredAdventure& s) { s.setnode(2, lastnode); }, node, lastnode, nullptr},
    };
    const bytes good = stored(sound());
    for (const Case& c : cases) {
        bytes b = good;
        StoredAdventure s(b, "on the way");
        ASSERT_TRUE(s.found());
        c.damage(s);
        loglines().clear();
        game_advsavegame back;
        ASSERT_EQ(loadfrom(back, b), 0) << c.what;
        EXPECT_EQ(c.read(back), c.expected) << c.what;
        if (c.logged) {
            EXPECT_NE(loglines().find(c.logged), std::string::npos) << c.what << ": " << loglines();
            EXPECT_GT(back.getmended().getlength(), 0) << c.what;
        } else {
            EXPECT_EQ(loglines(), "") << c.what;
            EXPECT_EQ(back.getmended().getlength(), 0) << c.what;
        }
        // Everything else as it was.
        back.setfunds(0), back.currentworld = 2, back.powerups[8] = 3;
        back.worlds[2].marks[7] = 0, back.worlds[3].completed = 0, back.worlds[2].currentnode = 4;
        game_advsavegame expect = sound();
        expect.setfunds(0);
        EXPECT_EQ(stored(back), stored(expect)) << c.what;
    }
}

// The values of a save that went wrong everywhere: one line for people, a log that names the
// first few of each field and counts the rest, and a second load with nothing left to mend.
TEST_F(AdvLimits, AWhollyDamagedSaveIsToldInOneLineAndLoggedInAFew) {
    bytes b = stored(sound());
    StoredAdventure s(b, "on the way");
    ASSERT_TRUE(s.found());
    s.setfunds(INT_MAX);
    s.setworld(16);
    for (size_t k = 0; k < StoredAdventure::kinds; ++k) s.setcount(k, INT_MAX);
    for (size_t w = 0; w < StoredAdventure::worlds; ++w) {
        s.setnode(w, w % 2 ? 512 : -7);
        for (size_t n = 0; n < StoredAdventure::nodes; ++n) s.setmark(w, n, n % 2 ? INT_MAX : -1);
    }
    game_advsavegame back;
    ASSERT_EQ(loadfrom(back, b), 0);
    EXPECT_STREQ(back.getmended().c_str(),
                 "its funds of 2147483647 became 999999999, its current world of 16 became none, 64 powerup counts "
                 "were brought within 0 to 999, 8192 node marks became 1, 16 current nodes became none");
    size_t lines = 0;
    for (char c : loglines()) lines += c == '\n';
    EXPECT_LE(lines, 2u + 3 * 5) << loglines();
    EXPECT_NE(loglines().find("\"on the way\": 8188 more node marks"), std::string::npos) << loglines();
    EXPECT_EQ(back.getcurrentworldrecord(), nullptr);

    const bytes again = stored(back);
    game_advsavegame twice;
    loglines().clear();
    ASSERT_EQ(loadfrom(twice, again), 0);
    EXPECT_EQ(twice.getmended().getlength(), 0);
    EXPECT_EQ(loglines(), "");
}

// Whatever the record came to hold, its stored form holds only values inside, and the record
// itself is left as it is.
TEST_F(AdvLimits, OnlyValuesInsideAreStored) {
    game_advsavegame a = sound();
    a.powerups[0] = INT_MAX;
    a.currentworld = 16;
    a.worlds[5].currentnode = 600;
    a.worlds[5].marks[3] = -1;
    a.worlds[5].completed = 9;
    bytes b = stored(a);
    EXPECT_NE(loglines().find("game_advsavegame::save: the saved adventure \"on the way\": its current world of 16"),
              std::string::npos)
        << loglines();
    StoredAdventure s(b, "on the way");
    ASSERT_TRUE(s.found());
    EXPECT_EQ(s.funds(), 4000);
    EXPECT_EQ(s.count(0), game_mostpowerups);
    EXPECT_EQ(s.world(), -1);
    EXPECT_EQ(s.node(5), -1);
    EXPECT_EQ(s.mark(5, 3), 1);
    EXPECT_EQ(s.completed(5), 1);
    EXPECT_EQ(s.count(8), 3);
    EXPECT_EQ(a.currentworld, 16);
    EXPECT_EQ(a.powerups[0], INT_MAX);
}

// Funds never leave 0 to the score's bound, whatever a level's score or a shop brings: a value
// set is brought inside and logged, an amount added that would pass a bound is refused whole.
TEST_F(AdvLimits, FundsStayBetweenNothingAndTheScoresBound) {
    const int64_t bound = 999999999; // the most a score shows
    game_advsavegame a = sound();
    struct Set {
        int64_t value, held;
    };
    for (const Set c : {Set{-1, 0}, Set{bound + 1, bound}, Set{int64_t(INT_MAX) * 3, bound}, Set{bound, bound}}) {
        loglines().clear();
        EXPECT_EQ(a.setfunds(c.value), c.held) << c.value;
        EXPECT_EQ(a.getfunds(), c.held) << c.value;
        EXPECT_EQ(loglines().find("funds of " + std::to_string(c.value) + " are outside") != std::string::npos,
                  c.value != c.held)
            << loglines();
    }
    struct Add {
        int64_t from, amount;
        bool taken;
    };
    for (const Add c : {Add{bound - 5, 5, true}, Add{bound - 5, 6, false}, Add{1, 499999999 * 2, true},
                        Add{bound, 1, false}, Add{10, -10, true}, Add{10, -11, false}, Add{0, INT64_MAX, false}}) {
        a.setfunds(c.from);
        EXPECT_EQ(a.addfunds(c.amount), c.taken) << c.from << " + " << c.amount;
        EXPECT_EQ(a.getfunds(), c.taken ? c.from + c.amount : c.from) << c.from << " + " << c.amount;
    }
}

// A player file holding such a saved adventure reads, with it brought inside, and is written
// back inside.
TEST_F(AdvLimits, APlayerFileWithADamagedSaveStaysReadable) {
    {
        game_playerfile p;
        p.profile.name = "Ada";
        p.adventures.push_back(std::make_unique<game_advsavegame>(sound()));
        ASSERT_EQ(p.save("P00000.PLR"), 0);
    }
    bytes b = readfile("P00000.PLR");
    {
        StoredAdventure s(b, "on the way");
        ASSERT_TRUE(s.found());
        s.setfunds(-1);
        s.setnode(2, 512);
    }
    writefile("P00000.PLR", b);
    game_playerfile p;
    ASSERT_EQ(p.load("P00000.PLR"), 0) << p.getproblem().c_str();
    ASSERT_EQ(p.adventures.size(), 1u);
    EXPECT_EQ(p.adventures[0]->getfunds(), 0);
    EXPECT_EQ(p.adventures[0]->worlds[2].currentnode, -1);
    EXPECT_STREQ(p.adventures[0]->getmended().c_str(), "its funds of -1 became 0, its current node of 512 became none");
    ASSERT_EQ(p.save("P00000.PLR"), 0);
    b = readfile("P00000.PLR");
    StoredAdventure s(b, "on the way");
    ASSERT_TRUE(s.found());
    EXPECT_EQ(s.funds(), 0);
    EXPECT_EQ(s.node(2), -1);
}

// A player file is read again and again (each title row, each screen naming the player): what
// a read brings inside is logged the first time only, while the file stays so, whatever the
// letter case of its name. Other damage is news, and so is the same damage after the file was
// mended.
TEST_F(AdvLimits, AFilesMendingIsLoggedOnceHoweverOftenItIsRead) {
    auto stored = [](int colours) {
        game_playerfile p;
        p.profile.name = "Ada";
        p.profile.rules.colours = colours;
        p.adventures.push_back(std::make_unique<game_advsavegame>(sound()));
        EXPECT_EQ(p.save("P00000.PLR"), 0);
        return readfile("P00000.PLR");
    };
    const bytes mended = stored(4);
    bytes damaged = stored(99), other = damaged;
    StoredAdventure(damaged, "on the way").setfunds(-1);
    StoredAdventure(other, "on the way").setfunds(-2);
    auto times = [](const std::string& text) {
        int n = 0;
        for (size_t at = loglines().find(text); at != std::string::npos; at = loglines().find(text, at + 1)) ++n;
        return n;
    };
    auto read = [](const char* name, int count) {
        for (int i = 0; i < count; ++i) {
            game_playerfile p;
            ASSERT_EQ(p.load(name), 0) << p.getproblem().c_str();
            ASSERT_EQ(p.adventures.size(), 1u);
        }
    };
    const std::string colours = "rules' colour count of 99", funds = "its funds of -1 is outside";
    writefile("P00000.PLR", damaged);
    read("P00000.PLR", 30);
    read("p00000.plr", 1);
    EXPECT_EQ(times(colours), 1) << loglines();
    EXPECT_EQ(times(funds), 1);
    EXPECT_EQ(times("P00000.PLR holds values outside their limits"), 1) << "the file is named";
    writefile("P00000.PLR", other);
    read("P00000.PLR", 3);
    EXPECT_EQ(times("its funds of -2 is outside"), 1);
    EXPECT_EQ(times(colours), 2) << "logged with what else the read brought inside";
    writefile("P00000.PLR", mended);
    read("P00000.PLR", 1);
    writefile("P00000.PLR", damaged);
    read("P00000.PLR", 3);
    EXPECT_EQ(times(funds), 2) << loglines();
}

} // namespace
