/*
 * Gathers the drawn sprites into flat lists, where each entry holds a group title, a resource path
 * or file name, and the sprite itself. Each helper appends to the caller's vector, so the order of
 * calls is the order of the list. One public function lists the art of a single skin style, and
 * the other lists both styles followed by the art that belongs to no skin. Both styles use the
 * same paths, so only the group title tells their entries apart.
 */
#include "tools/mkdata/theme/catalogue.h"

#include <cstdio>

#include "tools/mkdata/theme/balls.h"
#include "tools/mkdata/theme/controls.h"
#include "tools/mkdata/theme/effects.h"
#include "tools/mkdata/theme/headings.h"
#include "tools/mkdata/theme/logo.h"
#include "tools/mkdata/theme/markers.h"
#include "tools/mkdata/theme/planets.h"
#include "tools/mkdata/theme/portraits.h"
#include "tools/mkdata/theme/powerups.h"
#include "tools/mkdata/theme/worldmaps.h"

namespace theme {

namespace {

// Glossy reads as "default" and any other value as "paper". The result goes into group titles
// only, never into paths.
const char* style_name(SkinStyle s) { return s == SkinStyle::glossy ? "default" : "paper"; }

void add_balls(std::vector<ArtPiece>& out, SkinStyle style) {
    const std::string group = std::string("Balls (") + style_name(style) + ")";
    struct Node {
        BallKind kind;
        const char* node;
    };
    // Table order is list order, and it differs from the enum's numbers: the wildcard comes before
    // the black ball and the exit space is last.
    static const Node nodes[] = {
        {BallKind::colour1, "Ball 1"},        {BallKind::colour2, "Ball 2"},         {BallKind::colour3, "Ball 3"},
        {BallKind::colour4, "Ball 4"},        {BallKind::colour5, "Ball 5"},         {BallKind::colour6, "Ball 6"},
        {BallKind::colour7, "Ball 7"},        {BallKind::wildcard, "Wildcard Ball"}, {BallKind::black, "Black Ball"},
        {BallKind::exit_space, "Exit Space"},
    };
    for (const Node& n : nodes) {
        // One call draws all three sprites of a ball, and each is then moved into its own entry,
        // so s must not be read after the pushes. Colour 1 yields paths such as "Ball
        // Resources\Ball 1\Normal Sprite".
        BallSprites s = ball_sprites(style, n.kind);
        const std::string path = std::string("Ball Resources\\") + n.node + "\\";
        out.push_back({group, path + "Normal Sprite", std::move(s.normal)});
        out.push_back({group, path + "Shimmer Sprite", std::move(s.shimmer)});
        out.push_back({group, path + "Explo Sprite", std::move(s.explo)});
    }
}

// Powerups share the "Ball Resources" branch with the balls but get a normal sprite only, with no
// shimmer or explosion entry.
void add_powerups(std::vector<ArtPiece>& out, SkinStyle style) {
    const std::string group = std::string("Powerups (") + style_name(style) + ")";
    for (const PowerupArt& p : powerup_art())
        out.push_back(
            {group, std::string("Ball Resources\\") + p.node + "\\Normal Sprite", powerup_sprite(style, p.kind)});
}

void add_effects(std::vector<ArtPiece>& out, SkinStyle style) {
    const std::string group = std::string("Effects and overlays (") + style_name(style) + ")";
    // Numbered from 1, and the same n picks the drawing and ends the path, so the two cannot drift
    // apart.
    for (int n = 1; n <= 5; ++n)
        out.push_back({group, "Explosion Resources\\Explo " + std::to_string(n), explosion_sprite(style, n)});
    out.push_back({group, "Misc. Resources\\Sparkle", sparkle_sprite(style)});
    out.push_back({group, "Misc. Resources\\Fake", fake_sprite(style)});
    out.push_back({group, "Misc. Resources\\Powerup Select", powerup_select_sprite(style)});
    out.push_back({group, "Misc. Resources\\Ready", ready_sprite(style)});
    out.push_back({group, "Misc. Resources\\Begin", begin_sprite(style)});
    out.push_back({group, "Misc. Resources\\Game Over", game_over_sprite(style)});
    out.push_back({group, "Misc. Resources\\Level Complete", level_complete_sprite(style)});
    out.push_back({group, "General Info\\Skin Thumbnail", skin_thumbnail(style)});
}

// The format must contain exactly one int conversion, as nothing here checks it. snprintf cuts
// names longer than 47 characters instead of overrunning the buffer. "PORT%04d.s16" with 7 gives
// "PORT0007.s16".
std::string numbered(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

void add_adventure(std::vector<ArtPiece>& out) {
    const std::string group = "Adventure";
    out.push_back({group, "sun.s16", sun_sprite()});
    // One loop per kind of picture keeps all planets of a kind together in the list. File numbers
    // start at 0 here.
    for (int i = 0; i < planet_count; ++i) out.push_back({group, numbered("planet%d.s16", i), planet_sprite(i)});
    for (int i = 0; i < planet_count; ++i) out.push_back({group, numbered("pln%dicon.s16", i), planet_icon(i)});
    for (int i = 0; i < planet_count; ++i)
        out.push_back({group, numbered("planet%d_name.s16", i), planet_name_sprite(i)});
    for (int i = 0; i < planet_count; ++i)
        out.push_back({group, numbered("planet%d_desc.s16", i), planet_description_sprite(i)});
    out.push_back({group, "pln_complete.s16", planet_complete_sprite()});
    out.push_back({group, "parts.s16", parts_sprite()});
    out.push_back({"World maps", "normnode.s16", node_sprite(MapNode::level)});
    out.push_back({"World maps", "pwrnode.s16", node_sprite(MapNode::shop)});
    out.push_back({"World maps", "wtnode.s16", node_sprite(MapNode::waiting)});
    out.push_back({"World maps", "donenode.s16", node_sprite(MapNode::done)});
    // Each world's picture, on a sample route through a few nodes.
    MapPlan plan;
    plan.width = 384, plan.height = 260;
    plan.nodes = {{30, 200}, {110, 150}, {200, 190}, {170, 70}, {290, 110}, {330, 30}};
    // Pairs of positions in nodes, so they have to stay below its size of six. The route forks at
    // node 1 and joins again at node 4.
    plan.links = {{0, 1}, {1, 2}, {1, 3}, {3, 4}, {2, 4}, {4, 5}};
    for (int i = 0; i < planet_count; ++i) {
        // World files count from 1 while planets count from 0, hence i + 1: planet 0 goes with
        // "wrld0001.mcw|map.s16". All worlds share the one sample plan.
        out.push_back({"World maps", numbered("wrld%04d.mcw|map.s16", i + 1), world_map(i, plan)});
        out.push_back({"World maps", numbered("wrld%04d.mcw|part.s16", i + 1), part_sprite(i)});
    }
}

void add_titles(std::vector<ArtPiece>& out) {
    out.push_back({"Titles and markers", "kitelogo.s16", maker_logo()});
    out.push_back({"Titles and markers", "local.s16", local_marker()});
    out.push_back({"Titles and markers", "ready.s16", ready_marker()});
    out.push_back({"Titles and markers", "crown.s16", crown_sprite()});
}

// The file name is both the entry's name and the key that selects the heading to draw, so new
// headings come in through credits_heading_files alone.
void add_credits(std::vector<ArtPiece>& out) {
    for (const std::string& file : credits_heading_files())
        out.push_back({"Credits headings", file, credits_heading(file)});
}

} // namespace

// Runs the same helpers as the full catalogue, so art added to one of them appears in both lists.
std::vector<ArtPiece> skin_art(SkinStyle style) {
    std::vector<ArtPiece> out;
    add_balls(out, style);
    add_powerups(out, style);
    add_effects(out, style);
    return out;
}

std::vector<ArtPiece> art_catalogue() {
    std::vector<ArtPiece> out;
    // A separate loop for each kind puts the two styles of the same art next to each other,
    // instead of listing one whole skin after the other.
    for (SkinStyle s : {SkinStyle::glossy, SkinStyle::paper}) add_balls(out, s);
    for (SkinStyle s : {SkinStyle::glossy, SkinStyle::paper}) add_powerups(out, s);
    for (SkinStyle s : {SkinStyle::glossy, SkinStyle::paper}) add_effects(out, s);
    for (int n = 0; n < portrait_count; ++n)
        out.push_back({"Portraits", numbered("PORT%04d.s16", n), portrait_sprite(n)});
    add_adventure(out);
    add_titles(out);
    add_credits(out);
    add_control_art(out);
    return out;
}

} // namespace theme
