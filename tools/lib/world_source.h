#pragma once
#include <set>
#include <string>
#include <vector>

#include "tools/lib/world_writer.h"

namespace mtools {

// A world as a person writes it (data/worlds/*.txt), one statement a line, "#" starts a
// comment, texts with blanks in double quotes:
//
//   file NAME                                   the world file to make ("sample.mcw")
//   text N "TEXT"                               world text 1 to 6; text 3 is the title
//   map WIDTH HEIGHT PLANET                     the map picture's size and the planet 1..6
//                                               whose land it shows (without: just big
//                                               enough for the nodes, planet 1)
//   node NAME X Y level|shop|waiting [start] [final] [level=ENTRY]
//   link NAME NAME
//   level ENTRY [name="..."] [size=WxH] [rows=N] [colours=N] [rules=ENTRY]
//   rules ENTRY [name="..."] [size=WxH] [colours=N] [fill=N] [speed=N]
//
// A level's bottom rows are filled with balls; its rules entry is the one the game (or, for a
// shop's level, the shop) uses. Every entry a node or level names must be defined here or be
// one of the entries provided from other files.
struct WorldSource {
    struct Level {
        std::string entry;
        std::string name;
        std::string rules;
        int width = 10;
        int height = 15;
        int rows = 0;
        int colours = 7;
    };
    struct Rules {
        std::string entry;
        std::string name;
        int width = 10;
        int height = 15;
        int colours = 7;
        int fill = 0;
        int speed = 0;
    };

    std::string file;
    int mapwidth = 0, mapheight = 0; // 0: as the nodes need
    int planet = 1;
    WorldWriter world; // the graph; node labels are the names of the source
    std::vector<Level> levels;
    std::vector<Rules> rules;
    // Level and rules entries made from other sources (a world folder's level and rules
    // files), set before parse: nodes and levels may name them.
    std::set<std::string> provided;

    // False with "line N: why" in error.
    bool parse(const std::string& text, std::string& error);
    // The index of the node of that name, or -1.
    int node(const std::string& name) const;
};

} // namespace mtools
