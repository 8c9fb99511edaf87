/*
 * Turns the world sources under the data folder into world archives and checks them. The
 * constructor reads each source, a single text file or a folder with its own level and rules
 * files, and builds a finished archive with its pictures in memory. add then puts the adventure
 * worlds into the title archive and saves and checks the custom ones at once. verify has to wait
 * until the caller has saved the title archive, because it reads the adventure worlds back from
 * there. A source with an error is reported and left out, and the others are still built.
 */
#include "tools/mkdata/worlds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/map_worldmap.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rules.h"
#include "tools/lib/world_source.h"
#include "tools/mkdata/gametext.h"
#include "tools/mkdata/theme/planets.h"
#include "tools/mkdata/theme/worldmaps.h"

namespace fs = std::filesystem;
using mtools::ArchiveWriter;
using mtools::Bytes;
using mtools::SpriteWriter;
using mtools::WorldSource;

namespace {

// A subfolder of worlds counts as a world only if it holds this file.
constexpr const char* folderworld = "world.txt";

Bytes blobbytes(const uti_byteblob& b) { return Bytes(b.getdataptr(), b.getdataptr() + b.getsize()); }

template <class Record>
Bytes bytes_of(const Record& r) {
    uti_byteblob b;
    r.save(b);
    return blobbytes(b);
}

// A level written in the world text itself: its bottom rows filled so that no two neighbours
// share a colour, which leaves nothing to explode at the start.
Bytes inlinelevel(const WorldSource::Level& l) {
    CLevelBallGrid grid;
    grid.setsize(l.width, l.height);
    grid.name = l.name.c_str();
    // The level carries the entry name of its rules here; verifyworld follows it to find them.
    grid.secondtext = l.rules.c_str();
    // With 12 rows of height and 3 to fill, rows 9 to 11 are written and those above are left as
    // setsize made them. With 4 colours, row 9 starts (0 + 9) % 4 + 1 = 2, then 3, 4, 1, and row
    // 10 starts with 3, so cells side by side or one above the other differ. This needs at least
    // two colours. Adding 1 keeps the kinds in 1 to colours.
    for (int r = l.height - l.rows; r < l.height; ++r)
        for (int c = 0; c < l.width; ++c) grid.getcell(c, r)->kind = (c + r) % l.colours + 1;
    return bytes_of(grid);
}

Bytes inlinerules(const WorldSource::Rules& src) {
    game_rules r;
    r.name = src.name.c_str();
    r.width = src.width;
    r.height = src.height;
    r.colours = src.colours;
    r.fillpercent = src.fill;
    r.startspeedlevel = src.speed;
    return bytes_of(r);
}

// The entries a world's folder makes: every level and rules file in it, sorted by name, with
// the rules file each level names.
struct FolderEntries {
    std::vector<std::pair<std::string, Bytes>> entries;
    std::map<std::string, std::string> levelrules; // level entry -> its rules entry
    // One unreadable file clears this, and the constructor then leaves out the whole world.
    bool ok = true;
};

FolderEntries readfolder(MkContext& ctx, const fs::path& dir) {
    FolderEntries out;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory order is unspecified; sorting gives the entries the same order in every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        const std::string ext = p.extension().string();
        if (ext != ".level" && ext != ".rules") continue;
        GameText text;
        if (!text.open(ctx, p.string())) {
            // Reading goes on after a bad file, so one run gets through all the files of the
            // folder.
            out.ok = false;
            continue;
        }
        const std::string stem = p.stem().string();
        if (ext == ".level") {
            CLevelBallGrid level;
            if (!read_level(text, level)) {
                out.ok = false;
                continue;
            }
            // The entry takes the file's stem, so "a.level" becomes "a.med". The rules name comes
            // from the level's own text and is checked only later, once the world text has been
            // parsed and its inline rules are known.
            out.levelrules[stem + ".med"] = level.secondtext.c_str();
            out.entries.push_back({stem + ".med", bytes_of(level)});
        } else {
            game_rules rules;
            if (!read_rules(text, rules)) {
                out.ok = false;
                continue;
            }
            out.entries.push_back({stem + ".rul", bytes_of(rules)});
        }
    }
    return out;
}

