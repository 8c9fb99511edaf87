// Pictures of the adventure: for every world of the data folder, NAME-map.png (the map picture
// centred on the screen as the map screen shows it, with its node sprites, the part on the final
// node and each node's name) and NAME-levels.png (every level's board in small balls, with its
// name and its rules).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/uti/uti_byteblob.h"
#include "game/CLevelBallGrid.h"
#include "game/game_ballkind.h"
#include "game/game_rules.h"
#include "tools/mkdata/theme/balls.h"
#include "tools/mkdata/theme/palette.h"
#include "tools/mkdata/theme/powerups.h"
#include "tools/mkdata/theme/text.h"
#include "tools/mkdata/worlds.h"
#include "tools/pictures/pictures.h"

namespace pictures {

namespace {

using theme::Canvas;
using theme::Colour;

constexpr int kw = theme::screen_width, kh = theme::screen_height;

theme::TextStyle style(int size, theme::Rgb colour) {
    theme::TextStyle s;
    s.size = size;
    s.shadow = 1;
    s.colour = Colour::of(colour);
    return s;
}

// Copies a sprite onto the canvas with its top left corner at x, y. Each pixel is clipped on its
// own, so x and y may be negative and the sprite may hang over any edge. Pixels equal to the
// frame's colour key are skipped and leave the background showing.
void blit(Canvas& c, const mtools::SpriteFrame& f, int x, int y) {
    for (int fy = 0; fy < f.height; ++fy)
        for (int fx = 0; fx < f.width; ++fx) {
            const uint32_t v = f.at(fx, fy);
            if (v == f.colourkey || x + fx < 0 || y + fy < 0 || x + fx >= c.width() || y + fy >= c.height()) continue;
            // The lowest byte of a pixel is red, then green, then blue, so 0x0000FF becomes pure
            // red. Alpha is set to 1 whatever the top byte holds.
            c.at(x + fx, y + fy) = Colour{(v & 0xFF) / 255.f, (v >> 8 & 0xFF) / 255.f, (v >> 16 & 0xFF) / 255.f, 1};
        }
}

// The pointer refers into w.pictures, so it is good only as long as the world is. The first match
// wins, and an unknown name gives nullptr.
const mtools::SpriteWriter* picture(const WorldBuild::World& w, const std::string& name) {
    for (const auto& [n, s] : w.pictures)
        if (n == name) return &s;
    return nullptr;
}

// Finds an archive entry by name and parses it into out. Record needs a load(uti_byteblob&) that
// returns 0 on success. The first entry with the name decides: if it does not load, the result is
// false and no later entry is tried.
template <class Record>
bool entry(const WorldBuild::World& w, const std::string& name, Record& out) {
    for (size_t i = 0; i < w.archive.count(); ++i) {
        if (w.archive.name(i) != name) continue;
        uti_byteblob b;
        b.setdata(w.archive.data(i).data(), static_cast<int>(w.archive.data(i).size()));
        return out.load(b) == 0;
    }
    return false;
}

void background(Canvas& c) {
    c.vgradient(0, 0, kw, kh, Colour::of(theme::background_top), Colour::of(theme::background_bottom));
}

// The map as the map screen draws it: centred, every node's sprite at its position, the part
// centred where a waiting node's sprite would be.
Canvas mapsheet(const WorldBuild::World& w) {
    Canvas c(kw, kh);
    background(c);
    const mtools::SpriteFrame& map = picture(w, "map.s16")->frame(0);
    // Node positions count from the map's top left corner, so left and top are added to everything
    // drawn on the map. They go negative when the map is larger than the screen, and blit then
    // clips it.
    const int left = kw / 2 - map.width / 2, top = kh / 2 - map.height / 2;
    blit(c, map, left, top);
    const char* sprites[] = {"normnode.s16", "pwrnode.s16", "wtnode.s16"};
    const mtools::SpriteFrame& waiting = picture(w, "wtnode.s16")->frame(0);
    for (const auto& n : w.nodes) {
        if (n.flags & mtools::WorldWriter::final) {
            const mtools::SpriteFrame& part = picture(w, "part.s16")->frame(0);
            // n.x and n.y are the top left corner of a node sprite, so half the waiting sprite is
            // added to reach its centre and half the part taken off. With a part 32 wide and a
            // waiting sprite 20 wide, the part starts at n.x - 16 + 10, 6 pixels left of the node.
            blit(c, part, left + n.x - part.width / 2 + waiting.width / 2,
                 top + n.y - part.height / 2 + waiting.height / 2);
        } else {
            // The kind is an index into sprites; clamping keeps a kind outside 0 to 2 within the
            // array.
            blit(c, picture(w, sprites[std::clamp(n.kind, 0, 2)])->frame(0), left + n.x, top + n.y);
        }
        theme::draw_text(c, left + n.x + 18, top + n.y + 2, n.label, style(10, theme::text));
    }
    theme::draw_text(c, 16, 8, w.file + "  " + w.title, style(14, theme::accent));
    return c;
}

// Power-up forms of the wildcard and the blocker are drawn as the plain wildcard and black balls,
// and are tested before the general power-up range. Colours, exit, black and wildcard are cast
// straight to theme::BallKind, so both enumerations must number them alike. A kind that no branch
// takes draws nothing.
void drawcell(Canvas& c, float cx, float cy, float radius, int kind) {
    if (game_iscolour(kind) || kind == game_ballkind_exit || kind == game_ballkind_black ||
        kind == game_ballkind_wildcard)
        theme::draw_ball(c, cx, cy, radius, theme::SkinStyle::glossy, theme::BallKind(kind));
    else if (kind == game_ballkind_pwrwildcard)
        theme::draw_ball(c, cx, cy, radius, theme::SkinStyle::glossy, theme::BallKind::wildcard);
    else if (kind == game_ballkind_pwrblocker)
        theme::draw_ball(c, cx, cy, radius, theme::SkinStyle::glossy, theme::BallKind::black);
    else if (kind >= game_ballkind_firstpowerup && kind <= game_ballkind_slower)
        theme::draw_powerup(c, cx, cy, radius, theme::SkinStyle::glossy, kind);
    else if (game_isplaceholder(kind))
        theme::draw_text(c, int(cx - radius / 2), int(cy - radius), kind == game_ballkind_rndpiece ? "?" : "*",
                         style(int(radius * 2), theme::text_muted));
}

// Limits of 0 are left out, and a player order counts only from two items on. Four colours, speeds
// 10 and 40, a time limit of 90 and two order items give "4 colours, speed 10-40, 90 s, order".
std::string describe(const game_rules& r) {
    char text[160];
    std::snprintf(text, sizeof text, "%d colours, speed %d-%d", r.colours, r.getfallspeed(r.getstartspeedlevel()),
                  r.getfallspeed(9));
    std::string s = text;
    if (r.timelimit) s += ", " + std::to_string(r.timelimit) + " s";
    if (r.piecelimit) s += ", " + std::to_string(r.piecelimit) + " pieces";
    if (r.droporder.items.size()) s += ", drops";
    if (r.playerorder.items.size() > 1) s += ", order";
    return s;
}

// Every level's board in cells of 12 pixels, in the order of the world's nodes.
Canvas levelsheet(const WorldBuild::World& w) {
    Canvas c(kw, kh);
    background(c);
    constexpr int cell = 12, slotw = 256, sloth = 220, perrow = 3;
    int slot = 0;
    for (const auto& n : w.nodes) {
        if (n.kind != mtools::WorldWriter::level) continue;
        CLevelBallGrid level;
        game_rules rules;
        // The level names its own rules entry in secondtext, so it has to load first. A level that
        // fails here uses up no slot, and the next one takes its place.
        if (!entry(w, n.levelfile, level) || !entry(w, level.secondtext.c_str(), rules)) continue;
        // Slots fill row by row, three to a row. Slot 4 is column 1 of row 1: x0 = 10 + 264 = 274,
        // y0 = 10 + 228 = 238.
        const int x0 = 10 + slot % perrow * (slotw + 8), y0 = 10 + slot / perrow * (sloth + 8);
        ++slot;
        c.fill(x0, y0, x0 + level.width * cell, y0 + level.height * cell, Colour::of(theme::panel_dark));
        for (int col = 0; col < level.width; ++col)
            for (int r = 0; r < level.height; ++r) {
                const CLevelBallGrid::cell* k = level.getcell(col, r);
                if (k->kind == 0) continue;
                const float cx = x0 + col * cell + cell / 2.f, cy = y0 + r * cell + cell / 2.f;
                // The radius is 5.5 in a cell of 12, which leaves a pixel between neighbouring
                // balls.
                drawcell(c, cx, cy, cell / 2.f - 0.5f, k->kind);
                // A small dot marks a fixed cell; it is drawn after the ball so that it stays
                // visible.
                if (k->fixed) c.fill(int(cx) - 1, int(cy) - 1, int(cx) + 1, int(cy) + 1, Colour::of(theme::text));
            }
        const int ty = y0 + level.height * cell + 2;
        theme::draw_text(c, x0, ty, n.label + ": " + level.name.c_str(), style(11, theme::accent));
        theme::draw_text(c, x0, ty + 14, describe(rules), style(10, theme::text_muted));
    }
    return c;
}

} // namespace

// args[0], the output folder, is required; args[1] replaces the default data folder. The result is
// an exit code: 1 if the context counted errors or a picture could not be written, otherwise 0.
int worlds(Stage&, const Args& args) {
    MkContext ctx;
    ctx.outdir = args[0];
    ctx.datadir = args.size() > 1 ? args[1] : MT_DATA_DIR;
    std::error_code ec;
    std::filesystem::create_directories(ctx.outdir, ec);
    WorldBuild build(ctx);
    bool written = true;
    for (const WorldBuild::World& w : build.worlds()) {
        const std::string stem = ctx.out(std::filesystem::path(w.file).stem().string());
        // If the map cannot be written, the level sheet of that world is not attempted, but the
        // loop goes on with the remaining worlds.
        if (!write_png(mapsheet(w), stem + "-map.png") || !write_png(levelsheet(w), stem + "-levels.png")) {
            say("cannot write %s", stem.c_str());
            written = false;
        }
    }
    return ctx.errors || !written ? 1 : 0;
}

} // namespace pictures
