/*
 * Puts together the flat list of resource paths that a skin is checked for, each with the kind of
 * thing expected there. The tables hold the bare names, and build joins them with the fixed
 * section and key names around them. A name added to a table is therefore demanded of every skin
 * from then on, and the check fails until the skins have it.
 */
#include "tools/mkdata/skins/skin_inventory.h"

namespace {

const char* const ballnodes[] = {"Ball 1", "Ball 2", "Ball 3",        "Ball 4",     "Ball 5",
                                 "Ball 6", "Ball 7", "Wildcard Ball", "Black Ball", "Exit Space"};
const char* const powerupnodes[] = {
    "Bomb",          "Gunk",       "Score Up", "Score Down", "Shifter Up", "Shifter Down", "Shifter Left",
    "Shifter Right", "Sloth",      "Laser",    "Pause",      "SuperPause", "Hyper",        "Jackhammer",
    "Sluggish",      "Locker",     "Rejector", "Mutator",    "Creator",    "Vaporizer",    "Homogenizer",
    "Duplicator",    "Blockerrow", "Speeder",  "Slower",
};
const char* const miscsprites[] = {"Game Over", "Level Complete", "Fake", "Powerup Select",
                                   "Sparkle",   "Ready",          "Begin"};
const char* const sounds[] = {
    "Piece Explo",          "Piece Drop",       "Piece Rotate",           "Piece Horz Move",
    "Voice: Placed",        "Voice: Diffused",  "Voice: Activated",       "Voice: Decoy",
    "Voice: Ready",         "Voice: Begin",     "Voice: Engaged",         "Voice: Cancelled",
    "Voice: Paused",        "Voice: Game Over", "Voice: Speed Increased", "Voice: Speed Decreased",
    "Voice: Game Complete", "Chat Line"};
const char* const layouts[] = {"1-team", "2-team", "3-team", "4-team", "Adventure"};
const char* const windows[] = {"Main Window", "Next Piece Window", "Powerup Window",
                               "BG Window",   "Score Window",      "Stat Window"};

// The list comes to 102 entries: 2 general, 30 for balls (ten nodes with three sprites each), 25
// powerups, 18 sounds, 5 explosions, 7 other sprites, 2 scroll bars, 6 window packs, 2 tint values
// and 5 layouts.
std::vector<SkinEntry> build() {
    std::vector<SkinEntry> out;
    out.push_back({"General Info\\Skin Name", SkinItem::text});
    out.push_back({"General Info\\Skin Thumbnail", SkinItem::sprite});
    for (const char* n : ballnodes)
        for (const char* key : {"Normal Sprite", "Shimmer Sprite", "Explo Sprite"})
            out.push_back({std::string("Ball Resources\\") + n + "\\" + key, SkinItem::sprite});
    // Powerups have one picture where balls have three: "Ball Resources\Powerup - Bomb\Normal
    // Sprite".
    for (const char* n : powerupnodes)
        out.push_back({std::string("Ball Resources\\Powerup - ") + n + "\\Normal Sprite", SkinItem::sprite});
    for (const char* s : sounds) out.push_back({std::string("Sound Effects\\") + s, SkinItem::sound});
    for (int i = 1; i <= 5; ++i) out.push_back({"Explosion Resources\\Explo " + std::to_string(i), SkinItem::sprite});
    for (const char* m : miscsprites) out.push_back({std::string("Misc. Resources\\") + m, SkinItem::sprite});
    out.push_back({"Misc. Resources\\Vert Scrollbars", SkinItem::scrollbar});
    out.push_back({"Misc. Resources\\Horz Scrollbars", SkinItem::scrollbar});
    for (const char* w : windows)
        out.push_back({std::string("Window Resources\\") + w + "\\WindowPack", SkinItem::pack});
    out.push_back({"Window Resources\\Window Tint Color", SkinItem::integer});
    out.push_back({"Window Resources\\Window Tint Percent", SkinItem::integer});
    // The entry names the whole node. The check works out the windows from the name itself, taking
    // its first character as the number of grids unless it holds "Adventure", so a new name has to
    // keep that form.
    for (const char* l : layouts) out.push_back({std::string("Window Positions\\") + l, SkinItem::layout});
    return out;
}

} // namespace

const std::vector<SkinEntry>& skin_inventory() {
    static const std::vector<SkinEntry> entries = build();
    return entries;
}
