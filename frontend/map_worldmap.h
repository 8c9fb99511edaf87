#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "engine/uti/uti_string.h"

class fio_file;
class fio_reader;
class spr_sprite;

// The graph of a world: nodes placed on the map picture, joined by links along which the
// player walks. Answers hit tests, marks the nodes the player can reach and finds the path to
// walk. Loaded from the world file's "medit.tmp" entry.
class map_worldmap {
public:
    enum nodekind : int32_t { kind_level = 0, kind_shop = 1, kind_waiting = 2 };
    enum nodeflag : int32_t { flag_start = 1, flag_final = 2 };
    static constexpr int maxnodes = 512; // the node-done marks of a world record
    // Enough for any map drawn in the plane (at most 3 N - 6 links); it keeps the searches,
    // which may try every link from every node, quick on a damaged file.
    static constexpr int maxlinks = 3 * maxnodes;
    static constexpr int textcount = 6;
    static constexpr int noderecordsize = 4 + 4 + 4 + 4 + 4 + 4 + 64; // with empty strings

    struct node {
        bool reachable = false;
        int32_t animstate = 0; // the node sprite's frame counter
        bool done = false;
        int32_t x = 0; // pixels from the map picture's top-left corner
        int32_t y = 0;
        uti_string label; // stored, not shown
        uti_string levelfile;
        int32_t kind = kind_level;
        int32_t flags = 0;
    };
    struct link {
        bool usable = false;
        bool visited = false; // per search
        int32_t a = -1;
        int32_t b = -1;
    };

    // With the two sprites, empty.
    map_worldmap();
    ~map_worldmap();
    map_worldmap(const map_worldmap&) = delete;
    map_worldmap& operator=(const map_worldmap&) = delete;

    // Reads the graph from the entry of the world file (replacing nodes and links). 0; -1 when
    // the entry does not open or the graph is damaged: cut short, more than 512 nodes or
    // maxlinks links, or a link to a node that does not exist. Whatever was read whole before
    // the damage stays.
    int load(const uti_string& entry, fio_file* worldfile);
    // The same from a reader holding available bytes of graph (-1 unknown).
    int load(fio_reader& reader, int64_t available);
    void clear();

    // The first node flagged start (true) or final (false); 0 when none is.
    int findnode(bool start) const;
    // The node at a point relative to the map picture, or -1.
    int hittest(int x, int y) const;
    // Recomputes which links can be walked from the node and which nodes can be reached.
    void markreachable(int from);
    // True when a path exists: its link indexes are appended in walking order and their number
    // added to count.
    bool findpath(int from, int to, std::vector<int>& path, int& count);
    uti_string gettitle() const { return m_texts[2]; }
    // World texts 1 to 6.
    uti_string gettext(int number) const;

    // The map picture and the world's part, owned by the graph; the map screen loads them
    // ("map.s16", "part.s16"). While the part has no frame the final node has only its box.
    spr_sprite& getmapsprite() { return *m_mapsprite; }
    spr_sprite& getpartsprite() { return *m_partsprite; }

    int getnodecount() const { return static_cast<int>(m_nodes.size()); }
    int getlinkcount() const { return static_cast<int>(m_links.size()); }
    // i must lie below the count.
    node& getnode(int i) { return m_nodes[static_cast<size_t>(i)]; }
    const node& getnode(int i) const { return m_nodes[static_cast<size_t>(i)]; }
    const link& getlink(int i) const { return m_links[static_cast<size_t>(i)]; }

private:
    bool search(int from, int to, std::vector<int>& path, int& count);
    void clearvisited();
    bool validnode(int i) const { return i >= 0 && i < getnodecount(); }

    std::vector<node> m_nodes;
    std::vector<link> m_links;
    // The links at each node, in link order: the searches only ever look at those.
    std::vector<std::vector<int>> m_linksat;
    uti_string m_texts[textcount];
    std::unique_ptr<spr_sprite> m_mapsprite;
    std::unique_ptr<spr_sprite> m_partsprite;
};
