/*
 * Picks a powerup kind from one of three fixed lists with a single draw from the rules.
 */
#include "game/game_poweruppicks.h"
#include <iterator>
#include "game/game_rules.h"

namespace {

// The order counts: moving an entry changes which kind a given draw yields, and peers with
// different lists would disagree.
constexpr int anykinds[] = {100, 101, 102, 103, 104, 106, 107, 105, 108, 109, 110,
                            111, 112, 113, 114, 115, 116, 123, 124, 125, 126};
constexpr int malevolentkinds[] = {101, 103, 104, 106, 107, 105, 109, 113, 115, 116, 123, 124, 125};
constexpr int benevolentkinds[] = {100, 102, 104, 106, 107, 105, 108, 110, 111, 112, 114, 115, 126};

template <int N>
int pick(game_rules& rules, const int (&kinds)[N]) {
    // With the 21 entries of anykinds, a draw of 45 gives index 3, kind 103.
    const int i = rules.random(N) % N;
    return kinds[i < 0 ? i + N : i]; // a table entry is never negative, but stay inside
}

} // namespace

int game_pickanypowerup(game_rules& rules) { return pick(rules, anykinds); }

int game_pickbenevolentpowerup(game_rules& rules) { return pick(rules, benevolentkinds); }

int game_pickmalevolentpowerup(game_rules& rules) { return pick(rules, malevolentkinds); }
