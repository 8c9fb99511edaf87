/*
 * Looks up the name and description of a ball kind in one constant table. Both public functions go
 * through find() and turn a missing entry into an empty text, so callers never get null. The texts
 * are string literals, so the returned pointers stay valid for the whole run and must not be
 * freed.
 */
#include "game/game_powerupnames.h"

namespace {

struct entry {
    int kind;
    const char* name;
    const char* description;
};

// Searched by the kind field, not by position, since the kinds jump from 97 to 100. An entry may
// therefore stand anywhere, but if a kind were listed twice the first entry would win.
constexpr entry entries[] = {
    {97, "Exit", ""},
    {100, "Bomb", "Destroys balls near it"},
    {101, "Gunk", "Inserts additional pieces"},
    {102, "Bonuser", "Doubles score"},
    {103, "Docker", "Halves score"},
    {104, "Shifter (up)", "Shifts balls up"},
    {105, "Shifter (down)", "Shifts balls down"},
    {106, "Shifter (left)", "Shifts balls left"},
    {107, "Shifter (right)", "Shifts balls right"},
    {108, "Wildcard", "Can match with any ball"},
    {109, "Sloth", "Slows down falling pieces"},
    {110, "Laser", "Eliminates row of balls"},
    {111, "Pause", "Stops pieces from falling"},
    {112, "Super Pause", "Stops pieces from falling for a long time"},
    {113, "Hyper", "Causes pieces to fall faster"},
    {114, "Jackhammer", "Eliminates column of balls"},
    {115, "Sluggish", "Makes controls sluggish"},
    {116, "Locker", "Prevents player from rotating pieces"},
    {117, "Rejector", "Destroys current piece"},
    {118, "Mutator", "Mutates next piece"},
    {119, "Creator", "Recreates next piece"},
    {120, "Vaporizer", "Makes current piece invisible"},
    {121, "Homogenizer", "Makes current piece one color"},
    {122, "Duplicator", "Makes next piece same as current"},
    {123, "Blocker", "Can't match with anything"},
    {124, "Blocker Row", "Creates a row of Blockers"},
    // Offered in the shop without a powerup behind them: they change nothing, and say so.
    {125, "Speeder", "Has no effect in this game"},
    {126, "Slower", "Has no effect in this game"},
    {127, "RndPwr", "Turns into a random powerup (benevolent or malevolent)"},
    {128, "RndBPwr", "Turns into a random bene powerup"},
    {129, "RndMPwr", "Turns into a random male powerup"},
    {130, "RndPiece", "Turns into a random piece"},
    {131, "RndPorP", "Turns into a random piece or powerup"},
};

// Walks the table from the start; null means that the kind has no entry.
const entry* find(int kind) {
    for (const entry& e : entries)
        if (e.kind == kind) return &e;
    return nullptr;
}

} // namespace

const char* game_powerupname(int kind) {
    const entry* e = find(kind);
    // game_powerupchosen() relies on the empty text to tell an unnamed kind from one that is
    // offered without effect.
    return e ? e->name : "";
}

const char* game_powerupdescription(int kind) {
    const entry* e = find(kind);
    // Kind 97 has a name but an empty description, so an empty text here does not prove the kind
    // unknown.
    return e ? e->description : "";
}
