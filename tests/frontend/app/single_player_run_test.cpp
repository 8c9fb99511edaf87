// The whole program played by one person, headless, from scripts in a scratch game folder: the
// first start, a practice game to its end, and an adventure's levels and shop, saved and continued.
// Each run is checked by the files it stores and the screens it shows.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app_copies.h"
#include "app_run.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/game_playerfile.h"
#include "frontend/map_worldmap.h"
#include "frontend/worldselect_desktop.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rules.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/world_writer.h"
#include "tools/mkdata/gametext.h"
#include "tools/mkdata/theme/planets.h"

namespace {

using app_test::changed;
using app_test::entries;
using app_test::Picture;
using app_test::readpng;

// Where the script reaches things on the 800 x 600 screens.
const char* const singleplayersettled = "wait 4\nsettle 10\n";
const char* const practicebutton = "mouse click 680 64\n";
const char* const adventurebutton = "mouse click 680 104\n";
// The single-player dialog: New Adventure, Continue and the first saved adventure.
const char* const newadventure = "mouse click 144 436\n";
const char* const continueadventure = "mouse click 292 436\n";
const char* const firstsaved = "mouse click 200 196\n";
// The frames of the first planet's orbit: clicks beside the sun, inside that orbit where no other
// planet passes, choose it within one orbit, a click every two frames.
constexpr int firstorbit = theme::planet_frames * worldselect_desktop::orbitstep[0];
// The game summary's Go back and Try again.
const char* const singleplayergoback = "mouse click 252 512\n";
const char* const tryagain = "mouse click 396 512\n";
// Light text on the summary's panel is brighter than this (0..765).
constexpr int summarytextlevel = 500;
// The map: Play Level! (or Buy Powerups) and Save above the map, and the save-game dialog's
// description and OK.
const char* const mapplay = "mouse click 464 32\n";
const char* const mapsaveopen = "mouse click 612 32\nwait 30\n";
const char* const savegamedesc = "mouse click 392 388\n";
const char* const mapsave = "mouse click 612 32\nwait 30\nmouse click 392 388\n";
const char* const savegameok = "mouse click 420 428\nwait 30\n";
// The shop's Buy and Done.
const char* const shopbuy = "mouse click 198 473\nwait 2\n";
const char* const shopdone = "mouse click 597 473\nwait 30\n";
// The nodes of the first world's map on the screen: its first level, the shop after it, the
// level after the shop (both made so by journeyworld), and the level past the fork.
const char* const sparknode = "mouse click 170 448\nwait 60\n";
const char* const shopnode = "mouse click 260 388\nwait 60\n";
const char* const stepsnode = "mouse click 290 488\nwait 60\n";
const char* const ashnode = "mouse click 480 398\nwait 120\n";
// A level's game: its windows are up within 200 frames of Play, the intro runs 6 s (420 frames)
// from then, and the game-over sequence as long once the level is decided.
const char* const untilshown = "wait 200\n";
const char* const untilplaying = "wait 260\n";
const char* const aftergameover = "wait 500\nsettle 10\n";
// The inner box of the game's powerup window; the top of a practice game's shop.
constexpr int powerupbox[4] = {40, 40, 300, 98};
constexpr int shopbox[4] = {20, 20, 180, 200};
// The title screen's first player row and the skin-load window's bar.
constexpr int rowbox[4] = {20, 60, 550, 170};
constexpr int barbox[4] = {448, 512, 752, 560};

// The archive with the given entries: each replaces the entry of its name, or is added.
mtools::Bytes patched(const mtools::Bytes& archive, std::vector<std::pair<std::string, mtools::Bytes>> with) {
    mtools::ArchiveWriter out;
    for (auto& [entry, data] : entries(archive)) {
        const auto& name = entry; // clang before 16 cannot capture a structured binding
        auto same = std::find_if(with.begin(), with.end(), [&](const auto& w) { return w.first == name; });
        if (same == with.end()) {
            out.add(entry, data);
            continue;
        }
        out.add(entry, same->second);
        with.erase(same);
    }
    for (const auto& [entry, data] : with) out.add(entry, data);
    return out.bytes();
}

// A record from its text form (a level's or a rules file's), as the authoring tool makes it.
template <class Record>
mtools::Bytes compiled(const std::string& path, const std::string& source, bool (*read)(GameText&, Record&)) {
    std::ofstream(path) << source;
    MkContext ctx;
    GameText text;
    Record record;
    if (!text.open(ctx, path) || !read(text, record)) return {};
    uti_byteblob b;
    record.save(b);
    return mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize());
}

