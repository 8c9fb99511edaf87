#pragma once
#include <cstdint>
#include <span>
#include "engine/uti/uti_string.h"

// What each number of a saved adventure may hold: what the game itself makes of an adventure,
// and nothing else. Funds stay within what a score may be; a powerup count within what the shop
// hands over one at a time (a level only uses them up); the current world is one of the
// adventure's six or none, a current node a place a world's graph can have or none; a mark is set
// or not. A saved adventure read from a player file is brought inside before anything uses it,
// and its stored form holds only values inside.
struct game_advlimit {
    enum field : int { funds, world, powerups, completed, mark, node, fields };
    // What a value outside becomes: the nearest bound for an amount; none (-1) for a place, so
    // that the player starts over from the world select or the world's start; set (1) for a
    // mark, which the game read as set whatever its value.
    enum outside : int { nearest, none, set };

    const char* name;   // for people: "funds", "node mark"
    const char* plural; // "node marks"
    int32_t minimum, maximum;
    outside becomes;

    int32_t inside(int32_t value) const;
};

// The most of one powerup kind an adventure holds; the shop sells no more.
constexpr int32_t game_mostpowerups = 999;

// The limits of every field, in the order of game_advlimit::field.
std::span<const game_advlimit> game_advlimits();
const game_advlimit& game_advlimitof(game_advlimit::field field);

// Brings the fields of one saved adventure inside one by one: each value changed is logged
// (the first few of a field, then how many more), and what changed is kept for people.
class game_advmender {
public:
    // who logs; which names the adventure in the log (its description or date).
    game_advmender(const char* who, const uti_string& which) : m_who(who), m_which(which) {}
    // Where the value lies: the world record (-1 none) and the entry of a table (a powerup kind's
    // slot, a node; -1 none) name it in the log. True when it was changed.
    bool check(game_advlimit::field field, int32_t& value, int world = -1, int entry = -1);
    // Logs how many changes were not logged one by one. The number of values changed.
    int finish();
    // What changed, for people: "its funds of -1 became 0, 64 powerup counts were brought
    // within 0 to 999"; empty when nothing did.
    uti_string tell() const;

private:
    static constexpr int logged = 4; // lines of one field in the log
    struct tally {
        int count = 0;
        int32_t was = 0, now = 0; // the first change
    };
    const char* m_who;
    uti_string m_which;
    tally m_tally[game_advlimit::fields];
};
