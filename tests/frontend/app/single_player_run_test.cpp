// The whole program played by one person, headless, from scripts in a scratch game folder: the
// first start, a practice game to its end, and an adventure's level won, saved and loaded again.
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

#include "app_run.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/game_playerfile.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rules.h"
#include "tools/lib/archive_writer.h"
#include "tools/mkdata/gametext.h"

namespace {

using app_test::changed;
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
// The game summary's Go back.
const char* const singleplayergoback = "mouse click 252 512\n";
// The title screen's first player row and the skin-load window's bar.
constexpr int rowbox[4] = {20, 60, 550, 170};
constexpr int barbox[4] = {448, 512, 752, 560};

// The entries of an archive's bytes (name, data), in order; empty when they are no archive.
std::vector<std::pair<std::string, mtools::Bytes>> entries(const mtools::Bytes& a) {
    std::vector<std::pair<std::string, mtools::Bytes>> out;
    const size_t magic = std::strlen(mtools::ArchiveWriter::magic());
    if (!mtools::ArchiveWriter::is_archive(a)) return out;
    auto word = [&](size_t at) {
        return at + 4 <= a.size()
                   ? uint32_t(a[at]) | uint32_t(a[at + 1]) << 8 | uint32_t(a[at + 2]) << 16 | uint32_t(a[at + 3]) << 24
                   : uint32_t(-1);
    };
    size_t at = magic + 4;
    for (uint32_t i = 0, n = word(magic); i < n; ++i) {
        const uint32_t namelength = word(at);
        if (namelength > a.size() - at - 4) return {};
        std::string name(a.begin() + long(at + 4), a.begin() + long(at + 4 + namelength));
        at += 4 + namelength;
        const uint32_t size = word(at);
        if (size > a.size() - at - 4) return {};
        out.emplace_back(name, mtools::Bytes(a.begin() + long(at + 4), a.begin() + long(at + 4 + size)));
        at += 4 + size;
    }
    return out;
}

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

// The first world with its first level won at once: the bottom row is all exits, so the first
// piece, falling fast, wins it as it lands.
mtools::Bytes quickworld(const std::string& folder, const mtools::Bytes& world) {
    std::string board;
    for (int row = 0; row < 11; ++row) board += ". . . . . . . .\n";
    const mtools::Bytes level = compiled<CLevelBallGrid>(
        folder + "/quick.level",
        "name First Spark\nrules quick.rul\nboard\n" + board + "X! X! X! X! X! X! X! X!\nend board\n", &read_level);
    const mtools::Bytes rules = compiled<game_rules>(
        folder + "/quick.rules",
        "name Quick\ncolours 3\nfallspeeds 20000 20000 20000 20000 20000 20000 20000 20000 20000 20000\n"
        "thresholds 0 20 40 60 90 120 160 210 280 400\nplayer order\nrandom\nend order\n",
        &read_rules);
    if (level.empty() || rules.empty() || entries(world).empty()) return {};
    return patched(world, {{"spark.med", level}, {"quick.rul", rules}});
}

class SinglePlayerRun : public app_test::ProgramRun {
protected:
    // Runs the function with the game folder as the working directory, where player files are.
    void infolder(const std::function<void()>& f) const {
        const std::filesystem::path back = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        f();
        std::filesystem::current_path(back);
    }
    // A player file with the defaults, the name and the portrait, changed by `edit`.
    void writeplayer(
        const char* file, const char* name,
        const std::function<void(game_playerfile&)>& edit = [](game_playerfile&) {}) const {
        infolder([&] {
            game_playerfile p;
            p.clear();
            p.profile.name = name;
            p.portraitfile = "PORT0002.s16";
            edit(p);
            ASSERT_EQ(p.save(file), 0);
        });
    }
    void loadplayer(const char* file, game_playerfile& p) const {
        infolder([&] { ASSERT_EQ(p.load(file), 0) << file; });
    }
    void copyskin() const {
        ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
        std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }
    std::string log() const {
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            std::string n = e.path().filename().string();
            for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (n == "OPAL.LOG") return app_test::readfile(e.path().string());
        }
        return std::string();
    }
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
    loadplayer("P00000.PLR", p);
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
        game_rules& r = p.profile.rules;
        r.width = 6;
        r.height = 6;
        r.colours = 7;
        for (int32_t& speed : r.fallspeeds) speed = 30000;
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
    // The skin's progress: a picture whose bar has grown since the one before, and nothing else.
    const std::vector<Picture> load = recorded("load", 50);
    int steps = 0;
    for (size_t i = 1; i < load.size(); ++i)
        steps += changedin(load[i - 1], load[i], barbox) > 0 && changed(load[i - 1], load[i], 0, 0, 800, 460) == 0;
    EXPECT_GT(steps, 0) << "the skin-load window's bar moving";
    game_playerfile p;
    loadplayer("P00000.PLR", p);
    ASSERT_EQ(p.results.size(), 1u) << "the game's result kept";
    EXPECT_GT(p.results[0]->piecesdropped, 0);
    EXPECT_STREQ(p.profile.name.c_str(), "Ada");
    EXPECT_NE(log().find("startpractice: P00000.PLR"), std::string::npos) << log();
}

