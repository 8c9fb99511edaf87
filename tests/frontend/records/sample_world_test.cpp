// The world authored in data/worlds/sample.txt, read through the game's own graph.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include "engine/uti/uti_byteblob.h"
#include "frontend/map_worldmap.h"
#include "tools/lib/world_source.h"

namespace {

// Parses the text source and passes its bytes to the game's graph. Both come from the same world,
// so node and link numbers looked up by name in src are valid in graph.
class SampleWorld : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(std::string(MT_SOURCE_DIR) + "/data/worlds/sample.txt", std::ios::binary);
        ASSERT_TRUE(in) << "data/worlds/sample.txt is missing";
        // The extra parentheses keep this from being read as a function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        ASSERT_TRUE(src.parse(text, error)) << error;
        const mtools::Bytes b = src.world.graph_bytes();
        uti_byteblob blob;
        blob.setdata(b.data(), static_cast<int>(b.size()));
        ASSERT_EQ(graph.load(blob, static_cast<int64_t>(b.size())), 0);
    }

    int n(const char* name) const { return src.node(name); }
    // The number of the first link between the two nodes, whichever end is stored first. Without
    // one it gives -1, which makes a comparison with a found path fail.
    int l(const char* a, const char* b) const {
        for (size_t i = 0; i < src.world.links.size(); ++i) {
            const auto& k = src.world.links[i];
            if ((k.a == n(a) && k.b == n(b)) || (k.a == n(b) && k.b == n(a))) return static_cast<int>(i);
        }
        return -1;
    }
    // Labels in node order, so expected lists must follow the order of the world's nodes.
    std::vector<std::string> reachable() const {
        std::vector<std::string> names;
        for (int i = 0; i < graph.getnodecount(); ++i)
            if (graph.getnode(i).reachable) names.push_back(graph.getnode(i).label.c_str());
        return names;
    }
    // Only sets the flag; call graph.markreachable afterwards to bring the marks up to date.
    void done(std::initializer_list<const char*> names) {
        for (const char* name : names) graph.getnode(n(name)).done = true;
    }
    std::vector<int> path(const char* from, const char* to, bool* found = nullptr) {
        std::vector<int> p;
        int count = 0;
        const bool ok = graph.findpath(n(from), n(to), p, count);
        if (found) *found = ok;
        return p;
    }

    mtools::WorldSource src;
    map_worldmap graph;
};

TEST_F(SampleWorld, StartsAtTheLandingAndEndsOnTheSummit) {
    EXPECT_EQ(graph.gettitle(), "Sample World");
    EXPECT_EQ(graph.findnode(true), n("landing"));
    EXPECT_EQ(graph.findnode(false), n("summit"));
}

TEST_F(SampleWorld, EachWonLevelOpensTheNodesBehindIt) {
    const int start = graph.findnode(true);
    graph.markreachable(start);
    // The landing itself is not listed, though the walk begins there.
    EXPECT_EQ(reachable(), std::vector<std::string>({"first"}));

    done({"first"});
    graph.markreachable(start);
    // The cave is a waiting node: walkable, never marked.
    EXPECT_EQ(reachable(), std::vector<std::string>({"first", "market", "second", "third"}));
    EXPECT_EQ(path("first", "cave"), std::vector<int>({l("first", "cave")}));
    bool found = true;
    // The way to the summit leads over the third level, which is not won yet.
    EXPECT_TRUE(path("landing", "summit", &found).empty());
    EXPECT_FALSE(found);

    done({"second", "third"});
    graph.markreachable(start);
    EXPECT_EQ(reachable(), std::vector<std::string>({"first", "market", "second", "third", "summit"}));
}

TEST_F(SampleWorld, ShortestWalksAndTheHiddenLevel) {
    // Won levels let the walk through, so here the number of links alone decides the routes.
    done({"first", "second", "third", "summit"});
    graph.markreachable(graph.findnode(true));
    // Through the cave (2 links) rather than the market and the second level (3 links).
    EXPECT_EQ(path("first", "third"), std::vector<int>({l("first", "cave"), l("cave", "third")}));
    EXPECT_EQ(path("landing", "summit"),
              std::vector<int>({l("landing", "first"), l("first", "cave"), l("cave", "third"), l("third", "summit")}));
    // Two links by way of the second level, against three back through the first level and the
    // cave.
    EXPECT_EQ(path("market", "third"), std::vector<int>({l("market", "second"), l("second", "third")}));

    bool found = true;
    // An unfinished level can be walked to, so it is the lack of a route that keeps this one out,
    // not its own state.
    EXPECT_TRUE(path("landing", "hidden", &found).empty());
    EXPECT_FALSE(found);
    EXPECT_FALSE(graph.getnode(n("hidden")).reachable);
}

} // namespace