std::string backspaces(int characters) {
    std::string keys;
    for (int i = 0; i < characters; ++i) keys += "key press Backspace\n";
    return keys;
}

// A level whose bottom row is all exits: the first piece to land wins it.
std::string exitsboard(const std::string& name, const std::string& rules) {
    std::string board;
    for (int row = 0; row < 11; ++row) board += ". . . . . . . .\n";
    return "name " + name + "\nrules " + rules + "\nboard\n" + board + "X! X! X! X! X! X! X! X!\nend board\n";
}

std::string paced(const std::string& name, int fallspeed) {
    std::string speeds;
    for (int i = 0; i < 10; ++i) speeds += " " + std::to_string(fallspeed);
    return "name " + name + "\ncolours 3\nfallspeeds" + speeds +
           "\nthresholds 0 20 40 60 90 120 160 210 280 400\nplayer order\nrandom\nend order\n";
}

// The world's graph with two nodes' kinds and level files exchanged; empty when the graph does
// not read.
mtools::Bytes swappednodes(const mtools::Bytes& graph, const std::string& one, const std::string& other) {
    uti_byteblob in;
    in.setdata(graph.data(), int(graph.size()));
    map_worldmap read;
    if (read.load(in, int64_t(graph.size())) != 0) return {};
    mtools::WorldWriter out;
    for (int i = 0; i < read.getnodecount(); ++i) {
        const map_worldmap::node& n = read.getnode(i);
        out.add_node({n.x, n.y, n.label.c_str(), n.levelfile.c_str(), n.kind, n.flags});
    }
    for (int i = 0; i < read.getlinkcount(); ++i) out.add_link(read.getlink(i).a, read.getlink(i).b);
    for (int t = 0; t < 6; ++t) out.texts[t] = read.gettext(t + 1).c_str();
    auto find = [&](const std::string& label) {
        for (auto& n : out.nodes)
            if (n.label == label) return &n;
        return static_cast<mtools::WorldWriter::Node*>(nullptr);
    };
    mtools::WorldWriter::Node *a = find(one), *b = find(other);
    if (!a || !b) return {};
    std::swap(a->kind, b->kind);
    std::swap(a->levelfile, b->levelfile);
    return out.graph_bytes();
}

// The one powerup the first world's shop sells, and its price.
constexpr int wildcard = 108, wildcardprice = 4;

// The first world made quick to journey through: its first level is won as the first piece,
// falling fast, lands; its shop comes next and sells the wildcard for a little of what that
// level pays; the level behind the shop lets a piece fall slowly enough to use a powerup on the
// way down.
mtools::Bytes journeyworld(const std::string& folder, const mtools::Bytes& world) {
    const mtools::Bytes first =
        compiled<CLevelBallGrid>(folder + "/first.level", exitsboard("First Spark", "quick.rul"), &read_level);
    const mtools::Bytes quick = compiled<game_rules>(folder + "/quick.rules", paced("Quick", 20000), &read_rules);
    const mtools::Bytes second =
        compiled<CLevelBallGrid>(folder + "/second.level", exitsboard("Cinder Steps", "steady.rul"), &read_level);
    const mtools::Bytes steady = compiled<game_rules>(folder + "/steady.rules", paced("Steady", 150), &read_rules);
    const std::string price = std::to_string(wildcardprice);
    const mtools::Bytes shop =
        compiled<game_rules>(folder + "/shop.rules",
                             "name Forge Market\nprices none\nprice " + std::to_string(wildcard) + " " + price + " " +
                                 price + " " + price + " 0\nplayer order\nrandom\nend order\n",
                             &read_rules);
    mtools::Bytes graph;
    for (const auto& [entry, data] : entries(world))
        if (entry == "medit.tmp") graph = swappednodes(data, "steps", "forge");
    if (first.empty() || quick.empty() || second.empty() || steady.empty() || shop.empty() || graph.empty()) return {};
    return patched(world, {{"medit.tmp", graph},
                           {"spark.med", first},
                           {"quick.rul", quick},
                           {"steps.med", second},
                           {"steady.rul", steady},
                           {"forge.rul", shop}});
}

