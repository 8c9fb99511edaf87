#pragma once
// A board in the middle of a game, for the pictures of games.
#include <span>

class game_grid;
class game_player;

namespace pictures {

// A ball of a kind at a column, depth rows above the bottom row (1: the bottom row).
struct Extra {
    int column, depth, kind;
};

// Settled columns of colours, each at least `least` balls high (the same for the same seed),
// the extras that fall inside the grid, and the player's piece on its way down with the next
// one drawn.
void midgame(game_grid& g, game_player& p, int seed, int least, std::span<const Extra> extras);

} // namespace pictures
