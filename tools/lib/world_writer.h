#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"

namespace mtools {

// Writes world files: an archive whose entry "medit.tmp" holds the world graph, beside the
// node sprites, the map picture, the part and the level and rules files the nodes name.
//
// Graph: int32 node count; per node int32 x, int32 y, label, level file, int32 kind, int32
// flags and 64 zero bytes; int32 link count; per link the two node indexes; six texts (the
// third is the world's title). Strings are an int32 length and the characters.
class WorldWriter {
public:
    enum Kind : int32_t { level = 0, shop = 1, waiting = 2 };
    enum Flag : int32_t { start = 1, final = 2 };
    struct Node {
        int32_t x = 0;
        int32_t y = 0;
        std::string label;
        std::string levelfile;
        int32_t kind = level;
        int32_t flags = 0;
    };
    struct Link {
        int32_t a = 0;
        int32_t b = 0;
    };

    std::vector<Node> nodes;
    std::vector<Link> links;
    std::string texts[6];

    // Returns the new node's index.
    int add_node(const Node& n);
    void add_link(int a, int b) { links.push_back({a, b}); }
    void set_title(const std::string& t) { texts[2] = t; }

    Bytes graph_bytes() const;
    // The world file: "medit.tmp" first, then the other entries in the order they were added.
    ArchiveWriter archive() const;
    ArchiveWriter& entries() { return entries_; }

private:
    ArchiveWriter entries_;
};

} // namespace mtools
