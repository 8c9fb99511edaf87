/*
 * Checks the world map graph by building worlds with WorldWriter, turning them into bytes and
 * loading those into a map_worldmap. Load tests feed it good, damaged and cut data. The walking
 * tests set done on nodes, call markreachable and then read the marks on nodes and links or ask
 * findpath for a route. Routes are lists of link numbers, not of nodes, and each search here runs
 * after a markreachable call on the same map. A last test compares both methods on pseudo-random
 * graphs.
 */
#include "frontend/map_worldmap.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_byteblob.h"
#include "game/records/record_bytes.h"
#include "support/temp_folder.h"
#include "tools/lib/world_writer.h"

using namespace records_test;
using mtools::WorldWriter;

namespace {

using kind = WorldWriter::Kind;

// Loads only the first n bytes of b, so a test can cut a graph short, and hands back the result of
// load: 0 when it is taken, -1 when it is refused.
int loadgraph(map_worldmap& m, const bytes& b, size_t n) {
    uti_byteblob blob;
    setblob(blob, b, n);
    return m.load(blob, static_cast<int64_t>(n));
}

// A failed ASSERT here ends this helper only; the calling test still goes on with whatever the map
// holds.
void loadworld(map_worldmap& m, const WorldWriter& w) {
    const bytes b = w.graph_bytes();
    ASSERT_EQ(loadgraph(m, b, b.size()), 0);
}

// The label is "n" and the number the node is about to get, so it has two characters for the first
// ten nodes. The truncation test counts on that length.
int node(WorldWriter& w, int x, int y, int32_t k, int32_t flags = 0) {
    WorldWriter::Node n;
    n.x = x;
    n.y = y;
    n.kind = k;
    n.flags = flags;
    n.label = "n" + std::to_string(w.nodes.size());
    return w.add_node(n);
}

// Starts from an empty list and a count of 0, so the count must end equal to the number of links.
// The result of findpath goes out through found when the caller asks for it.
std::vector<int> path(map_worldmap& m, int from, int to, bool* found = nullptr) {
    std::vector<int> p;
    int count = 0;
    const bool ok = m.findpath(from, to, p, count);
    EXPECT_EQ(count, static_cast<int>(p.size()));
    if (found) *found = ok;
    return p;
}

std::vector<int> reachable(const map_worldmap& m) {
    std::vector<int> r;
    for (int i = 0; i < m.getnodecount(); ++i)
        if (m.getnode(i).reachable) r.push_back(i);
    return r;
}

TEST(WorldMap, LoadKeepsNodesLinksAndTexts) {
    WorldWriter w;
    WorldWriter::Node n;
    n.x = -5;
    n.y = 700;
    n.label = "landing";
    n.levelfile = "lvl01.med";
    n.kind = kind::shop;
    // Bits beyond the start and final flags are set too, to show that load keeps the whole value.
    n.flags = 0x7fff0003;
    w.add_node(n);
    node(w, 1, 2, kind::waiting);
    w.add_link(0, 1);
    // A link from a node to itself is kept like the others.
    w.add_link(1, 1);
    // The array counts from 0 and gettext from 1: texts[5] holds "text 6" and comes back from
    // gettext(6), while 7 is past the end and gives an empty string.
    for (int i = 0; i < 6; ++i) w.texts[i] = "text " + std::to_string(i + 1);
    map_worldmap m;
    loadworld(m, w);
    ASSERT_EQ(m.getnodecount(), 2);
    const auto& a = m.getnode(0);
    EXPECT_EQ(a.x, -5);
    EXPECT_EQ(a.y, 700);
    EXPECT_EQ(a.label, "landing");
    EXPECT_EQ(a.levelfile, "lvl01.med");
    EXPECT_EQ(a.kind, kind::shop);
    EXPECT_EQ(a.flags, 0x7fff0003);
    EXPECT_FALSE(a.reachable || a.done);
    ASSERT_EQ(m.getlinkcount(), 2);
    EXPECT_EQ(m.getlink(1).a, 1);
    EXPECT_EQ(m.getlink(1).b, 1);
    EXPECT_EQ(m.gettitle(), "text 3");
    EXPECT_EQ(m.gettext(6), "text 6");
    EXPECT_EQ(m.gettext(7), "");

    // A second load replaces the graph.
    WorldWriter empty;
    loadworld(m, empty);
    EXPECT_EQ(m.getnodecount(), 0);
    EXPECT_EQ(m.getlinkcount(), 0);
}

TEST(WorldMap, LoadsFromTheEntryOfAWorldFileOnDisk) {
    WorldWriter w;
    node(w, 0, 0, kind::level, WorldWriter::start);
    node(w, 10, 0, kind::level, WorldWriter::final);
    w.add_link(0, 1);
    w.set_title("Ice");
    // A second entry beside the graph, so that load has to pick the right one by its name.
    w.entries().add("lvl01.med", std::string("level"));
    // Declared before the fio_file, so the folder is destroyed after it.
    mt_test::TempFolder dir("mt-worldmap");
    const std::string path = dir.file("custom.mcw");
    ASSERT_TRUE(w.archive().save(path));

    fio_file world(path.c_str());
    ASSERT_TRUE(world.isopen());
    map_worldmap m;
    EXPECT_EQ(m.load("medit.tmp", &world), 0);
    EXPECT_EQ(m.getnodecount(), 2);
    EXPECT_EQ(m.gettitle(), "Ice");
    EXPECT_EQ(m.load("MEDIT.TMP", &world), 0); // archive names in any letter case
    EXPECT_EQ(m.load("nothere.tmp", &world), -1);
}

TEST(WorldMap, DamagedGraphsAreRefused) {
    // Writes the bytes by hand so that the counts can disagree with what follows them. At most 20
    // node records are written whatever n says, and the links are those in the list whatever l
    // says. A record here takes 89 bytes: 88 and the one character of its label.
    auto graph = [](int32_t n, int32_t l, std::vector<std::pair<int32_t, int32_t>> links) {
        bytes b;
        putint(b, n);
        for (int i = 0; i < std::max(n, 0) && i < 20; ++i) {
            putint(b, i);
            putint(b, i);
            putstr(b, "x");
            putstr(b, "");
            putint(b, 0);
            putint(b, 0);
            b.resize(b.size() + 64, 0);
        }
        putint(b, l);
        for (auto [a, c] : links) {
            putint(b, a);
            putint(b, c);
        }
        for (int i = 0; i < 6; ++i) putstr(b, "t");
        return b;
    };
    struct row {
        const char* what;
        bytes data;
        int result;
    };
    // Ten nodes are numbered 0 to 9, so a link to 9 is the last valid one and a link to 10 the
    // first refused.
    const row rows[] = {
        {"valid", graph(10, 1, {{0, 9}}), 0},
        {"no nodes", graph(0, 0, {}), 0},
        {"more than 512 nodes", graph(600, 0, {}), -1},
        {"negative node count", graph(-1, 0, {}), -1},
        {"node count past the data", graph(20000, 0, {}), -1},
        {"link to a node past the list", graph(10, 1, {{0, 99}}), -1},
        {"link to node 10 of 10", graph(10, 1, {{10, 0}}), -1},
        {"link to a negative node", graph(10, 1, {{-1, 0}}), -1},
        {"negative link count", graph(10, -1, {}), -1},
        {"link count past the data", graph(10, 1000, {{0, 1}}), -1},
        {"more links than any map", graph(10, map_worldmap::maxlinks + 1, {}), -1},
    };
    for (const row& c : rows) {
        map_worldmap m;
        EXPECT_EQ(loadgraph(m, c.data, c.data.size()), c.result) << c.what;
        // Also runs for refused graphs: a link the map still holds after a failure must stay below
        // its node count.
        for (int i = 0; i < m.getlinkcount(); ++i) {
            EXPECT_LT(m.getlink(i).a, m.getnodecount()) << c.what;
            EXPECT_LT(m.getlink(i).b, m.getnodecount()) << c.what;
        }
    }
}

// Cuts the same graph at each length short of the whole. Load must fail each time, yet the nodes
// read completely before the cut stay in the map.
TEST(WorldMap, EveryTruncationFailsKeepingWhatWasReadWhole) {
    WorldWriter w;
    for (int i = 0; i < 4; ++i) node(w, i, i, kind::level);
    w.add_link(0, 1);
    w.add_link(1, 2);
    w.add_link(2, 3);
    w.set_title("Cut");
    const bytes b = w.graph_bytes();
    // Node i ends at 4 + (i + 1) * (88 + label 2 characters). A node count that the bytes
    // left cannot hold is refused before any node is read.
    for (size_t cut = 0; cut < b.size(); ++cut) {
        map_worldmap m;
        ASSERT_EQ(loadgraph(m, b, cut), -1) << "cut at " << cut;
        // Four nodes need at least 4 + 4 * 88 = 356 bytes, so a cut at 355 leaves no node. At 356
        // the count is accepted and (356 - 4) / 90 gives 3 nodes; from 364 on all 4 are whole. The
        // min holds the result at 4 while the cut moves through the links and texts.
        const int whole = cut < 4 + 4 * 88 ? 0 : std::min<int>(4, static_cast<int>((cut - 4) / 90));
        EXPECT_EQ(m.getnodecount(), whole) << "cut at " << cut;
    }
}

// Several nodes carry each flag, and the lowest number wins: node 2 before 3 for the start, node 1
// before 3 for the final one. The extra bit 4 on node 1 must not get in the way.
TEST(WorldMap, StartAndFinalNodes) {
    WorldWriter w;
    node(w, 0, 0, kind::level);
    node(w, 0, 0, kind::level, WorldWriter::final | 4);
    node(w, 0, 0, kind::level, WorldWriter::start);
    node(w, 0, 0, kind::level, WorldWriter::start | WorldWriter::final);
    map_worldmap m;
    loadworld(m, w);
    EXPECT_EQ(m.findnode(true), 2);
    EXPECT_EQ(m.findnode(false), 1);

    WorldWriter none;
    node(none, 0, 0, kind::level, 4);
    node(none, 0, 0, kind::level);
    loadworld(m, none);
    EXPECT_EQ(m.findnode(true), 0); // no start flag: the world begins at node 0
    EXPECT_EQ(m.findnode(false), 0);
}

TEST(WorldMap, HitTestBoxesAndThePartOfTheFinalNode) {
    WorldWriter w;
    node(w, 100, 50, kind::level);
    node(w, 300, 300, kind::level, WorldWriter::final);
    node(w, 310, 310, kind::shop); // inside the final node's part
    map_worldmap m;
    loadworld(m, w);

    // The node box is 16 x 16 from the node's position, its edges excluded: a point up to 7
    // pixels from its centre hits, 8 does not.
    struct row {
        int x, y, hit;
    };
    // For node 0 at 100,50 the hits lie strictly between 100 and 116 across and between 50 and 66
    // down: 115,65 is in, 116,58 is out. The point 318,318 is past the final node's box, which
    // ends at 316, but within the shop's, from 310 to 326.
    const row rows[] = {
        {108, 58, 0},
        {115, 65, 0},
        {101, 51, 0},
        {116, 58, -1},
        {108, 66, -1},
        {100, 58, -1},
        {108, 50, -1},
        {99, 49, -1},
        {0, 0, -1},
        // Without the part's size the final node only has its box, and the shop its own.
        {318, 318, 2},
        {308, 308, 1},
        {330, 330, -1},
    };
    for (const row& c : rows) EXPECT_EQ(m.hittest(c.x, c.y), c.hit) << c.x << "," << c.y;

    // A 40 x 30 part: the sprite is 41 x 31, its largest frame plus one.
    auto frame = std::make_unique<spr_spriteframe>();
    frame->init(40, 30, 0, 0, -1, -1);
    m.getpartsprite().appendframe(std::move(frame));
    m.getpartsprite().calcbounds();
    // With the part loaded the final node covers 300 to 341 across and 300 to 331 down, these
    // edges included, unlike those of a box. The point 318,318, which hit the shop before, now
    // goes to the final node.
    const row part[] = {
        {318, 318, 1}, {300, 300, 1}, {341, 331, 1}, {342, 331, -1}, {341, 332, -1}, {299, 310, -1}, {108, 58, 0},
    };
    for (const row& c : part) EXPECT_EQ(m.hittest(c.x, c.y), c.hit) << "part " << c.x << "," << c.y;

    map_worldmap empty;
    EXPECT_EQ(empty.hittest(0, 0), -1);
}

// 0 start - 1 level (not done) - 2 level; 0 - 3 waiting.
TEST(WorldMap, ExplorationStopsAtAnUnfinishedLevel) {
    WorldWriter w;
    node(w, 0, 0, kind::shop, WorldWriter::start);
    node(w, 0, 0, kind::level);
    node(w, 0, 0, kind::level, WorldWriter::final);
    node(w, 0, 0, kind::waiting);
    w.add_link(0, 1);
    w.add_link(1, 2);
    w.add_link(0, 3);
    map_worldmap m;
    loadworld(m, w);

    // Node 0 is a shop and lets the walk through, so links 0 and 2 open. Node 1 is reached but not
    // done, which closes link 1 behind it.
    m.markreachable(0);
    EXPECT_TRUE(m.getlink(0).usable);
    EXPECT_FALSE(m.getlink(1).usable);
    EXPECT_TRUE(m.getlink(2).usable);
    EXPECT_TRUE(m.getnode(1).reachable);
    EXPECT_FALSE(m.getnode(2).reachable);
    EXPECT_FALSE(m.getnode(3).reachable);            // waiting nodes are never marked...
    EXPECT_EQ(path(m, 0, 3), std::vector<int>({2})); // ...but can be walked to
    bool found = true;
    EXPECT_TRUE(path(m, 0, 2, &found).empty());
    EXPECT_FALSE(found);

    m.getnode(1).done = true;
    // Marks are worked out by this call, so it has to run again after done changes.
    m.markreachable(0);
    EXPECT_TRUE(m.getlink(1).usable);
    EXPECT_TRUE(m.getnode(2).reachable);
    EXPECT_EQ(path(m, 0, 2), std::vector<int>({0, 1}));
    // Back from node 2 over links 1 and 0 to the start, then over link 2 to the waiting node.
    EXPECT_EQ(path(m, 2, 3), std::vector<int>({1, 0, 2}));
}

TEST(WorldMap, PathsTakeTheFewestLinksAndTheFirstOnATie) {
    // Routes from 0 to 4: links 0,1,2 through nodes 1 and 2; links 3,4 through node 3.
    WorldWriter w;
    for (int i = 0; i < 5; ++i) node(w, 0, 0, kind::level);
    w.add_link(0, 1);
    w.add_link(1, 2);
    w.add_link(2, 4);
    w.add_link(0, 3);
    w.add_link(3, 4);
    map_worldmap m;
    loadworld(m, w);
    // Unfinished levels would block the way, so all are done and only the number of links decides.
    for (int i = 0; i < 5; ++i) m.getnode(i).done = true;
    m.markreachable(0);
    EXPECT_EQ(path(m, 0, 4), std::vector<int>({3, 4}));
    // The same route walked backwards lists its links in the opposite order.
    EXPECT_EQ(path(m, 4, 0), std::vector<int>({4, 3}));

    // Two routes of 2 links: the one whose first link has the lower number.
    WorldWriter tie;
    for (int i = 0; i < 4; ++i) node(tie, 0, 0, kind::shop);
    // Link 0 leads to node 2 and link 1 to node 1, so a choice by node number would give links 1
    // and 2 instead of the expected 0 and 3.
    tie.add_link(0, 2);
    tie.add_link(0, 1);
    tie.add_link(1, 3);
    tie.add_link(2, 3);
    loadworld(m, tie);
    m.markreachable(0);
    EXPECT_EQ(path(m, 0, 3), std::vector<int>({0, 3}));

    // A direct link wins, whichever end it is stored at; paths append to what is there.
    std::vector<int> p = {9};
    int count = 5;
    // Link 2 is stored as 1 to 3 and is walked here from its second end. The count is added to,
    // not set: 5 + 1 = 6, although the list holds two entries.
    EXPECT_TRUE(m.findpath(3, 1, p, count));
    EXPECT_EQ(p, std::vector<int>({9, 2}));
    EXPECT_EQ(count, 6);
}

TEST(WorldMap, UnreachableAndOutOfRangeNodes) {
    WorldWriter w;
    node(w, 0, 0, kind::shop);
    node(w, 0, 0, kind::shop);
    node(w, 0, 0, kind::shop); // no link reaches it
    w.add_link(0, 1);
    map_worldmap m;
    loadworld(m, w);
    m.markreachable(0);
    EXPECT_EQ(reachable(m), std::vector<int>({0, 1})); // the player's own node has a walkable link
    bool found = true;
    EXPECT_TRUE(path(m, 0, 2, &found).empty());
    EXPECT_FALSE(found);

    // One number below the range, the first past the three nodes, and one far beyond.
    for (int bad : {-2, 3, 512}) {
        std::vector<int> p;
        int count = 0;
        EXPECT_FALSE(m.findpath(0, bad, p, count)) << bad;
        EXPECT_FALSE(m.findpath(bad, 0, p, count)) << bad;
        // A bad start still clears: the marks left by markreachable(0) must be gone afterwards, on
        // nodes and on the link.
        m.markreachable(bad);
        EXPECT_TRUE(reachable(m).empty()) << bad;
        EXPECT_FALSE(m.getlink(0).usable) << bad;
    }
}

} // namespace