// The map picture as large as the world says, else as its nodes need.
theme::MapPlan planof(const WorldSource& src) {
    theme::MapPlan plan;
    plan.width = src.mapwidth;
    plan.height = src.mapheight;
    // A width of 0 means no size was given, and the height is then worked out too, whatever it
    // was.
    if (plan.width == 0) {
        plan.width = plan.height = 32;
        for (const auto& n : src.world.nodes) {
            // The current size is the lower bound of the clamp, so it only grows from 32 up to
            // 2000. A node at 300,120 asks for 340 by 160, which leaves 24 pixels beyond the
            // 16-pixel node sprite.
            plan.width = std::clamp(n.x + 40, plan.width, 2000);
            plan.height = std::clamp(n.y + 40, plan.height, 2000);
        }
    }
    for (const auto& n : src.world.nodes) plan.nodes.push_back({n.x, n.y});
    for (const auto& l : src.world.links) plan.links.push_back({l.a, l.b});
    return plan;
}

// The pictures every world file holds, drawn by the theme for the world's planet.
std::vector<std::pair<std::string, SpriteWriter>> pictures(const WorldSource& src) {
    // Sources count planets from 1, the theme from 0.
    const int planet = src.planet - 1;
    return {
        {"normnode.s16", theme::node_sprite(theme::MapNode::level)},
        {"pwrnode.s16", theme::node_sprite(theme::MapNode::shop)},
        {"wtnode.s16", theme::node_sprite(theme::MapNode::waiting)},
        {"donenode.s16", theme::node_sprite(theme::MapNode::done)},
        {"map.s16", theme::world_map(planet, planof(src))},
        {"part.s16", theme::part_sprite(planet)},
    };
}

// Returns the first entry of that name or null. The pointer leads into the archive, so it holds
// only as long as the archive stays unchanged.
const Bytes* entrybytes(const ArchiveWriter& a, const std::string& name) {
    for (size_t i = 0; i < a.count(); ++i)
        if (a.name(i) == name) return &a.data(i);
    return nullptr;
}

// Reads the world back as the game does: the graph, then every level its nodes name and the
// rules those levels name, each through the engine's reader and back to the bytes written.
void verifyworld(MkContext& ctx, const std::string& path, const ArchiveWriter& written) {
    fio_file file;
    map_worldmap graph;
    if (file.openpath(path.c_str()) < 0 || graph.load("medit.tmp", &file) < 0) {
        ctx.fail("%s: the world graph does not load", path.c_str());
        return;
    }
    // The start and the final node must be two different ones, so a world with a single node fails
    // here.
    if (graph.getnodecount() == 0 || graph.findnode(true) == graph.findnode(false)) {
        ctx.fail("%s: the world needs a start node and a final node", path.c_str());
        return;
    }
    for (int i = 0; i < graph.getnodecount(); ++i) {
        const uti_string& levelname = graph.getnode(i).levelfile;
        // A node without a level has nothing to read back.
        if (levelname.getlength() == 0) continue;
        fio_file entry;
        CLevelBallGrid level;
        const Bytes* levelbytes = entrybytes(written, levelname.c_str());
        // The order matters: the level is compared only after it has loaded and its written bytes
        // were found. On failure the rules are skipped as well, since their name comes from the
        // loaded level.
        if (entry.open(levelname, &file) < 0 || level.load(entry) < 0 || !levelbytes ||
            bytes_of(level) != *levelbytes) {
            ctx.fail("%s: level %s of node %d does not read back as written", path.c_str(), levelname.c_str(), i);
            continue;
        }
        fio_file rulesentry;
        game_rules rules;
        uti_string why;
        const Bytes* rulesbytes = entrybytes(written, level.secondtext.c_str());
        if (rulesentry.open(level.secondtext, &file) < 0 || !rules.loadfile(rulesentry, why, level.secondtext) ||
            !rulesbytes || bytes_of(rules) != *rulesbytes)
            ctx.fail("%s: rules %s of level %s do not read back as written", path.c_str(), level.secondtext.c_str(),
                     levelname.c_str());
    }
}

void verifypictures(MkContext& ctx, const std::string& path, const WorldBuild::World& w) {
    for (const auto& [name, sprite] : w.pictures) verify_sprite(ctx, path + "|" + name, sprite);
}

bool readtext(const fs::path& p, std::string& text) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

// Only the exact names wrld0001.mcw, wrld0002.mcw and so on, up to the number of planets, are
// adventure worlds; any other name makes a custom world.
bool WorldBuild::isadventure(const std::string& file) {
    for (int i = 1; i <= theme::planet_count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "wrld%04d.mcw", i);
        if (file == name) return true;
    }
    return false;
}

