#pragma once
#include <utility>
#include <vector>

#include "tools/lib/sprite_writer.h"

namespace theme {

// The adventure map of one world: its picture ("map.s16") and its node sprites.

// Where the nodes lie on the picture (their top-left corners, as the world graph stores them)
// and which ones are linked; the routes are drawn along the links, each node in a clearing.
struct MapPlan {
    int width = 0, height = 0;
    std::vector<std::pair<int, int>> nodes;
    std::vector<std::pair<int, int>> links; // node indexes
};
// world 0..5 is planet 0..5 and gives the land its character: lava fields, storm clouds,
// islands in the sea, jungle, dunes, ice.
mtools::SpriteWriter world_map(int world, const MapPlan& plan);

// The node sprites every world shares, 16 x 16 with the node's position at their top-left.
// Reachable nodes animate, the others show frame 0.
enum class MapNode { level, shop, waiting, done };
constexpr int map_node_size = 16;
mtools::SpriteWriter node_sprite(MapNode kind); // "normnode.s16", "pwrnode.s16", "wtnode.s16", "donenode.s16"

} // namespace theme
