#include <algorithm>
#include <cmath>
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
using mtools::SpriteFrame;
using mtools::SpriteWriter;
using mtools::WorldSource;

namespace {

constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Mixes two colours; t from 0 (a) to 1 (b).
uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double x = ((a >> shift) & 255) * (1 - t) + ((b >> shift) & 255) * t;
        return uint32_t(std::lround(std::clamp(x, 0.0, 255.0))) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

// A shaded disc on the key colour (0, transparent): the nodes' look. Frames pulse the rim.
SpriteWriter disc(int size, uint32_t colour, int frames) {
    SpriteWriter w;
    for (int f = 0; f < frames; ++f) {
        SpriteFrame frame(size, size);
        frame.delay = 120;
        const double r = size / 2.0 - 0.5, c = (size - 1) / 2.0;
        const double glow = frames > 1 ? 0.5 + 0.5 * std::sin(f * 6.2831853 / frames) : 0.5;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double d = std::hypot(x - c, y - c);
                if (d > r) continue;
                const double light = std::hypot(x - c + r / 3, y - c + r / 3) / (1.5 * r);
                uint32_t px = mix(mix(colour, rgb(255, 255, 255), 0.45), mix(colour, rgb(16, 16, 24), 0.5),
                                  std::clamp(light, 0.0, 1.0));
                if (d > r - 1.5) px = mix(rgb(24, 24, 32), rgb(250, 240, 200), glow * 0.6);
                frame.at(x, y) = px;
            }
        w.add(frame);
    }
    return w;
}

// The world's part: a faceted gem.
SpriteWriter gem(int size) {
    SpriteWriter w;
    SpriteFrame frame(size, size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = std::abs(x - c), dy = std::abs(y - c);
            if (dx + dy > c) continue;
            const bool upper = y < c, left = x < c;
            const uint32_t base = rgb(200, 60, 220);
            const double shade = upper ? (left ? 0.45 : 0.2) : (left ? -0.1 : -0.35);
            frame.at(x, y) = shade > 0 ? mix(base, rgb(255, 255, 255), shade) : mix(base, rgb(20, 10, 30), -shade);
        }
    w.add(frame);
    return w;
}

// The map picture: a landscape gradient with the walkable routes drawn between the nodes.
SpriteWriter mappicture(const WorldSource& src, int width, int height) {
    SpriteFrame frame(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double t = double(y) / height, wave = 0.04 * std::sin(x * 0.03 + y * 0.02);
            frame.at(x, y) = mix(rgb(70, 110, 160), rgb(90, 150, 80), std::clamp(t + wave, 0.0, 1.0));
        }
    for (const auto& l : src.world.links) {
        const auto& a = src.world.nodes[size_t(l.a)];
        const auto& b = src.world.nodes[size_t(l.b)];
        const double ax = a.x + 8, ay = a.y + 8, bx = b.x + 8, by = b.y + 8;
        const int steps = int(std::hypot(bx - ax, by - ay)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double px = ax + (bx - ax) * i / steps, py = ay + (by - ay) * i / steps;
            for (int oy = -2; oy <= 2; ++oy)
                for (int ox = -2; ox <= 2; ++ox) {
                    const int x = int(px) + ox, y = int(py) + oy;
                    if (x >= 0 && y >= 0 && x < width && y < height)
                        frame.at(x, y) = std::abs(ox) == 2 || std::abs(oy) == 2 ? rgb(90, 70, 40) : rgb(210, 190, 140);
                }
        }
    }
    SpriteWriter w;
    w.add(frame);
    return w;
}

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

Bytes rulesbytes(const WorldSource::Rules& src) {
    game_rules r;
    r.name = src.name.c_str();
    r.width = src.width;
    r.height = src.height;
    r.colours = src.colours;
    r.fillpercent = src.fill;
    r.startspeedlevel = src.speed;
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
        graph.getlinkcount() != static_cast<int>(src.world.links.size()) ||
        graph.gettitle() != src.world.texts[2].c_str()) {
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
        int mapwidth = 32, mapheight = 32;
        for (const auto& n : src.world.nodes) {
            mapwidth = std::max(mapwidth, n.x + 40);
            mapheight = std::max(mapheight, n.y + 40);
        }
        const std::pair<const char*, SpriteWriter> sprites[] = {
            {"normnode.s16", disc(16, rgb(220, 180, 40), 4)},
            {"pwrnode.s16", disc(16, rgb(60, 160, 230), 4)},
            {"wtnode.s16", disc(16, rgb(200, 200, 200), 4)},
            {"donenode.s16", disc(16, rgb(70, 200, 90), 1)},
            {"map.s16", mappicture(src, std::min(mapwidth, 2000), std::min(mapheight, 2000))},
            {"part.s16", gem(24)},
        };
        for (const auto& [name, sprite] : sprites) src.world.entries().add(name, sprite.bytes());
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
        for (const auto& [name, sprite] : sprites) verify_sprite(ctx, out + "|" + name, sprite);
    }
}
