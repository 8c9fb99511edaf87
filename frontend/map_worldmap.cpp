/*
 * Reads a world's graph from a bounded record reader, then answers hit tests and path queries on
 * it. Loading fills the nodes, the links and a per-node list of link indexes that the searches
 * follow. markreachable has to run before findpath can succeed, because it sets the usable marks
 * that path searches obey. Both share the visited marks on the links and clear them before
 * searching. The marks depend on which levels are done, so they go stale when a done flag changes.
 */
#include "frontend/map_worldmap.h"
#include <cstdlib>
#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "game/game_recordreader.h"

map_worldmap::map_worldmap()
    : m_mapsprite(std::make_unique<spr_sprite>()), m_partsprite(std::make_unique<spr_sprite>()) {}

map_worldmap::~map_worldmap() = default;

int map_worldmap::load(const uti_string& entry, fio_file* worldfile) {
    fio_file f;
    if (f.open(entry, worldfile) < 0) {
        uti_log(3, "\nmap_worldmap::load: cannot open %s.", entry.c_str());
        return -1;
    }
    const int r = load(f, f.getsize());
    if (r < 0) uti_log(3, "\nmap_worldmap::load: %s is not a usable world graph.", entry.c_str());
    return r;
}

int map_worldmap::load(fio_reader& reader, int64_t available) {
    game_recordreader r(reader, available);
    int n = 0;
    // Read before clear, so a reader too short for the count leaves the old graph in place. A
    // later failure leaves the new one partly filled.
    if (r.readint(n) < 0) return -1;
    clear();
    // With empty strings a node takes 88 bytes, so 10 nodes need at least 880 remaining. A
    // negative remaining means the size is unknown and skips this test.
    if (n < 0 || n > maxnodes || (r.remaining() >= 0 && static_cast<int64_t>(n) * noderecordsize > r.remaining()))
        return -1;
    for (int i = 0; i < n; ++i) {
        node k;
        char reserved[64];
        if (r.readint(k.x) < 0 || r.readint(k.y) < 0 || r.readstring(k.label) < 0 || r.readstring(k.levelfile) < 0 ||
            r.readint(k.kind) < 0 || r.readint(k.flags) < 0 || r.read(reserved, sizeof reserved) != sizeof reserved)
            return -1;
        m_nodes.push_back(k);
        // Grows in step with m_nodes, so a valid node index is valid here too.
        m_linksat.emplace_back();
    }
    int l = 0;
    if (r.readcount(l, 8, maxlinks) < 0) return -1;
    for (int i = 0; i < l; ++i) {
        link k;
        if (r.readint(k.a) < 0 || r.readint(k.b) < 0) return -1;
        if (!validnode(k.a) || !validnode(k.b)) return -1;
        m_links.push_back(k);
        m_linksat[static_cast<size_t>(k.a)].push_back(i);
        // A link from a node to itself is listed once, not twice.
        if (k.b != k.a) m_linksat[static_cast<size_t>(k.b)].push_back(i);
    }
    for (auto& text : m_texts)
        if (r.readstring(text) < 0) return -1;
    return 0;
}

// The texts and the sprites keep their contents.
void map_worldmap::clear() {
    m_nodes.clear();
    m_links.clear();
    m_linksat.clear();
}

uti_string map_worldmap::gettext(int number) const {
    if (number < 1 || number > textcount) return uti_string();
    // Numbers start at 1: gettext(3) returns m_texts[2], the same text as gettitle.
    return m_texts[number - 1];
}

int map_worldmap::findnode(bool start) const {
    const int32_t bit = start ? flag_start : flag_final;
    for (int i = 0; i < getnodecount(); ++i)
        if (m_nodes[static_cast<size_t>(i)].flags & bit) return i;
    // Also 0 for an empty graph, so callers must check for nodes before using the index.
    return 0;
}

int map_worldmap::hittest(int x, int y) const {
    if (m_nodes.empty()) return -1;
    const int final = findnode(false);
    const node& f = getnode(final);
    // Positions come from the file: 64-bit sums cannot overflow.
    const long long px = x, py = y;
    // The final node is tested first with a box of the part's size, edges included, so it wins
    // over nodes it overlaps.
    if (m_partsprite->getframecount() > 0 && px >= f.x && px <= f.x + 0LL + m_partsprite->getwidth() && py >= f.y &&
        py <= f.y + 0LL + m_partsprite->getheight())
        return final;
    for (int i = 0; i < getnodecount(); ++i) {
        const node& k = getnode(i);
        // The edges are excluded: a node at x = 100 is hit from 101 to 115.
        if (std::llabs(px - k.x - 8) < 8 && std::llabs(py - k.y - 8) < 8) return i;
    }
    return -1;
}

