#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/map_worldmap.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rules.h"
#include "tools/lib/world_source.h"
#include "tools/mkdata/mkdata.h"

using mtools::ArchiveWriter;
using mtools::Bytes;
using mtools::WorldSource;

namespace {

Bytes blobbytes(const uti_byteblob& b) { return Bytes(b.getdataptr(), b.getdataptr() + b.getsize()); }

// The bottom rows filled so that no two neighbours share a colour: nothing explodes at the start.
Bytes levelbytes(const WorldSource::Level& l) {
    CLevelBallGrid grid;
    grid.setsize(l.width, l.height);
    grid.name = l.name.c_str();
    grid.secondtext = l.rules.c_str();
    for (int r = l.height - l.rows; r < l.height; ++r)
        for (int c = 0; c < l.width; ++c) grid.getcell(c, r)->kind = (c + r) % l.colours + 1;
    uti_byteblob b;
    grid.save(b);
    return blobbytes(b);
}

Bytes rulesbytes(const WorldSource::Rules& spec) {
    game_rules r;
    r.name = spec.name.c_str();
    r.width = spec.width;
    r.height = spec.height;
    r.colours = spec.colours;
    r.fillpercent = spec.fill;
    r.startspeedlevel = spec.speed;
    uti_byteblob b;
    r.save(b);
    return blobbytes(b);
}

// Reads the world back as the game does: the graph, then every level its nodes name and the
// rules those levels name.
void verify_world(MkContext& ctx, const std::string& path, const WorldSource& src) {
    fio_file file(path.c_str());
    map_worldmap graph;
    if (!file.isopen() || graph.load("medit.tmp", &file) < 0) {
        ctx.fail("%s: the world graph does not load", path.c_str());
        return;
    }
    if (graph.getnodecount() != static_cast<int>(src.world.nodes.size()) ||
        graph.getlinkcount() != static_cast<int>(src.world.links.size()) || graph.gettitle() != src.world.texts[2].c_str()) {
        ctx.fail("%s: the world graph reads back different", path.c_str());
        return;
    }
    for (int i = 0; i < graph.getnodecount(); ++i) {
        const uti_string& levelname = graph.getnode(i).levelfile;
        if (levelname.getlength() == 0) continue;
        fio_file entry;
        CLevelBallGrid level;
        if (entry.open(levelname, &file) < 0 || level.load(entry) < 0) {
            ctx.fail("%s: level %s of node %d does not load", path.c_str(), levelname.c_str(), i);
            continue;
        }
        fio_file rulesentry;
        game_rules rules;
        if (rulesentry.open(level.secondtext, &file) < 0 || rules.load(rulesentry) < 0)
            ctx.fail("%s: rules %s of level %s do not load", path.c_str(), level.secondtext.c_str(), levelname.c_str());
    }
}

} // namespace

void make_worlds(MkContext& ctx) {
    namespace fs = std::filesystem;
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ctx.datadir + "/worlds", ec))
        if (e.path().extension() == ".txt") sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) ctx.fail("no world sources in %s/worlds", ctx.datadir.c_str());

    for (const fs::path& p : sources) {
        std::ifstream in(p, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        WorldSource src;
        std::string error;
        if (!in.good() && !in.eof()) {
            ctx.fail("cannot read %s", p.c_str());
            continue;
        }
        if (!src.parse(text, error)) {
            ctx.fail("%s: %s", p.c_str(), error.c_str());
            continue;
        }
        for (const auto& l : src.levels) src.world.entries().add(l.entry, levelbytes(l));
        for (const auto& r : src.rules) src.world.entries().add(r.entry, rulesbytes(r));
        const ArchiveWriter archive = src.world.archive();
        const std::string out = ctx.out(src.file);
        if (!archive.save(out)) {
            ctx.fail("cannot write %s", out.c_str());
            continue;
        }
        verify_archive(ctx, out, archive);
        verify_world(ctx, out, src);
    }
}