// The first world with a level won as its first piece lands (8 x 12, all exits at the bottom)
// and, behind the shop, one lost as soon as pieces pile up (8 x 3, no exit); both on rules of
// three colours named "Quick".
mtools::Bytes winandloseworld(const std::string& folder, const mtools::Bytes& world) {
    const mtools::Bytes won =
        compiled<CLevelBallGrid>(folder + "/won.level", exitsboard("First Spark", "quick.rul"), &read_level);
    const mtools::Bytes lost = compiled<CLevelBallGrid>(
        folder + "/lost.level",
        "name Short Fall\nrules quick.rul\nboard\n. . . . . . . .\n. . . . . . . .\n. . . . . . . .\nend board\n",
        &read_level);
    const mtools::Bytes quick = compiled<game_rules>(folder + "/quick.rules", paced("Quick", 20000), &read_rules);
    mtools::Bytes graph;
    for (const auto& [entry, data] : entries(world))
        if (entry == "medit.tmp") graph = swappednodes(data, "steps", "forge");
    if (won.empty() || lost.empty() || quick.empty() || graph.empty()) return {};
    return patched(world, {{"medit.tmp", graph}, {"spark.med", won}, {"steps.med", lost}, {"quick.rul", quick}});
}

class SinglePlayerRun : public app_test::ProgramRun {
protected:
    // The players' portrait in these runs.
    static void portrait(game_playerfile& p) { p.portraitfile = "PORT0002.s16"; }
    void copyskin() const {
        ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
        std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }
    std::string log() const { return programlog(); }
    Picture shot(const std::string& name) const { return readpng(dir_ + "/" + name); }
    static int changedin(const Picture& a, const Picture& b, const int (&box)[4]) {
        return changed(a, b, box[0], box[1], box[2], box[3]);
    }
};

TEST_F(SinglePlayerRun, AFirstStartWelcomesAndMakesANewPlayerWithTheChosenPortrait) {
    ASSERT_FALSE(exists("P00000.PLR"));
    // The welcome's Create player (Enter) opens the player setup window with the name ready to
    // edit; its portrait button, the fourth portrait of the chooser and its OK, then the
    // setup window's OK.
    ASSERT_EQ(run(std::string(singleplayersettled) + "screenshot welcome.png\nkey press Enter\nsettle 10\n" +
                  "screenshot setup.png\nmouse click 300 162\ntype Grace\nmouse click 597 162\nsettle 10\nscreenshot "
                  "chooser.png\n" +
                  "mouse click 450 200\nkey press Enter\nsettle 10\nmouse click 521 370\nsettle 10\n" +
                  "screenshot title.png\n"),
              0);
    const Picture welcome = shot("welcome.png"), setup = shot("setup.png"), chooser = shot("chooser.png"),
                  title = shot("title.png");
    ASSERT_EQ(welcome.width, 800);
    // The welcome stands in the middle of an empty list; the player's row is there at the end.
    EXPECT_GT(changed(welcome, title, 176, 216, 552, 384), 10000) << "the welcome went";
    EXPECT_GT(changedin(welcome, title, rowbox), 2000) << "the new player's row";
    EXPECT_GT(changed(welcome, setup, 112, 13, 688, 389), 10000) << "the player setup window";
    EXPECT_GT(changed(setup, chooser, 100, 100, 700, 500), 10000) << "the portrait chooser";
    game_playerfile p;
    ASSERT_TRUE(loadplayer("P00000.PLR", p));
    EXPECT_NE(std::string(p.profile.name.c_str()).find("Grace"), std::string::npos) << p.profile.name.c_str();
    EXPECT_GT(p.profile.skinfile.getlength(), 0);
    EXPECT_STREQ(p.portraitfile.c_str(), "PORT0003.s16");
    EXPECT_FALSE(exists("P00001.PLR")) << "one player made";
}

