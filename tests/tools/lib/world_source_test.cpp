/*
 * Feeds small world descriptions, written as text, to WorldSource::parse and checks both outcomes:
 * the fields filled in on success, and the exact message on failure. The successful texts cover
 * nodes, links, levels, rules, the map statement and entries provided from elsewhere. The failing
 * ones pin down the line number as well as the wording, so a change to either in the parser shows
 * up here. Each parse gets a WorldSource of its own, and entries made elsewhere have to be put in
 * `provided` before parse runs.
 */
#include "tools/lib/world_source.h"
#include <gtest/gtest.h>

using mtools::WorldSource;
using mtools::WorldWriter;

namespace {

TEST(WorldSource, ReadsNodesLinksLevelsAndRules) {
    // Nodes a to c name or precede things defined further down: l.med and s.med are used before
    // their level statements, and r.rul before its rules statement. The text therefore also proves
    // that such forward references are accepted.
    const char* text = "# a comment\n"
                       "file tiny.mcw\n"
                       "text 3 \"Tiny World\"   # the title\n"
                       "text 6 last\n"
                       "node a 10 -20 waiting start\n"
                       "node b 30 40 level final level=l.med\n"
                       "node c 0 0 shop level=\"s.med\"\n"
                       "link a b\n"
                       "link b c\n"
                       "\n"
                       "level l.med name=\"Level One\" size=8x12 rows=3 colours=4 rules=r.rul\n"
                       "level s.med rules=r.rul\n"
                       "rules r.rul name=Fast size=6x9 colours=5 fill=20 speed=3\n";
    WorldSource src;
    std::string error;
    ASSERT_TRUE(src.parse(text, error)) << error;
    EXPECT_EQ(src.file, "tiny.mcw");
    // Text numbers count from 1 and the array from 0, so "text 3" lands in texts[2]. The quotes
    // are stripped and the comment after them is dropped.
    EXPECT_EQ(src.world.texts[2], "Tiny World");
    EXPECT_EQ(src.world.texts[5], "last");
    ASSERT_EQ(src.world.nodes.size(), 3u);
    const WorldWriter::Node& a = src.world.nodes[0];
    EXPECT_EQ(a.label, "a");
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, -20);
    EXPECT_EQ(a.kind, WorldWriter::waiting);
    EXPECT_EQ(a.flags, WorldWriter::start);
    EXPECT_EQ(src.world.nodes[1].flags, WorldWriter::final);
    EXPECT_EQ(src.world.nodes[1].levelfile, "l.med");
    EXPECT_EQ(src.world.nodes[2].kind, WorldWriter::shop);
    EXPECT_EQ(src.world.nodes[2].levelfile, "s.med");
    ASSERT_EQ(src.world.links.size(), 2u);
    // Links hold node indices in order of definition, not labels: a is 0, b is 1 and c is 2, so
    // "link b c" becomes 1 and 2.
    EXPECT_EQ(src.world.links[1].a, 1);
    EXPECT_EQ(src.world.links[1].b, 2);
    ASSERT_EQ(src.levels.size(), 2u);
    EXPECT_EQ(src.levels[0].name, "Level One");
    EXPECT_EQ(src.levels[0].width, 8);
    EXPECT_EQ(src.levels[0].height, 12);
    EXPECT_EQ(src.levels[0].rows, 3);
    EXPECT_EQ(src.levels[0].colours, 4);
    ASSERT_EQ(src.rules.size(), 1u);
    EXPECT_EQ(src.rules[0].name, "Fast");
    EXPECT_EQ(src.rules[0].fill, 20);
    EXPECT_EQ(src.rules[0].speed, 3);
}

