/*
 * Tests the wildcard matcher on pairs of strings, then the directory scan, which takes a path
 * whose last part is a pattern and returns bare names without their folder. The scan tests compare
 * whole lists, so they fix the order as well as the content. A pattern that matches nothing, a
 * missing folder and an unmapped drive all give an empty list.
 */
#include "platform/fs/scan.h"

#include "fs_fixture.h"

namespace {

TEST(Wildcard, MatchTable) {
    struct Case {
        std::string pattern, name;
        bool match;
    };
    const Case table[] = {
        {"*.plr", "P00001.PLR", true},
        {"*.PLR", "p00001.plr", true},
        {"*.plr", "P00001.PLR.bak", false},
        {"*.plr", ".P00001.PLR.1a2b3c4d.tmp", false},
        {"*.plr", ".plr", true},
        {"P?????.PLR", "P00001.PLR", true},
        {"P?????.PLR", "P0001.PLR", false},
        {"P?????.PLR", "P000001.PLR", false},
        {"*", "", true},
        {"*", "anything", true},
        {"", "", true},
        {"", "x", false},
        {"?", "", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"**x", "abx", true},
        {"*.mp3", "title.mp3", true},
        {"*.mp3", "mp3", false},
        {"*a*a*a*a*a*a*a*a*b", std::string(60, 'a'), false}, // no blow-up
    };
    for (const Case& c : table)
        EXPECT_EQ(plat::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

using Scan = FsTest;

TEST_F(Scan, ListsMatchingFilesSortedWithoutRegardToCase) {
    for (const char* n : {"p00010.plr", "P00002.PLR", "P00001.plr", "b.PLR", "A_B.plr", "AAB.plr", "x.plr.bak",
                          "P12.PLR", "title.mp3", "Endgame.MP3", "song.mp3"})
        put(n, "x");
    std::filesystem::create_directory("folder.plr");
    // A link to a file counts as a file. A link to nothing is left out like the folder, unless
    // ScanFor::names is asked for.
    symlink("P00001.plr", "link.plr");
    symlink("nowhere", "dangling.plr");

    // AAB before A_B fits a comparison in capitals, where A is 65 and the underscore 95; in small
    // letters a is 97 and the two would swap. Digits are compared as characters, so p00010 comes
    // before P12.
    EXPECT_EQ(plat::scan_directory("*.plr"),
              (std::vector<std::string>{"AAB.plr", "A_B.plr", "b.PLR", "link.plr", "P00001.plr", "P00002.PLR",
                                        "p00010.plr", "P12.PLR"}));
    EXPECT_EQ(plat::scan_directory("P?????.PLR"), (std::vector<std::string>{"P00001.plr", "P00002.PLR", "p00010.plr"}));
    EXPECT_EQ(plat::scan_directory("*.mp3"), (std::vector<std::string>{"Endgame.MP3", "song.mp3", "title.mp3"}));
    EXPECT_TRUE(plat::scan_directory("*.med").empty());
    // Every name, for a list that names what cannot be read.
    EXPECT_EQ(plat::scan_directory("*.plr", plat::ScanFor::names),
              (std::vector<std::string>{"AAB.plr", "A_B.plr", "b.PLR", "dangling.plr", "folder.plr", "link.plr",
                                        "P00001.plr", "P00002.PLR", "p00010.plr", "P12.PLR"}));
}

TEST_F(Scan, FolderPartIsLookedUpToo) {
    put("Custom/Worlds/One.MCW", "x");
    put("Custom/Worlds/two.mcw", "x");
    put("Custom/three.mcw", "x");
    EXPECT_EQ(plat::scan_directory("custom\\worlds\\*.mcw"), (std::vector<std::string>{"One.MCW", "two.mcw"}));
    // Drive C is now the Custom folder itself. The two files in Worlds also end in .mcw but are
    // not listed, so a scan does not go down into subfolders.
    setenv("MARBLETIDE_DRIVE_C", (dir / "Custom").c_str(), 1);
    EXPECT_EQ(plat::scan_directory("C:\\*.MCW"), std::vector<std::string>{"three.mcw"});
    EXPECT_EQ(plat::scan_directory((dir / "CUSTOM" / "WORLDS").string() + "/o*"), std::vector<std::string>{"One.MCW"});
    EXPECT_TRUE(plat::scan_directory("missing\\*.mcw").empty());
    // A trailing separator leaves no pattern, which matches nothing rather than everything.
    EXPECT_TRUE(plat::scan_directory("custom\\").empty());
    EXPECT_TRUE(plat::scan_directory("").empty());
    EXPECT_TRUE(plat::scan_directory("D:\\*.mcw").empty());
}

// A.RUL and a.rul are equal when case is ignored, so the byte values decide and the capital comes
// first. The files are created in another order, so the result cannot come from that.
TEST_F(Scan, NamesEqualButForCaseComeInByteOrder) {
    for (const char* n : {"b.rul", "B.rul", "a.rul", "A.RUL"}) put(n, "x");
    EXPECT_EQ(plat::scan_directory("*.rul"), (std::vector<std::string>{"A.RUL", "a.rul", "B.rul", "b.rul"}));
}

} // namespace