WorldBuild::WorldBuild(MkContext& ctx) : ctx_(ctx) {
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ctx.datadir + "/worlds", ec)) {
        if (e.is_regular_file() && e.path().extension() == ".txt") sources.push_back(e.path());
        if (e.is_directory() && fs::is_regular_file(e.path() / folderworld)) sources.push_back(e.path());
    }
    std::sort(sources.begin(), sources.end());
    // This is counted as an error, but the object is still made, with no worlds in it.
    if (sources.empty()) ctx.fail("no world sources in %s/worlds", ctx.datadir.c_str());

    for (const fs::path& p : sources) {
        const bool folder = fs::is_directory(p);
        const fs::path textpath = folder ? p / folderworld : p;
        // For a single text file this stays empty with ok true, so the steps below serve both
        // kinds of source.
        FolderEntries made;
        if (folder) made = readfolder(ctx, p);
        if (!made.ok) continue;
        WorldSource src;
        // Filled before parse, so the names of the folder's entries are there while the text is
        // read; the rules check below uses them again.
        for (const auto& [name, bytes] : made.entries) src.provided.insert(name);
        std::string text, error;
        if (!readtext(textpath, text)) {
            ctx.fail("cannot read %s", textpath.c_str());
            continue;
        }
        if (!src.parse(text, error)) {
            ctx.fail("%s: %s", textpath.c_str(), error.c_str());
            continue;
        }
        bool ok = true;
        for (const auto& [level, rules] : made.levelrules) {
            const auto& wanted = rules; // clang before 16 cannot capture a structured binding
            // Rules may come from a file in the folder or from the world text itself. Every level
            // is looked at before the world is dropped, so all wrong names are reported together.
            const bool known = src.provided.count(rules) ||
                               std::any_of(src.rules.begin(), src.rules.end(),
                                           [&](const WorldSource::Rules& r) { return r.entry == wanted; });
            if (!known) {
                ctx.fail("%s: level %s names rules %s the world does not hold", p.c_str(), level.c_str(),
                         rules.c_str());
                ok = false;
            }
        }
        if (!ok) continue;
        // The archive starts empty and is taken from the source only after the pictures, inline
        // levels, inline rules and folder entries have been added.
        World made_world{src.file, p.string(), {}, pictures(src), src.world.nodes, src.world.texts[2]};
        for (const auto& [name, sprite] : made_world.pictures) src.world.entries().add(name, sprite.bytes());
        for (const auto& l : src.levels) src.world.entries().add(l.entry, inlinelevel(l));
        for (const auto& r : src.rules) src.world.entries().add(r.entry, inlinerules(r));
        for (const auto& [name, bytes] : made.entries) src.world.entries().add(name, bytes);
        made_world.archive = src.world.archive();
        worlds_.push_back(std::move(made_world));
    }
    // The sources were sorted by path, but the file name comes from inside the text, so the worlds
    // are sorted again by that name.
    std::sort(worlds_.begin(), worlds_.end(), [](const World& a, const World& b) { return a.file < b.file; });
}

void WorldBuild::add(ArchiveWriter& title) {
    for (const World& w : worlds_) {
        // An adventure world is only nested in the title archive here, which is not on disk yet;
        // its checks are left to verify.
        if (isadventure(w.file)) {
            title.add_archive(w.file, w.archive);
            continue;
        }
        const std::string out = ctx_.out(w.file);
        if (!w.archive.save(out)) {
            ctx_.fail("cannot write %s", out.c_str());
            continue;
        }
        verify_archive(ctx_, out, w.archive);
        verifyworld(ctx_, out, w.archive);
        verifypictures(ctx_, out, w);
    }
}

void WorldBuild::verify(const std::string& titlepath) {
    int adventure = 0;
    for (const World& w : worlds_) {
        if (!isadventure(w.file)) continue;
        ++adventure;
        const std::string path = titlepath + "|" + w.file;
        verifyworld(ctx_, path, w.archive);
        verifypictures(ctx_, path, w);
    }
    // An adventure world that the constructor left out is missed here, so the title archive cannot
    // pass with a planet's world lacking.
    if (adventure != theme::planet_count)
        ctx_.fail("the adventure has %d of its %d worlds", adventure, theme::planet_count);
}