void map_worldmap::clearvisited() {
    for (auto& k : m_links) k.visited = false;
}

// Depth first over the links at each node; every link is tried at most once per top-level
// search, and among the paths found the one with the fewest links wins (the first on a tie).
// Exploring (to = -1) marks every link it meets usable and does not go past a level that is
// not done. A path search only walks usable links.
bool map_worldmap::search(int from, int to, std::vector<int>& path, int& count) {
    const bool exploring = to == -1;
    const std::vector<int>& at = m_linksat[static_cast<size_t>(from)];
    for (int li : at) {
        link& k = m_links[static_cast<size_t>(li)];
        // Each link here touches from, so a matching end is the far one. If from equals to, the
        // first usable link matches and the path is that single link.
        if (k.usable && (k.b == to || (!exploring && k.a == to))) {
            path.push_back(li);
            k.visited = true;
            count += 1;
            return true;
        }
    }
    const node& here = getnode(from);
    // This holds for the starting node as well: a level there that is not done opens no links.
    if (exploring && here.kind == kind_level && !here.done) return false;

    int best = -1;
    std::vector<int> bestpath;
    for (int li : at) {
        link& k = m_links[static_cast<size_t>(li)];
        if (!exploring && !k.usable) {
            k.visited = true;
            continue;
        }
        if (k.visited) continue;
        if (exploring) k.usable = true;
        // Set before the recursion and not undone afterwards, which is what ends the search on
        // cycles.
        k.visited = true;
        const int other = k.a == from ? k.b : k.a;
        std::vector<int> sub;
        // Starts at 1 for the link li itself; a target one link beyond other makes it 2.
        int subcount = 1;
        if (search(other, to, sub, subcount) && (best == -1 || subcount < best)) {
            best = subcount;
            bestpath.clear();
            bestpath.push_back(li);
            bestpath.insert(bestpath.end(), sub.begin(), sub.end());
        }
    }
    if (best == -1) return false;
    path.insert(path.end(), bestpath.begin(), bestpath.end());
    count += best;
    return true;
}

bool map_worldmap::findpath(int from, int to, std::vector<int>& path, int& count) {
    if (!validnode(from) || (to != -1 && !validnode(to))) return false;
    clearvisited();
    return search(from, to, path, count);
}

void map_worldmap::markreachable(int from) {
    for (auto& k : m_links) k.usable = false;
    for (auto& k : m_nodes) k.reachable = false;
    if (!validnode(from)) return;
    clearvisited();
    std::vector<int> ignored;
    int n = 0;
    // No link end is -1, so exploring finds no target and returns false; only the usable marks it
    // leaves matter.
    search(from, -1, ignored, n);

    // A path search over the usable links finds a path exactly when the target lies in the
    // start's part of the usable graph; for the start itself, when one of its links is usable.
    // One walk over that part gives every node's answer at once.
    std::vector<char> connected(m_nodes.size(), 0);
    std::vector<int> todo = {from};
    connected[static_cast<size_t>(from)] = 1;
    bool ownlink = false;
    while (!todo.empty()) {
        const int at = todo.back();
        todo.pop_back();
        for (int li : m_linksat[static_cast<size_t>(at)]) {
            const link& k = m_links[static_cast<size_t>(li)];
            if (!k.usable) continue;
            if (at == from) ownlink = true;
            const int other = k.a == at ? k.b : k.a;
            if (!connected[static_cast<size_t>(other)]) {
                // Marked when pushed, so a node enters the list once even if several links lead to
                // it.
                connected[static_cast<size_t>(other)] = 1;
                todo.push_back(other);
            }
        }
    }
    for (int i = 0; i < getnodecount(); ++i) {
        node& k = getnode(i);
        // A waiting node stays unreachable, yet the walk above passes through it to the nodes
        // behind.
        if (k.kind != kind_waiting) k.reachable = i == from ? ownlink : connected[static_cast<size_t>(i)] != 0;
    }
    clearvisited();
}
