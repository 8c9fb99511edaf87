// The adventure as the authoring tool makes it: six worlds whose graphs lead from the start to
// the part, whose shops sell what the funds can buy, and whose every level the computer wins
// through a player's keys on the game's own grid, with the level's rules and limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "computer_player.h"
#include "engine/fio/fio_file.h"
#include "engine/uti/uti_log.h"
#include "frontend/map_worldmap.h"
#include "game/CLevelBallGrid.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_powerupfactory.h"
#include "game/game_rules.h"
#include "game/player/player_fixture.h"
#include "platform/core/rtrandom.h"
#include "support/shared_data.h"
#include "tools/mkdata/worlds.h"

namespace {

using worlds_test::computer_player;

constexpr int worldcount = 6;
// The grid window of a level game is three quarters of an 800 x 600 screen: the board shows
// at the balls' own size (32 pixels) up to this many cells.
constexpr int widestboard = 18, tallestboard = 14;
// A level the computer has not won in this much game time counts as lost.
constexpr int longestgame = 20 * 60 * 1000;
// Deals of each level the computer plays.
constexpr unsigned deals = 3;

void quiet(const char*) {}

// The six adventure worlds, made once per test pass into a folder the suite's processes share,
// with their names in "worlds.txt".
struct adventure {
    std::string dir;
    std::vector<std::string> files; // "wrld0001.mcw" ...
    std::string error;              // why they could not be made

    static const adventure& get() {
        static const adventure a = make();
        return a;
    }
    static adventure make() {
        const std::string data = std::string(MT_SOURCE_DIR) + "/data";
        const mt_test::SharedData made = mt_test::shared_data(
            {"worlds", std::string(), {data}, std::string(), [&](const std::string& out) {
                 MkContext ctx;
                 ctx.datadir = data;
                 ctx.outdir = out;
                 WorldBuild build(ctx);
                 std::ofstream list(out + "/worlds.txt");
                 for (const WorldBuild::World& w : build.worlds()) {
                     if (!WorldBuild::isadventure(w.file)) continue;
                     if (!w.archive.save(out + "/" + w.file)) ++ctx.errors;
                     list << w.file << '\n';
                 }
                 list.close();
                 if (!list) ++ctx.errors;
                 return ctx.errors ? std::to_string(ctx.errors) + " errors making the worlds" : std::string();
             }});
        adventure a{made.folder, {}, made.error};
        std::ifstream list(a.dir + "/worlds.txt");
        for (std::string f; !a.dir.empty() && std::getline(list, f);) a.files.push_back(f);
        return a;
    }
};

bool loadlevel(fio_file& world, const uti_string& name, CLevelBallGrid& level) {
    fio_file entry;
    return entry.open(name, &world) >= 0 && level.load(entry) == 0;
}

bool loadrules(fio_file& world, const uti_string& name, game_rules& rules) {
    fio_file entry;
    return entry.open(name, &world) >= 0 && rules.load(entry) == 0;
}

struct outcome {
    bool won = false;
    int pieces = 0;
    int score = 0;
    int seconds = 0;
};

// One level as the map starts it in an adventure: the level's rules with the fast drop of a
// level game, powerups from the (empty) inventory and the funds as the starting score.
outcome play(fio_file& world, const uti_string& levelfile, int funds, unsigned seed) {
    outcome o;
    plat::rt_srand(seed);
    player_test::playergame game;
    game.session.type = game_gametype_adventure;
    game.session.hasadventure = true;
    game_grid& g = game.grid();
    if (!loadlevel(world, levelfile, g.levelboard) || !loadrules(world, g.levelboard.secondtext, g.rules)) return o;
    g.rules.randomize();
    g.rules.fastdropspeed = 25;
    g.rules.inventoryflag = 1;
    g.rules.startscore = funds;
    g.loadinventory();
    game_player& p = game.addplayer();
    game.start();
    computer_player cpu(p);
    int ms = 0;
    while (g.state != game_gridstate_finished && ms < longestgame) {
        const worlds_test::keys k = cpu.think();
        game.key(plat::key::left, k.left);
        game.key(plat::key::right, k.right);
        game.key(plat::key::right_control, k.rotate);
        game.key(plat::key::down, k.down);
        game.frame();
        ms += game.framems;
    }
    o.won = game.session.levelwon == std::vector<bool>{true};
    o.pieces = cpu.pieces();
    o.score = p.result.score;
    o.seconds = ms / 1000;
    return o;
}

// The kinds a shop offers in an adventure: good or neutral ones with a price.
std::map<int, int> offer(const game_rules& rules) {
    std::map<int, int> kinds;
    for (int kind = game_ballkind_firstpowerup; kind <= game_ballkind_slower; ++kind) {
        const int price = rules.baseprices[kind - game_ballkind_firstpowerup];
        if (price == -1) continue;
        std::unique_ptr<game_powerup> p = game_powerupfactory(kind);
        if (p && p->getalignment() == game_powerupalignment_malevolent) continue;
        kinds[kind] = price;
    }
    return kinds;
}

class AdventureWorld : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        uti_setloghook(&quiet);
        const adventure& a = adventure::get();
        ASSERT_TRUE(a.error.empty()) << a.error;
        ASSERT_EQ(a.files.size(), size_t(worldcount));
        char name[32];
        std::snprintf(name, sizeof name, "wrld%04d.mcw", GetParam() + 1);
        file = name;
        ASSERT_GE(world.open((a.dir + "/" + file).c_str()), 0) << file;
        ASSERT_EQ(graph.load("medit.tmp", &world), 0) << file;
    }
    void TearDown() override { uti_setloghook(nullptr); }

    std::vector<int> nodes(int kind) const {
        std::vector<int> found;
        for (int i = 0; i < graph.getnodecount(); ++i)
            if (graph.getnode(i).kind == kind) found.push_back(i);
        return found;
    }
    int flagged(int flag) const {
        int n = 0;
        for (int i = 0; i < graph.getnodecount(); ++i) n += (graph.getnode(i).flags & flag) != 0;
        return n;
    }

    std::string file;
    fio_file world;
    map_worldmap graph;
};