// A practice game on a small board where pieces fall fast: nobody steers, the pieces pile up
// to the top and the game ends on its summary; its result is kept in the player file and Go
// back returns to the title screen. The skin-load window shows while the skin loads.
TEST_F(SinglePlayerRun, APracticeGameIsPlayedToItsEndAndTheTitleScreenComesBack) {
    copyskin();
    writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) {
        portrait(p);
        game_rules& r = p.profile.rules;
        r.width = 6;
        r.height = 6;
        r.colours = 7;
        for (int32_t& speed : r.fallspeeds) speed = 30000;
        // A level every second piece.
        for (int level = 0; level < game_rules::speedlevels; ++level) r.levelthresholds[level] = 2 * level;
    });
    ASSERT_EQ(run(std::string(singleplayersettled) + "screenshot title.png\nrecord 50 load.png\n" + practicebutton +
                      "wait 700\nscreenshot game.png\nwait 1000\nsettle 100 6000\nscreenshot summary.png\n" +
                      singleplayergoback + "mouse move 0 0\nsettle 10\nscreenshot back.png\n",
                  "/DEBUG"),
              0)
        << log();
    const Picture title = shot("title.png"), game = shot("game.png"), summary = shot("summary.png"),
                  back = shot("back.png");
    ASSERT_EQ(title.width, 800);
    EXPECT_GT(changed(title, game, 0, 0, 800, 600), 100000) << "the game screen";
    EXPECT_GT(changed(game, summary, 200, 100, 600, 500), 20000) << "the game's summary over it";
    // The title screen as it was (the mouse back where it started), but for the games played in
    // the player's row.
    EXPECT_GT(changedin(title, back, rowbox), 0);
    EXPECT_EQ(changed(title, back, 0, 180, 800, 600), 0);
    EXPECT_EQ(changed(title, back, 570, 0, 800, 180), 0);
    // The skin's progress: a picture whose bar has grown since the one before, and nothing else;
    // over the game's desktop meanwhile no window stands at the top left before the game places
    // it (an empty black box).
    const std::vector<Picture> load = recorded("load", 50);
    int steps = 0;
    for (size_t i = 1; i < load.size(); ++i) {
        if (changedin(load[i - 1], load[i], barbox) == 0 || changed(load[i - 1], load[i], 0, 0, 800, 460) != 0)
            continue;
        ++steps;
        int black = 0;
        for (int y = 20; y < 90; ++y)
            for (int x = 10; x < 90; ++x) black += load[i].brightness(x, y) == 0;
        EXPECT_EQ(black, 0) << "picture " << i + 1;
    }
    EXPECT_GT(steps, 0) << "the skin-load window's bar moving";
    game_playerfile p;
    ASSERT_TRUE(loadplayer("P00000.PLR", p));
    ASSERT_EQ(p.results.size(), 1u) << "the game's result kept";
    EXPECT_GT(p.results[0]->piecesdropped, 0);
    EXPECT_EQ(p.results[0]->highestlevel, std::min(p.results[0]->piecesdropped / 2, game_rules::speedlevels - 1))
        << "the speed level the game reached";
    EXPECT_STREQ(p.profile.name.c_str(), "Ada");
    EXPECT_NE(log().find("startpractice: P00000.PLR"), std::string::npos) << log();
}

