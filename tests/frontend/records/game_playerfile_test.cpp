#include "frontend/game_playerfile.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include "engine/kjm/kjm_control.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/records/records_fixture.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rule_pieceorder_operand.h"

using namespace records_test;

namespace {

const char magic[] = "marbletyde player v0.99.  do not edit.\n\n\x1a";

bytes rulesbytes(const game_rules& r) {
    uti_byteblob b;
    r.save(b);
    return blobbytes(b);
}

bytes recordbytes(const game_playerfile& f) {
    uti_byteblob b;
    EXPECT_EQ(f.save(b), 0);
    return blobbytes(b);
}

// A record with something in every list and every field off its default.
void fill(game_playerfile& f) {
    f.creationdate = "01/02/03";
    f.portraitfile = "port0007.s16";
    game_playerprofile& p = f.profile;
    p.name = "Ada";
    p.comment = "likes blue";
    p.deathsaying = "again!";
    p.teamname = "Blue Team";
    p.skinfile = "default.skn";
    kjm_controlset* pad = p.adddefaultcontrolset();
    pad->setname("Pad");
    pad->clear();
    pad->addcontrol("Move Left", KJM_JOYSTICK, 2, KJM_BUTTON, KJM_JOYLEFT);
    pad->addcontrol("Move Up", KJM_JOYSTICK, 2, KJM_YAXIS, 0);
    p.selectedcontrolset = 1;
    p.rules.name = "Custom";
    p.rules.width = 8;
    p.rules.colours = 5;
    auto level = std::make_unique<CLevelBallGrid>();
    level->name = "shape";
    level->setsize(2, 3);
    level->getcell(1, 2)->kind = 3;
    p.rules.playerorder.items.push_back(std::move(level));
    p.rules.droporder.items.push_back(
        std::make_unique<game_rule_pieceorder_operand>(game_rule_pieceorder_operand::type_delay, 4));
    for (int i = 0; i < 2; ++i) {
        auto a = std::make_unique<game_advsavegame>();
        a->setdescription(i ? "second" : "first");
        a->setfunds(100 * (i + 1));
        a->currentworld = i;
        a->worlds[i].marks[3] = 1;
        f.adventures.push_back(std::move(a));
    }
    for (int i = 0; i < 3; ++i) {
        auto g = std::make_unique<game_gameresult>();
        g->score = 1000 * (i + 1);
        g->gamename = i == 2 ? "last" : "";
        f.results.push_back(std::move(g));
    }
}

using PlayerFile = workdir;

TEST_F(PlayerFile, FreshRecordHasTheStatedSizeMagicAndDefaults) {
    game_playerfile f;
    EXPECT_EQ(f.magictext, magic);
    const game_playerprofile& p = f.profile;
    EXPECT_EQ(p.name, "New Player");
    EXPECT_EQ(p.comment, "Insert your comment here.");
    EXPECT_EQ(p.deathsaying, "Insert your death saying here.");
    EXPECT_EQ(p.skinfile, "paper.skn");
    EXPECT_EQ(p.teamname, "New Team");
    EXPECT_EQ(p.selectedcontrolset, 0);
    ASSERT_EQ(p.getcontrolsetcount(), 1);
    const kjm_controlset* set = p.getcontrolset(0);
    EXPECT_EQ(set->getname(), "Keyboard controls");
    struct binding {
        const char* action;
        int code;
    };
    const binding expected[] = {{"Move Up", 200},   {"Move Left", 203}, {"Move Right", 205}, {"Move Down", 208},
                                {"OK/Rotate", 157}, {"Cancel", 82},     {"Pwrup Sel", 54}};
    ASSERT_EQ(set->getcount(), 7);
    for (int i = 0; i < 7; ++i) {
        const kjm_control* c = set->getcontrol(i);
        EXPECT_EQ(c->getname(), expected[i].action);
        EXPECT_EQ(c->getdevicetype(), KJM_KEYBOARD);
        EXPECT_EQ(c->getdeviceindex(), 0);
        EXPECT_EQ(c->getsubtype(), KJM_BUTTON);
        EXPECT_EQ(c->getcode(), expected[i].code) << expected[i].action;
    }

    ASSERT_EQ(f.save("P00000.PLR"), 0);
    const bytes b = readfile("P00000.PLR");
    EXPECT_EQ(b.size(), 1625u);

    bytes want;
    putraw(want, magic, 41);
    putstr(want, "08/15/02");
    putstr(want, "");
    putstr(want, "Insert your comment here.");
    putstr(want, "Insert your death saying here.");
    putstr(want, "New Player");
    putstr(want, "paper.skn");
    putstr(want, "New Team");
    putint(want, 1);
    putstr(want, "Keyboard controls");
    putint(want, 7);
    for (const binding& e : expected) {
        want.push_back(3);
        putint(want, 0);
        want.push_back(1);
        putint(want, e.code);
        putstr(want, e.action);
    }
    const bytes rules = rulesbytes(p.rules);
    EXPECT_EQ(rules.size(), 1268u);
    want.insert(want.end(), rules.begin(), rules.end());
    putint(want, 0); // selected set
    putint(want, 0); // saved adventures
    putint(want, 0); // game results
    EXPECT_EQ(b, want);
}

TEST_F(PlayerFile, EveryFieldAndListOrderRoundTrips) {
    game_playerfile f;
    fill(f);
    ASSERT_EQ(f.save("P00004.PLR"), 0);
    EXPECT_EQ(f.getfilename(), "P00004.PLR");
    const bytes first = readfile("P00004.PLR");
    EXPECT_EQ(first, recordbytes(f));

    game_playerfile g;
    ASSERT_EQ(g.load("p00004.plr"), 0); // found in any letter case
    EXPECT_EQ(g.getfilename(), "p00004.plr");
    EXPECT_EQ(g.creationdate, "01/02/03");
    EXPECT_EQ(g.getportraitfile(), "port0007.s16");
    const game_playerprofile& p = g.getprofile();
    EXPECT_EQ(p.name, "Ada");
    EXPECT_EQ(p.comment, "likes blue");
    EXPECT_EQ(p.deathsaying, "again!");
    EXPECT_EQ(p.teamname, "Blue Team");
    EXPECT_EQ(p.skinfile, "default.skn");
    ASSERT_EQ(p.getcontrolsetcount(), 2);
    EXPECT_EQ(p.getcontrolset(0)->getname(), "Keyboard controls");
    EXPECT_EQ(p.getcontrolset(1)->getname(), "Pad");
    EXPECT_EQ(p.selectedcontrolset, 1);
    const kjm_control* left = p.getcontrolset(1)->getcontrol(0);
    EXPECT_EQ(left->getdevicetype(), KJM_JOYSTICK);
    EXPECT_EQ(left->getdeviceindex(), 2);
    EXPECT_EQ(left->getcode(), KJM_JOYLEFT);
    EXPECT_EQ(p.getcontrolset(1)->getcontrol(1)->getsubtype(), KJM_YAXIS);
    EXPECT_EQ(p.rules.name, "Custom");
    ASSERT_EQ(p.rules.playerorder.items.size(), 2u);
    ASSERT_EQ(g.adventures.size(), 2u);
    EXPECT_EQ(g.adventures[0]->description, "first");
    EXPECT_EQ(g.adventures[1]->getfunds(), 200);
    EXPECT_EQ(g.adventures[1]->worlds[1].marks[3], 1);
    ASSERT_EQ(g.results.size(), 3u);
    EXPECT_EQ(g.results[0]->score, 1000);
    EXPECT_EQ(g.results[2]->gamename, "last");

    ASSERT_EQ(g.save(""), 0); // to the remembered name
    EXPECT_EQ(readfile("P00004.PLR"), first);
    EXPECT_EQ(files(), std::vector<std::string>({"P00004.PLR"})); // no temporary left
}

TEST_F(PlayerFile, WrongMagicIsRefusedAndTheFileLeftAlone) {
    game_playerfile good;
    ASSERT_EQ(good.save("P00000.PLR"), 0);
    const bytes valid = readfile("P00000.PLR");
    auto variant = [&](size_t at, const char* with, size_t erase) {
        bytes b = valid;
        b.erase(b.begin() + at, b.begin() + at + erase);
        b.insert(b.begin() + at, with, with + std::strlen(with));
        return b;
    };
    struct row {
        const char* what;
        bytes data;
    };
    const row rows[] = {
        {"only the 38 characters", variant(38, "", 3)},
        {"one line feed", variant(38, "\n\x1a", 3)},
        {"no 0x1A", variant(40, "\n", 1)},
        {"carriage returns", variant(38, "\r\n\r\n\x1a", 3)},
        {"capital letter", variant(0, "M", 1)},
        {"another version", variant(19, "1.00", 4)},
        {"empty file", bytes()},
        {"the magic alone", bytes(valid.begin(), valid.begin() + 41)},
    };
    for (const row& c : rows) {
        writefile("P00001.PLR", c.data);
        loglines().clear();
        game_playerfile f;
        f.profile.name = "changed";
        EXPECT_EQ(f.load("P00001.PLR"), -1) << c.what;
        EXPECT_NE(loglines().find("game_playerfile::load"), std::string::npos) << c.what;
        EXPECT_EQ(f.getfilename(), "P00001.PLR") << c.what;
        EXPECT_EQ(f.profile.name, "New Player") << c.what; // the defaults after a failed load
        EXPECT_EQ(f.save(""), -1) << c.what;
        EXPECT_EQ(readfile("P00001.PLR"), c.data) << c.what;
    }
}

TEST_F(PlayerFile, MissingFilesFailToLoadAndReadOnlyOnesLoadButAreNotWritten) {
    game_playerfile f;
    EXPECT_EQ(f.load("P00009.PLR"), -1);
    EXPECT_EQ(f.getfilename(), "P00009.PLR"); // kept even though the open failed
    EXPECT_EQ(f.save(""), 0);                 // nothing was there to lose

    fill(f);
    ASSERT_EQ(f.save("P00002.PLR"), 0);
    const bytes before = readfile("P00002.PLR");
    ASSERT_EQ(::chmod("P00002.PLR", 0444), 0);
    game_playerfile g;
    EXPECT_EQ(g.load("P00002.PLR"), 0);
    EXPECT_EQ(g.adventures.size(), 2u) << "what it holds is read";
    EXPECT_STREQ(g.getwriteproblem().c_str(), "it is read-only");
    EXPECT_EQ(g.save("P00002.PLR"), -1);
    EXPECT_STREQ(g.getproblem().c_str(), "it is read-only");
    game_playerfile other;
    EXPECT_EQ(other.save("P00002.PLR"), -1); // a read-only file is not replaced either
    EXPECT_EQ(readfile("P00002.PLR"), before);
    ASSERT_EQ(::chmod("P00002.PLR", 0644), 0);
    EXPECT_EQ(g.load("P00002.PLR"), 0);
    EXPECT_STREQ(g.getwriteproblem().c_str(), "");
}

// What a player file of each mode says is what is so, for its owner and for root alike (whom
// the system lets read and write anything): one that may be read but not written loads, and
// says it may not be written; one that nobody may read says so, whatever its write bits.
TEST_F(PlayerFile, EachModeOfAPlayerFileSaysWhatIsSo) {
    game_playerfile written;
    fill(written);
    struct Case {
        mode_t mode;
        bool loads;
        const char* problem;      // of the load
        const char* writeproblem; // of the file read
    };
    const Case cases[] = {
        {0644, true, "", ""},
        {0600, true, "", ""},
        {0444, true, "", "it is read-only"},
        {0400, true, "", "it is read-only"},
        {0200, false, "permission is denied", ""},
        {0000, false, "permission is denied", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode);
        ::chmod("P00001.PLR", 0644);
        ASSERT_EQ(written.save("P00001.PLR"), 0);
        const bytes before = readfile("P00001.PLR");
        ASSERT_EQ(::chmod("P00001.PLR", c.mode), 0);
        game_playerfile f;
        EXPECT_EQ(f.load("P00001.PLR"), c.loads ? 0 : -1);
        EXPECT_STREQ(f.getproblem().c_str(), c.problem);
        EXPECT_STREQ(f.getwriteproblem().c_str(), c.writeproblem);
        EXPECT_EQ(f.adventures.size(), c.loads ? 2u : 0u);
        const bool writable = c.loads && !*c.writeproblem;
        f.profile.name = "Changed";
        EXPECT_EQ(f.save(""), writable ? 0 : -1);
        if (!writable) {
            ::chmod("P00001.PLR", 0644);
            EXPECT_EQ(readfile("P00001.PLR"), before) << "left as it was";
        }
    }
    ::chmod("P00001.PLR", 0644);
}

TEST_F(PlayerFile, ASaveAfterAFailedLoadGoesOnlyToAnotherName) {
    game_playerfile good;
    fill(good);
    ASSERT_EQ(good.save("P00003.PLR"), 0);
    bytes damaged = readfile("P00003.PLR");
    damaged.resize(damaged.size() - 10);
    writefile("P00003.PLR", damaged);

    game_playerfile f;
    EXPECT_EQ(f.load("P00003.PLR"), -1);
    f.profile.name = "someone else";
    EXPECT_EQ(f.save(""), -1);
    EXPECT_EQ(f.save("p00003.PLR"), -1); // the same file in another letter case
    EXPECT_EQ(readfile("P00003.PLR"), damaged);
    EXPECT_EQ(f.save("P00005.PLR"), 0);

    // A record that loaded a good file since may save over it.
    ASSERT_EQ(f.load("P00005.PLR"), 0);
    EXPECT_EQ(f.save(""), 0);
}

TEST_F(PlayerFile, EveryTruncationOnDiskFailsAndLeavesTheFile) {
    game_playerfile fresh;
    ASSERT_EQ(fresh.save("P00000.PLR"), 0);
    const bytes valid = readfile("P00000.PLR");
    for (size_t cut = 0; cut < valid.size(); ++cut) {
        writefile("P00001.PLR", valid, cut);
        game_playerfile f;
        ASSERT_EQ(f.load("P00001.PLR"), -1) << "cut at " << cut;
        ASSERT_EQ(readfile("P00001.PLR").size(), cut);
        ASSERT_STREQ(f.getproblem().c_str(),
                     cut < game_playerfile::magiclength ? "it is not a player file" : "it ends early")
            << "cut at " << cut;
    }
}

TEST_F(PlayerFile, EveryTruncationOfAFullRecordFails) {
    game_playerfile f;
    fill(f);
    f.adventures.pop_back(); // one adventure is enough, and keeps the loop quick
    const bytes valid = recordbytes(f);
    for (size_t cut = 0; cut <= valid.size(); ++cut) {
        uti_byteblob blob;
        setblob(blob, valid, cut);
        game_playerfile g;
        const int r = g.load(blob, static_cast<int64_t>(cut));
        ASSERT_EQ(r, cut == valid.size() ? 0 : -1) << "cut at " << cut;
    }
}

// Where the counts of a filled record lie.
struct countoffsets {
    size_t sets, firstbindings, adventures, results;
};

countoffsets offsetsof(const game_playerfile& f, const bytes& valid) {
    size_t tail = 0;
    for (const auto& g : f.results) {
        uti_byteblob b;
        g->save(b);
        tail += static_cast<size_t>(b.getsize());
    }
    countoffsets o{};
    o.results = valid.size() - tail - 4;
    for (const auto& a : f.adventures) {
        uti_byteblob b;
        a->save(b);
        tail += static_cast<size_t>(b.getsize());
    }
    o.adventures = valid.size() - tail - 8;
    o.sets = 41 + 12 + 16 + 14 + 10 + 7 + 15 + 13;
    o.firstbindings = o.sets + 4 + 4 + 17;
    return o;
}

TEST_F(PlayerFile, DamagedCountsAreRefusedBeforeAnythingIsBuilt) {
    game_playerfile f;
    fill(f);
    const bytes valid = recordbytes(f);
    const countoffsets o = offsetsof(f, valid);
    auto get = [&](size_t at) {
        return static_cast<int32_t>(valid[at] | valid[at + 1] << 8 | valid[at + 2] << 16 |
                                    static_cast<uint32_t>(valid[at + 3]) << 24);
    };
    ASSERT_EQ(get(o.sets), 2);
    ASSERT_EQ(get(o.firstbindings), 7);
    ASSERT_EQ(get(o.adventures), 2);
    ASSERT_EQ(get(o.results), 3);
    auto at = [&](size_t offset, int32_t v) {
        bytes b = valid;
        bytes le;
        putint(le, v);
        std::copy(le.begin(), le.end(), b.begin() + static_cast<long>(offset));
        return b;
    };
    struct row {
        const char* what;
        bytes data;
    };
    const row rows[] = {
        {"negative set count", at(o.sets, -1)},
        {"huge set count", at(o.sets, 0x7fffffff)},
        {"more sets than the limit", at(o.sets, game_playerprofile::maxcontrolsets + 1)},
        {"huge binding count", at(o.firstbindings, 0x10000000)},
        {"negative binding count", at(o.firstbindings, -3)},
        {"huge adventure count", at(o.adventures, 0x7fffffff)},
        {"negative adventure count", at(o.adventures, -1)},
        {"one adventure more", at(o.adventures, 3)},
        {"huge result count", at(o.results, 0x7fffffff)},
        {"one result more", at(o.results, 4)},
    };
    for (const row& c : rows) {
        uti_byteblob blob;
        setblob(blob, c.data, c.data.size());
        game_playerfile g;
        EXPECT_EQ(g.load(blob, static_cast<int64_t>(c.data.size())), -1) << c.what;
    }
}

// Each file that does not read says why, and stays as it was; bytes after the record are damage
// too: the next save would cut them off.
TEST_F(PlayerFile, AFileThatDoesNotReadSaysWhyAndIsLeftAsItIs) {
    game_playerfile good;
    fill(good);
    ASSERT_EQ(good.save("P00000.PLR"), 0);
    const bytes valid = readfile("P00000.PLR");
    bytes twice = valid, negative = valid;
    twice.insert(twice.end(), valid.begin(), valid.end());
    bytes more = valid;
    more.push_back(0);
    const size_t results = offsetsof(good, valid).results;
    for (size_t i = 0; i < 4; ++i) negative[results + i] = 0xff;
    struct row {
        const char* what;
        std::function<void()> make;
        const char* why;
    };
    const row rows[] = {
        {"cut", [&] { writefile("P00001.PLR", valid, valid.size() / 2); }, "it ends early"},
        {"zeroed", [&] { writefile("P00001.PLR", bytes(valid.size(), 0)); }, "it is not a player file"},
        {"written twice over itself", [&] { writefile("P00001.PLR", twice); }, "more follows its end"},
        {"one byte more", [&] { writefile("P00001.PLR", more); }, "more follows its end"},
        {"a negative result count", [&] { writefile("P00001.PLR", negative); }, "it is damaged"},
        {"that nobody may read",
         [&] {
             writefile("P00001.PLR", valid);
             ::chmod("P00001.PLR", 0);
         },
         "permission is denied"},
        {"a folder", [] { std::filesystem::create_directory("P00001.PLR"); }, "it is a folder, not a file"},
        {"a pipe", [] { ::mkfifo("P00001.PLR", 0644); }, "it is a pipe, not a file"},
        {"a link in a loop", [] { std::filesystem::create_symlink("P00001.PLR", "P00001.PLR"); },
         "it is a link that leads round in a loop"},
        {"missing", [] {}, "it does not exist"},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("P00001.PLR");
        c.make();
        std::error_code ec;
        const auto kind = std::filesystem::symlink_status("P00001.PLR", ec).type();
        const bytes before = kind == std::filesystem::file_type::regular ? readfile("P00001.PLR") : bytes();
        game_playerfile f;
        EXPECT_EQ(f.load("P00001.PLR"), -1);
        EXPECT_STREQ(f.getproblem().c_str(), c.why);
        if (kind != std::filesystem::file_type::not_found) {
            EXPECT_EQ(f.save(""), -1) << "nothing is written over it";
        }
        EXPECT_EQ(std::filesystem::symlink_status("P00001.PLR", ec).type(), kind);
        if (kind == std::filesystem::file_type::regular) {
            EXPECT_EQ(readfile("P00001.PLR"), before);
        }
        ::chmod("P00001.PLR", 0644);
    }
}

TEST_F(PlayerFile, NewNamesSkipNamesOnDiskInAnyLetterCase) {
    struct row {
        std::vector<std::string> present;
        const char* expected;
    };
    const row rows[] = {
        {{}, "P00000.PLR"},
        {{"P00000.PLR", "P00001.PLR"}, "P00002.PLR"},
        {{"P00001.PLR"}, "P00000.PLR"},
        {{"p00000.plr", "P00001.pLr"}, "P00002.PLR"},
        {{"P00000.PLR.bak", "X00000.PLR"}, "P00000.PLR"},
    };
    for (const row& c : rows) {
        for (const auto& n : files()) std::filesystem::remove_all(n);
        for (const auto& n : c.present) writefile(n, bytes());
        game_playerfile f;
        f.makenewfilename();
        EXPECT_EQ(f.getfilename(), c.expected) << testing::PrintToString(c.present);
    }
    for (const auto& n : files()) std::filesystem::remove_all(n);
    std::filesystem::create_directory("P00000.PLR"); // anything of that name blocks it
    game_playerfile f;
    f.makenewfilename();
    EXPECT_EQ(f.getfilename(), "P00001.PLR");
    EXPECT_EQ(files(), std::vector<std::string>({"P00000.PLR"})); // nothing written
}

TEST_F(PlayerFile, AppendingAResultAddsExactlyOneCopy) {
    game_playerfile f;
    fill(f);
    ASSERT_EQ(f.save("P00000.PLR"), 0);
    const bytes before = readfile("P00000.PLR");

    game_gameresult r;
    r.score = 4242;
    r.scenarioname = "not stored";
    ASSERT_EQ(game_playerfile::appendresult("P00000.PLR", r), 0);
    game_playerfile g;
    ASSERT_EQ(g.load("P00000.PLR"), 0);
    ASSERT_EQ(g.results.size(), 4u);
    EXPECT_EQ(g.results[3]->score, 4242);
    // The file is the old record with the count raised and the one result at its end.
    const bytes after = readfile("P00000.PLR");
    uti_byteblob one;
    r.save(one);
    ASSERT_EQ(after.size(), before.size() + static_cast<size_t>(one.getsize()));
    const size_t count = offsetsof(f, before).results;
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<long>(count), after.begin()));
    EXPECT_EQ(after[count], 4);
    EXPECT_EQ(files(), std::vector<std::string>({"P00000.PLR"}));
}