TEST(WorldSource, MistakesNameTheirLine) {
    struct row {
        const char* text;
        const char* error;
    };
    const row rows[] = {
        {"node a 1 2 waiting\n", "no file statement"},
        {"file w.mcw\nnode a 1 2 lake\n", "line 2: unknown node kind lake"},
        {"file w.mcw\nnode a 1 2 level\n", "line 2: a level or shop node names its level"},
        {"file w.mcw\nnode a 1 2 waiting\nnode a 3 4 waiting\n", "line 3: node a is defined twice"},
        {"file w.mcw\nnode a 1 2 waiting\nlink a b\n", "line 3: link to a node not defined above"},
        {"file w.mcw\n\nnode a 1 2 level level=x.med\n", "line 3: level x.med is not defined"},
        {"file w.mcw\nlevel x.med rules=y.rul\n", "line 2: rules y.rul are not defined"},
        {"file w.mcw\nlevel x.med size=100x3\n", "line 2: bad value for size"},
        {"file w.mcw\nlevel x.med size=4x4 rows=5\n", "line 2: more rows than the level is high"},
        {"file w.mcw\nrules r.rul colours=8\n", "line 2: bad value for colours"},
        {"file w.mcw\ntext 7 x\n", "line 2: text takes a number 1 to 6 and a text"},
        {"file w.mcw\ntext 3 \"open\n", "line 2: a quote is not closed"},
        {"file w.mcw\nportal a b\n", "line 2: unknown statement portal"},
        {"file w.mcw\nlevel x.med\nrules x.med\n", "line 3: entry x.med is defined twice"},
        {"file w.mcw\nmap 200 100\n", "line 2: map takes a width and a height of 16 to 2000 and a planet 1 to 6"},
        {"file w.mcw\nmap 200 100 7\n", "line 2: map takes a width and a height of 16 to 2000 and a planet 1 to 6"},
        {"file w.mcw\nmap 200 100 2\nnode a 184 84 waiting\nnode b 185 0 waiting\n",
         "line 4: node b lies outside the map"},
        {"file w.mcw\nnode a -1 0 waiting\nmap 200 100 2\n", "line 2: node a lies outside the map"},
    };
    for (const row& c : rows) {
        WorldSource src;
        std::string error;
        EXPECT_FALSE(src.parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(WorldSource, AMapStatementAndEntriesMadeElsewhere) {
    WorldSource src;
    src.provided = {"deep.med", "deep.rul"};
    std::string error;
    // Node b sits on the last place allowed: 640 - 16 = 624 and 480 - 16 = 464.
    ASSERT_TRUE(src.parse("file wrld0002.mcw\nmap 640 480 2\nnode a 0 0 level start level=deep.med\n"
                          "node b 624 464 level final level=near.med\nlink a b\nlevel near.med rules=deep.rul\n",
                          error))
        << error;
    EXPECT_EQ(src.mapwidth, 640);
    EXPECT_EQ(src.mapheight, 480);
    EXPECT_EQ(src.planet, 2);
    // Only near.med is listed. The provided deep.med satisfies node a's reference without becoming
    // a level of this source.
    ASSERT_EQ(src.levels.size(), 1u);
    EXPECT_EQ(src.levels[0].rules, "deep.rul");

    // A provided entry is not defined a second time in the text.
    WorldSource twice;
    twice.provided = {"deep.med"};
    EXPECT_FALSE(twice.parse("file w.mcw\nlevel deep.med\n", error));
    EXPECT_EQ(error, "line 2: entry deep.med is defined twice");

    WorldSource plain;
    ASSERT_TRUE(plain.parse("file w.mcw\n", error));
    // Without a map statement the width stays 0 and the planet is 1.
    EXPECT_EQ(plain.mapwidth, 0);
    EXPECT_EQ(plain.planet, 1);
}

TEST(WorldSource, AtMost512Nodes) {
    std::string text = "file w.mcw\n";
    for (int i = 0; i < 513; ++i) text += "node n" + std::to_string(i) + " 0 0 waiting\n";
    WorldSource src;
    std::string error;
    EXPECT_FALSE(src.parse(text, error));
    EXPECT_EQ(error, "line 514: a world has at most 512 nodes");
}

} // namespace