// A purchase left on the shop's options page when the game ends: Try again opens the new game's
// shop on the offer, as the first game's was.
TEST_F(SinglePlayerRun, TryAgainOpensTheShopOnTheOffer) {
    copyskin();
    writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) {
        game_rules& r = p.profile.rules;
        r.width = 6;
        r.height = 8;
        r.startscore = 5000;
        for (int32_t& speed : r.fallspeeds) speed = 6000;
    });
    // The shop key held, the buy key chooses the selected Bomb; then nobody steers.
    ASSERT_EQ(run(std::string(singleplayersettled) + practicebutton + "wait 480\nscreenshot offer.png\n" +
                  "key down Right Shift\nwait 2\nkey press Right Control\nwait 5\nscreenshot options.png\n" +
                  "key up Right Shift\nwait 1000\nsettle 100 6000\nscreenshot summary.png\n" + tryagain +
                  "wait 300\nscreenshot again.png\n"),
              0);
    const Picture offer = shot("offer.png"), options = shot("options.png"), summary = shot("summary.png"),
                  again = shot("again.png");
    ASSERT_EQ(offer.width, 800);
    EXPECT_GT(changedin(offer, options, shopbox), 2000) << "the Bomb's options";
    EXPECT_GT(changed(options, summary, 200, 100, 600, 500), 20000) << "the summary";
    EXPECT_EQ(changedin(offer, again, shopbox), 0) << "the offer again";
}