namespace {

// markreachable answers for all nodes at once; each answer must be the one a path search to
// that node gives, on graphs with loops, parallel links, dead ends and unfinished levels.
TEST(WorldMap, ReachableNodesAreThoseAPathSearchReaches) {
    // A fixed seed gives the same numbers on each run, so a failing round can be repeated. The
    // unsigned arithmetic wraps without undefined behaviour, and the upper 16 bits are used
    // because the low bits of such a generator repeat quickly.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    for (int round = 0; round < 300; ++round) {
        WorldWriter w;
        const int nodes = 1 + next(12);
        for (int i = 0; i < nodes; ++i) node(w, 0, 0, next(3));
        // From no links up to twice the number of nodes; with both ends drawn freely, loops and
        // parallel links turn up.
        const int links = next(2 * nodes + 1);
        for (int i = 0; i < links; ++i) w.add_link(next(nodes), next(nodes));
        map_worldmap m;
        loadworld(m, w);
        // Set after loading, since a freshly loaded node is not done.
        for (int i = 0; i < nodes; ++i) m.getnode(i).done = next(2) == 0;
        const int from = next(nodes);
        m.markreachable(from);
        for (int i = 0; i < nodes; ++i) {
            // A new list for each node, because findpath appends.
            std::vector<int> p;
            int count = 0;
            m.findpath(from, i, p, count);
            // The node the walk starts from is not skipped, so both methods must agree on it as
            // well. Waiting nodes can have a path and are still expected unmarked.
            const bool expected = m.getnode(i).kind != kind::waiting && !p.empty();
            ASSERT_EQ(m.getnode(i).reachable, expected) << "round " << round << " node " << i;
        }
    }
}

} // namespace