// An adventure from its start: world select, the first planet, its first level won (made quick
// by its data), the adventure saved on the map and the program quit; a new run continues it
// and stands on the same node with the level done.
TEST_F(SinglePlayerRun, AnAdventuresLevelWonIsSavedAndLoadsBackInTheNextRun) {
    copyskin();
    writeplayer("P00000.PLR", "Ada");
    mtools::Bytes title;
    ASSERT_TRUE(mtools::read_file(dir_ + "/title.brx", title));
    mtools::Bytes world;
    for (const auto& [entry, data] : entries(title))
        if (entry == "wrld0001.mcw") world = quickworld(dir_, data);
    ASSERT_FALSE(world.empty()) << "the first world could not be changed";
    title = patched(title, {{"wrld0001.mcw", world}});
    ASSERT_TRUE(mtools::write_file_atomically(dir_ + "/title.brx", title));

    // The first planet circles close to the sun: clicks beside the sun, inside its orbit where no
    // other planet passes, choose it within one orbit.
    std::string script =
        std::string(singleplayersettled) + adventurebutton + "settle 10\n" + newadventure + "wait 30\n";
    for (int i = 0; i < 100; ++i) script += "mouse click " + std::to_string(285 + 30) + " 300\n";
    script += "mouse click 684 464\nwait 40\n";
    // The first level's node, then Play Level!, and once the level is won its summary's Go back
    // to the map.
    script += "mouse click 170 448\nwait 60\nscreenshot walked.png\nmouse click 464 32\nwait 1500\nsettle 10\n";
    script += std::string(singleplayergoback) + "wait 40\n";
    // Save, with a description.
    script += "mouse click 612 32\nwait 30\nmouse click 392 388\ntype Spark won\nmouse click 420 428\nwait 30\n";
    script += "screenshot saved.png\n";
    ASSERT_EQ(run(script, "/DEBUG"), 0) << log();
    game_playerfile p;
    loadplayer("P00000.PLR", p);
    ASSERT_EQ(p.adventures.size(), 1u);
    const game_advsavegame& a = *p.adventures[0];
    EXPECT_STREQ(a.description.c_str(), "Spark won");
    EXPECT_EQ(a.currentworld, 0);
    // The landing is node 0, the first level node 1: done, and the walker stands on it.
    EXPECT_EQ(a.worlds[0].currentnode, 1);
    EXPECT_EQ(a.worlds[0].marks[1], 1);
    EXPECT_EQ(a.worlds[0].marks[2], 0);
    EXPECT_EQ(a.worlds[0].completed, 0);

    // The next run: the adventure continued from the single-player dialog.
    ASSERT_EQ(run(std::string(singleplayersettled) + adventurebutton + "settle 10\n" + firstsaved + continueadventure +
                      "wait 60\nscreenshot loaded.png\n",
                  "/DEBUG"),
              0)
        << log();
    const Picture saved = shot("saved.png"), loaded = shot("loaded.png"), walked = shot("walked.png");
    ASSERT_EQ(loaded.width, 800);
    // On the first level's node as saved: the portrait and the done node under it.
    EXPECT_EQ(changed(saved, loaded, 140, 418, 200, 478), 0);
    EXPECT_GT(changed(walked, loaded, 140, 418, 200, 478), 0) << "not yet done when walked to";
    EXPECT_EQ(changed(saved, loaded, 40, 440, 120, 520), 0) << "not at the landing";
}

} // namespace