// An adventure from a first start: a new player, world select, the first planet and its first
// level won (made quick by the world's data), saved; the shop buys with what the level paid,
// the next level offers what was bought and one is used on the way; saved again and the program
// quit. A new run continues it on the same node with the same funds and powerups, and the level
// after starts with the powerups left.
TEST_F(SinglePlayerRun, AnAdventureKeepsWhatEachLevelEarnsAndUsesOverASaveAndAContinue) {
    copyskin();
    ASSERT_FALSE(app_test::defaultskin().empty()) << "the default skin could not be drawn";
    std::filesystem::copy_file(app_test::defaultskin(), dir_ + "/default.skn");
    mtools::Bytes title;
    ASSERT_TRUE(mtools::read_file(dir_ + "/title.brx", title));
    mtools::Bytes world;
    for (const auto& [entry, data] : entries(title))
        if (entry == "wrld0001.mcw") world = journeyworld(dir_, data);
    ASSERT_FALSE(world.empty()) << "the first world could not be changed";
    title = patched(title, {{"wrld0001.mcw", world}});
    ASSERT_TRUE(mtools::write_file_atomically(dir_ + "/title.brx", title));

    // The welcome's Create player, a name in place of the one offered, OK.
    std::string script = std::string(singleplayersettled) + "key press Enter\nsettle 10\nmouse click 300 162\n" +
                         backspaces(10) + "type Grace\nmouse click 521 370\nsettle 10\n" + adventurebutton +
                         "settle 10\n" + newadventure + "wait 30\n";
    for (int i = 0; i <= firstorbit / 2; ++i) script += "mouse click 315 300\n";
    script += "mouse click 684 464\nwait 40\n";
    // The first level, won; back on the map, saved.
    script += std::string(sparknode) + "screenshot walked.png\n" + mapplay + untilshown + "screenshot bare.png\n" +
              untilplaying + aftergameover + singleplayergoback + "wait 40\nscreenshot map.png\n" + mapsaveopen +
              "screenshot saving.png\n" + savegamedesc + "type Spark won\n" + savegameok;
    // Two wildcards from the shop, then the next level: both offered; one used on the first
    // piece's way down, which a held Down Arrow then brings onto the exits.
    script += std::string(shopnode) + mapplay + "wait 30\n" + shopbuy + shopbuy + "wait 10\n" +
              "screenshot shop.png\n" + shopdone + stepsnode + mapplay + untilshown + "screenshot offered.png\n" +
              untilplaying;
    script += "key down Right Shift\nwait 2\nkey press Right Control\nwait 5\nkey press Right Control\nwait 5\n"
              "key up Right Shift\nscreenshot used.png\nkey down Down Arrow\nwait 100\nkey up Down Arrow\n";
    script += std::string(aftergameover) + singleplayergoback + "wait 40\n" + mapsave + "type Forge passed\n" +
              savegameok + "screenshot saved.png\n";
    ASSERT_EQ(run(script, "/DEBUG"), 0) << log();

    game_playerfile p;
    ASSERT_TRUE(loadplayer("P00000.PLR", p));
    EXPECT_STREQ(p.profile.name.c_str(), "Grace");
    ASSERT_EQ(p.results.size(), 2u);
    ASSERT_EQ(p.adventures.size(), 2u);
    const game_advsavegame &first = *p.adventures[0], &second = *p.adventures[1];
    EXPECT_STREQ(first.description.c_str(), "Spark won");
    EXPECT_STREQ(second.description.c_str(), "Forge passed");
    // What the first level paid is the adventure's funds; the shop spent them, and the next level
    // began with the rest.
    EXPECT_GE(p.results[0]->score, 2 * wildcardprice) << "enough for two";
    EXPECT_EQ(first.getfunds(), p.results[0]->score);
    EXPECT_EQ(p.results[1]->startingscore, first.getfunds() - 2 * wildcardprice);
    EXPECT_EQ(second.getfunds(), p.results[1]->score);
    EXPECT_GT(second.getfunds(), p.results[1]->startingscore) << "the second level paid too";
    // Two bought, one used.
    for (int i = 0; i < game_advsavegame::powerupkinds; ++i) {
        EXPECT_EQ(first.powerups[i], 0) << i + 100;
        EXPECT_EQ(second.powerups[i], i + 100 == wildcard ? 1 : 0) << i + 100;
    }
    // The landing is node 0, the first level node 1, the level after the shop node 3: done, and
    // the walker stands on it.
    EXPECT_EQ(second.currentworld, 0);
    EXPECT_EQ(second.worlds[0].currentnode, 3);
    EXPECT_EQ(second.worlds[0].marks[1], 1);
    EXPECT_EQ(second.worlds[0].marks[3], 1);
    EXPECT_EQ(second.worlds[0].completed, 0);

    // The next run continues the newest saved adventure and saves it again as it came; then the
    // shop, and the level past the fork up to its start.
    ASSERT_EQ(run(std::string(singleplayersettled) + adventurebutton + "settle 10\n" + firstsaved + continueadventure +
                      "wait 60\nscreenshot continued.png\n" + mapsave + "type Again\n" + savegameok + shopnode +
                      mapplay + "wait 30\nscreenshot shopagain.png\n" + shopdone + ashnode + mapplay + untilshown +
                      "screenshot next.png\n",
                  "/DEBUG"),
              0)
        << log();
    game_playerfile later;
    ASSERT_TRUE(loadplayer("P00000.PLR", later));
    ASSERT_EQ(later.adventures.size(), 3u);
    const game_advsavegame& again = *later.adventures[2];
    EXPECT_STREQ(again.description.c_str(), "Again");
    EXPECT_EQ(again.getfunds(), second.getfunds());
    EXPECT_EQ(std::memcmp(again.powerups, second.powerups, sizeof again.powerups), 0);
    EXPECT_EQ(again.currentworld, second.currentworld);
    EXPECT_EQ(again.worlds[0].currentnode, second.worlds[0].currentnode);
    EXPECT_EQ(std::memcmp(again.worlds[0].marks, second.worlds[0].marks, sizeof again.worlds[0].marks), 0);

    // The map stays in view under the save-game dialog: the walker where it stood, and the map
    // picture left of the dialog where the map screen has it, under its nodes and walker.
    const Picture map = shot("map.png"), saving = shot("saving.png");
    ASSERT_EQ(saving.width, 800);
    EXPECT_EQ(changed(map, saving, 150, 428, 188, 468), 0) << "the walker";
    int same = 0;
    for (int y = 70; y < 420; ++y)
        for (int x = 40; x < 180; ++x) same += saving.brightness(x, y) == map.brightness(x, y);
    EXPECT_GT(same, 140 * 350 * 9 / 10) << "the map";
    const Picture walked = shot("walked.png"), saved = shot("saved.png"), continued = shot("continued.png"),
                  bare = shot("bare.png"), offered = shot("offered.png"), used = shot("used.png"),
                  next = shot("next.png");
    ASSERT_EQ(continued.width, 800);
    // The portrait on the level's node as saved, not where the journey began.
    EXPECT_EQ(changed(saved, continued, 262, 460, 322, 520), 0);
    EXPECT_GT(changed(walked, continued, 262, 460, 322, 520), 0);
    // The powerup window: empty in the first level, the two wildcards in the next, one after
    // its use, and the one left at the start of the level after.
    EXPECT_GT(changedin(bare, offered, powerupbox), 200) << "the wildcards offered";
    EXPECT_GT(changedin(offered, used, powerupbox), 0) << "one fewer";
    EXPECT_EQ(changedin(used, next, powerupbox), 0) << "the level after starts with the one left";
}