TEST_P(AdventureWorld, EveryNodeNamesALevelAndRulesTheWorldHolds) {
    EXPECT_EQ(flagged(map_worldmap::flag_start), 1);
    EXPECT_EQ(flagged(map_worldmap::flag_final), 1);
    EXPECT_FALSE(graph.gettitle().getlength() == 0);
    EXPECT_GE(nodes(map_worldmap::kind_level).size(), 5u);
    EXPECT_GE(nodes(map_worldmap::kind_shop).size(), 1u);
    for (int kind : {map_worldmap::kind_level, map_worldmap::kind_shop})
        for (int i : nodes(kind)) {
            const map_worldmap::node& n = graph.getnode(i);
            SCOPED_TRACE(std::string(n.label.c_str()));
            CLevelBallGrid level;
            game_rules rules;
            ASSERT_TRUE(loadlevel(world, n.levelfile, level));
            ASSERT_TRUE(loadrules(world, level.secondtext, rules));
            if (kind == map_worldmap::kind_shop) continue;
            EXPECT_FALSE(level.name.getlength() == 0);
            EXPECT_LE(level.width, widestboard);
            EXPECT_LE(level.height, tallestboard);
            int exits = 0;
            for (int c = 0; c < level.width; ++c)
                for (int r = 0; r < level.height; ++r) exits += level.getcell(c, r)->kind == game_ballkind_exit;
            EXPECT_GE(exits, 1);
        }
}

// The journey a player makes: from the start, the first level the map lets him reach is
// played and won, which opens the nodes behind it, until the part can be walked to. Every
// level and shop lies on the way, and every shop sells something the funds won so far buy.
TEST_P(AdventureWorld, TheComputerWinsEveryLevelOnTheWayToThePart) {
    const int start = graph.findnode(true), final = graph.findnode(false);
    int current = start, funds = 0;
    std::vector<int> path;
    int count = 0;
    EXPECT_FALSE(graph.findpath(start, final, path, count)) << "the part lies open from the start";
    std::vector<bool> visited(size_t(graph.getnodecount()), false);
    for (;;) {
        graph.markreachable(current);
        int next = -1;
        for (int i = 0; i < graph.getnodecount(); ++i) {
            const map_worldmap::node& n = graph.getnode(i);
            if (!n.reachable || visited[size_t(i)]) continue;
            if (n.kind == map_worldmap::kind_shop) {
                visited[size_t(i)] = true;
                CLevelBallGrid level;
                game_rules rules;
                ASSERT_TRUE(loadlevel(world, n.levelfile, level) && loadrules(world, level.secondtext, rules));
                const std::map<int, int> kinds = offer(rules);
                ASSERT_FALSE(kinds.empty()) << n.label.c_str();
                int cheapest = INT32_MAX;
                for (auto [kind, price] : kinds) {
                    EXPECT_GT(price, 0) << n.label.c_str() << " kind " << kind;
                    EXPECT_TRUE(kind != game_ballkind_shiftup && kind != game_ballkind_speeder &&
                                kind != game_ballkind_slower)
                        << n.label.c_str() << " sells kind " << kind << ", which does nothing";
                    cheapest = std::min(cheapest, price);
                }
                EXPECT_LE(cheapest, funds) << n.label.c_str() << " sells nothing the funds of " << funds << " buy";
            } else if (n.kind == map_worldmap::kind_level && next == -1) {
                next = i;
            }
        }
        if (next == -1) break;
        path.clear();
        count = 0;
        ASSERT_TRUE(graph.findpath(current, next, path, count));
        map_worldmap::node& level = graph.getnode(next);
        // Other random tables deal other pieces: each deal must be won.
        outcome first;
        for (unsigned deal = 0; deal < deals; ++deal) {
            const outcome o = play(world, level.levelfile, funds, unsigned(1000 * GetParam() + 10 * next + deal));
            EXPECT_TRUE(o.won) << level.label.c_str() << " lost after " << o.pieces << " pieces, " << o.seconds
                               << " s, deal " << deal;
            EXPECT_GE(o.pieces, 2) << level.label.c_str() << " is won before it is played";
            std::printf("%s %-10s %s pieces %3d, %3d s, funds %d -> %d\n", file.c_str(), level.label.c_str(),
                        o.won ? "won " : "LOST", o.pieces, o.seconds, funds, o.score);
            if (deal == 0) first = o;
        }
        funds = first.score;
        level.done = true;
        visited[size_t(next)] = true;
        current = next;
    }
    for (int i : nodes(map_worldmap::kind_level))
        EXPECT_TRUE(graph.getnode(i).done) << graph.getnode(i).label.c_str() << " lies off the way";
    for (int i : nodes(map_worldmap::kind_shop))
        EXPECT_TRUE(visited[size_t(i)]) << graph.getnode(i).label.c_str() << " lies off the way";
    path.clear();
    count = 0;
    EXPECT_TRUE(graph.findpath(current, final, path, count)) << "the part cannot be reached";
}

std::string planetname(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[worldcount] = {"Emberon", "Auralis", "Aquaria", "Verdance", "Sandara", "Glacion"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Six, AdventureWorld, ::testing::Range(0, worldcount), planetname);

} // namespace