TEST_F(PlayerFile, AppendingToAFileThatDoesNotLoadWritesNothing) {
    game_playerfile f;
    ASSERT_EQ(f.save("P00000.PLR"), 0);
    bytes damaged = readfile("P00000.PLR");
    damaged[5] = 'X';
    writefile("P00000.PLR", damaged);
    game_gameresult r;
    loglines().clear();
    EXPECT_EQ(game_playerfile::appendresult("P00000.PLR", r), -1);
    EXPECT_NE(loglines().find("game_playerfile::appendresult"), std::string::npos);
    EXPECT_EQ(readfile("P00000.PLR"), damaged);

    EXPECT_EQ(game_playerfile::appendresult("P00007.PLR", r), -1); // no file: none is made
    EXPECT_EQ(files(), std::vector<std::string>({"P00000.PLR"}));
    // A record without a name is written nowhere, and says why.
    game_playerfile nameless;
    nameless.clear();
    EXPECT_EQ(nameless.save(uti_string()), -1);
    EXPECT_STREQ(nameless.getproblem().c_str(), "it has no name");
    EXPECT_EQ(files(), std::vector<std::string>({"P00000.PLR"}));
}

TEST_F(PlayerFile, RemovingControlSetsKeepsTheSelectionOnItsSet) {
    struct row {
        int selected;
        int removed;
        int result;
        int expected;
    };
    // Sets 0, 1, 2.
    const row rows[] = {
        {1, 1, 0, 0}, {1, 0, 0, 0},  {2, 0, 0, 1},   {1, 2, 0, 1}, {0, 0, 0, 0},
        {2, 2, 0, 0}, {1, 3, -1, 1}, {1, -1, -1, 1}, {7, 0, 0, 0},
    };
    for (const row& c : rows) {
        game_playerprofile p;
        p.adddefaultcontrolset()->setname("B");
        p.adddefaultcontrolset()->setname("C");
        p.selectedcontrolset = c.selected;
        const kjm_controlset* was = p.getcontrolset(c.selected);
        EXPECT_EQ(p.removecontrolset(c.removed), c.result);
        EXPECT_EQ(p.selectedcontrolset, c.expected) << c.selected << " " << c.removed;
        if (c.removed != c.selected && was && c.result == 0) {
            EXPECT_EQ(p.getselectedcontrolset(), was);
        }
    }
    game_playerprofile p;
    p.removecontrolset(0);
    EXPECT_EQ(p.getcontrolsetcount(), 0);
    EXPECT_EQ(p.getselectedcontrolset(), nullptr);
    const kjm_controlset* added = p.adddefaultcontrolset();
    EXPECT_EQ(p.getselectedcontrolset(), added);
}

TEST_F(PlayerFile, AStoredSelectionOutsideTheListIsKeptButNotUsed) {
    game_playerfile f;
    f.profile.selectedcontrolset = 5;
    ASSERT_EQ(f.save("P00000.PLR"), 0);
    game_playerfile g;
    ASSERT_EQ(g.load("P00000.PLR"), 0);
    EXPECT_EQ(g.profile.selectedcontrolset, 5);
    EXPECT_EQ(g.profile.getselectedcontrolset(), g.profile.getcontrolset(0));
    ASSERT_EQ(g.save(""), 0);
    EXPECT_EQ(readfile("P00000.PLR"), recordbytes(f));
}

} // namespace