// An adventure level won and one lost, through the real screens: each summary tells the outcome
// beside its buttons and names the level's rules, and each stored game has its board's size.
TEST_F(SinglePlayerRun, AnAdventureLevelsSummaryTellsItsOutcomeItsBoardAndItsRules) {
    copyskin();
    mtools::Bytes title;
    ASSERT_TRUE(mtools::read_file(dir_ + "/title.brx", title));
    mtools::Bytes world;
    for (const auto& [entry, data] : entries(title))
        if (entry == "wrld0001.mcw") world = winandloseworld(dir_, data);
    ASSERT_FALSE(world.empty()) << "the first world could not be changed";
    ASSERT_TRUE(mtools::write_file_atomically(dir_ + "/title.brx", patched(title, {{"wrld0001.mcw", world}})));
    writeplayer("P00000.PLR", "Grace", portrait);
    // The summary's list scrolled to its end, where the grid settings and the scenario are.
    std::string toend;
    for (int i = 0; i < 15; ++i) toend += "mouse click 597 399\nwait 2\n";
    std::string script =
        std::string(singleplayersettled) + adventurebutton + "settle 10\n" + newadventure + "wait 30\n";
    for (int i = 0; i <= firstorbit / 2; ++i) script += "mouse click 315 300\n";
    script += "mouse click 684 464\nwait 40\n";
    script += std::string(sparknode) + mapplay + untilshown + untilplaying + aftergameover + "screenshot won.png\n" +
              toend + "wait 10\nscreenshot wonend.png\n" + singleplayergoback + "wait 40\n";
    script += std::string(stepsnode) + mapplay + untilshown + untilplaying + aftergameover + "screenshot lost.png\n" +
              toend + "wait 10\nscreenshot lostend.png\n" + singleplayergoback + "wait 40\n";
    ASSERT_EQ(run(script, "/DEBUG"), 0) << log();

    game_playerfile p;
    ASSERT_TRUE(loadplayer("P00000.PLR", p));
    ASSERT_EQ(p.results.size(), 2u);
    EXPECT_EQ(p.results[0]->width, 8);
    EXPECT_EQ(p.results[0]->height, 12);
    EXPECT_EQ(p.results[1]->width, 8);
    EXPECT_EQ(p.results[1]->height, 3);
    for (const auto& r : p.results) EXPECT_EQ(r->colours, 3);

    // Text is light on the dialog's panel: the bright pixels of a box.
    auto written = [](const Picture& picture, int left, int top, int right, int bottom) {
        return app_test::brighter(picture, {left, top, right, bottom}, summarytextlevel);
    };
    const Picture won = shot("won.png"), lost = shot("lost.png"), wonend = shot("wonend.png"),
                  lostend = shot("lostend.png");
    ASSERT_EQ(won.width, 800);
    ASSERT_EQ(lost.width, 800);
    // Over the buttons: "Level complete!" on one line; why the level was lost, and where the map
    // goes, on two.
    const std::string said = log();
    EXPECT_NE(said.find("\nclosure_gamesummarywin: Level complete!"), std::string::npos) << said;
    EXPECT_NE(said.find("\nclosure_gamesummarywin: Level lost: a piece stuck out above the grid. Back to the start of "
                        "the map."),
              std::string::npos)
        << said;
    constexpr int outcome[4] = {190, 460, 610, 496};
    EXPECT_GT(written(won, outcome[0], outcome[1], outcome[2], outcome[3]), 30) << "the won line";
    EXPECT_GT(written(lost, outcome[0], outcome[1], outcome[2], outcome[3]), 30) << "the lost line";
    EXPECT_GT(changedin(won, lost, outcome), 30) << "two different lines";
    // The last row, the scenario: the rules' name in its value column.
    for (const Picture* end : {&wonend, &lostend}) EXPECT_GT(written(*end, 380, 392, 586, 408), 20) << "the scenario";
}

// A custom level lost each way it can be, through the real screens: its summary says what ended
// it, on one line over the buttons.
TEST_F(SinglePlayerRun, ALostLevelsSummarySaysWhatEndedIt) {
    copyskin();
    std::string tall;
    for (int row = 0; row < 12; ++row) tall += ". . . . . . . .\n";
    const std::string low = ". . . . . . . .\n. . . . . . . .\n. . . . . . . .\n";
    struct Case {
        const char* what;
        std::string board;
        std::string rules;
        std::string during; // after the intro
        const char* said;
        const char* shot;
    };
    const Case cases[] = {
        {"a piece sticks out", low, paced("Quick", 20000), "", "Level lost: a piece stuck out above the grid.",
         "stuck.png"},
        {"the time runs out", tall, paced("Slow", 100) + "timelimit 1\n", "", "Level lost: the time ran out.",
         "time.png"},
        {"the pieces run out", tall, paced("Quick", 20000) + "piecelimit 1\n", "", "Level lost: the pieces ran out.",
         "pieces.png"},
        // The in-game menu's Quit game.
        {"the player quits", tall, paced("Slow", 100), "key press Escape (ESC)\nsettle 10\nmouse click 400 356\n",
         "Level lost: you quit the level.", "quit.png"},
    };
    // The adventure button, the custom level's row, its Play Level.
    const std::string start = std::string(singleplayersettled) + adventurebutton +
                              "settle 10\nmouse click 450 196\nmouse click 460 436\n" + untilshown + untilplaying;
    writeplayer("P00000.PLR", "Grace", portrait);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const mtools::Bytes level = compiled<CLevelBallGrid>(
            dir_ + "/ended.level", "name Ended\nrules ended.rul\nboard\n" + c.board + "end board\n", &read_level);
        const mtools::Bytes rules = compiled<game_rules>(dir_ + "/ended.rules", c.rules, &read_rules);
        ASSERT_FALSE(level.empty());
        ASSERT_FALSE(rules.empty());
        ASSERT_TRUE(mtools::write_file_atomically(dir_ + "/ENDED.MED", level));
        ASSERT_TRUE(mtools::write_file_atomically(dir_ + "/ended.rul", rules));
        ASSERT_EQ(
            run(start + c.during + aftergameover + "screenshot " + c.shot + "\n" + singleplayergoback + "wait 40\n",
                "/DEBUG"),
            0);
        const std::string said = log();
        EXPECT_NE(said.find("\nclosure_gamesummarywin: " + std::string(c.said) + "\n"), std::string::npos) << said;
        // Said on the screen over the buttons, not beside them.
        const Picture summary = shot(c.shot);
        ASSERT_EQ(summary.width, 800);
        EXPECT_GT(app_test::brighter(summary, {190, 460, 610, 496}, summarytextlevel), 100);
    }
}

} // namespace
