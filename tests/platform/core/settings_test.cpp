#include "platform/core/settings.h"

#include "platform/core/log.h"
#include "platform/core/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string key = "Software\\Kite Foundry\\Marbletide";

std::vector<std::string> g_settings_log;
void settingscapture(const char* line) { g_settings_log.push_back(line); }

struct SettingsTest : ::testing::Test {
    fs::path dir;
    std::string file;
    void SetUp() override {
        std::string t = mt_test::temp_base() + "/mt_settings_XXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        file = (dir / "marbletide" / "settings").string();
        g_settings_log.clear();
        plat::set_log_function(settingscapture);
    }
    void TearDown() override {
        plat::set_log_function(nullptr);
        fs::remove_all(dir);
    }
    static std::string slurp(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    void put(const std::string& text) {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
};

std::string all_bytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s;
}

TEST_F(SettingsTest, EveryTypeRoundTripsThroughTheFile) {
    const std::string text = "line one\nline two\r\n%41 = [x] #;" + all_bytes();
    const std::vector<uint8_t> blob = {0, 0, '\n', '\r', 0xFF, '=', '%', 0};
    {
        plat::Settings s(file); // its folder does not exist yet
        EXPECT_TRUE(s.set_dword(key, "ScreenXRes", 800));
        EXPECT_TRUE(s.set_dword(key, "Max", 0xFFFFFFFFu));
        EXPECT_TRUE(s.set_string(key, "LastPlayer", "P00001.PLR"));
        EXPECT_TRUE(s.set_string(key, "Odd", text));
        EXPECT_TRUE(s.set_string(key, "Empty", ""));
        EXPECT_TRUE(s.set_binary(key, "HighScores", blob.data(), blob.size()));
        EXPECT_TRUE(s.set_binary(key, "Nothing", nullptr, 0));
        EXPECT_TRUE(s.set_dword("Software\\Other [key]", "=;#[name", 7));
    }
    plat::Settings again(file);
    EXPECT_EQ(again.get_dword(key, "ScreenXRes"), 800u);
    EXPECT_EQ(again.get_dword(key, "Max"), 0xFFFFFFFFu);
    EXPECT_EQ(again.get_string(key, "LastPlayer"), "P00001.PLR");
    EXPECT_EQ(again.get_string(key, "Odd"), text);
    EXPECT_EQ(again.get_string(key, "Empty"), "");
    EXPECT_EQ(again.get_binary(key, "HighScores"), blob);
    EXPECT_EQ(again.get_binary(key, "Nothing"), std::vector<uint8_t>{});
    EXPECT_EQ(again.get_dword("Software\\Other [key]", "=;#[name"), 7u);
    EXPECT_TRUE(g_settings_log.empty()) << g_settings_log.front();

    // Readable as text: one line per value, the key as written.
    const std::string stored = slurp(file);
    EXPECT_NE(stored.find("[Software\\Kite Foundry\\Marbletide]\n"), std::string::npos);
    EXPECT_NE(stored.find("\nScreenXRes=dword:800\n"), std::string::npos);
    EXPECT_NE(stored.find("\nLastPlayer=string:P00001.PLR\n"), std::string::npos);
}

TEST_F(SettingsTest, MissingOrMistypedValuesGiveTheDefault) {
    plat::Settings s(file);
    EXPECT_EQ(s.get_dword(key, "SFXVol", 100), 100u);
    EXPECT_EQ(s.get_string(key, "LastPlayer", ""), "");
    EXPECT_FALSE(s.get_binary(key, "3DDriverGUID"));
    EXPECT_FALSE(fs::exists(file)) << "reading creates nothing";

    ASSERT_TRUE(s.set_string(key, "SFXVol", "loud"));
    ASSERT_TRUE(s.set_dword(key, "Blob", 4));
    EXPECT_EQ(s.get_dword(key, "SFXVol", 100), 100u) << "a string is not a number";
    EXPECT_FALSE(s.get_binary(key, "Blob"));
    EXPECT_FALSE(s.get_dword("Software\\Kite Foundry", "Blob")) << "values belong to one key";
}

TEST_F(SettingsTest, NamesAndKeysIgnoreCaseAndKeepTheirFirstSpelling) {
    plat::Settings s(file);
    ASSERT_TRUE(s.set_dword(key, "FullScreen", 1));
    ASSERT_TRUE(s.set_dword("SOFTWARE\\kite foundry\\MARBLETIDE", "FULLSCREEN", 0));
    EXPECT_EQ(s.get_dword(key, "fullscreen"), 0u);
    const std::string stored = slurp(file);
    EXPECT_NE(stored.find("[Software\\Kite Foundry\\Marbletide]\nFullScreen=dword:0\n"), std::string::npos);
    EXPECT_EQ(stored.find("FULLSCREEN"), std::string::npos);

    // Setting again with another type replaces the value.
    ASSERT_TRUE(s.set_string(key, "fullScreen", "yes"));
    EXPECT_FALSE(s.get_dword(key, "FullScreen"));
    EXPECT_EQ(plat::Settings(file).get_string(key, "FULLSCREEN"), "yes");
}

TEST_F(SettingsTest, MalformedLinesAreSkippedAndLogged) {
    put("# comment\r\n"
        "Stray=dword:1\n" // 2: before any key
        "[Software\\Kite Foundry\\Marbletide]\r\n"
        "ScreenXRes=dword:1024\r\n"
        "no equals sign\n"              // 5
        "ScreenYRes=dword:4294967296\n" // 6: too large
        "SFXVol=dword:-5\n"             // 7
        "MusicVol=word:5\n"             // 8: unknown type
        "HighScores=binary:abc\n"       // 9: odd hex
        "Guid=binary:zz\n"              // 10
        "Bad=string:%4\n"               // 11: cut escape
        "Name%G0=string:x\n"            // 12: bad escape in the name
        "\n"
        "; other comment\n"
        "LastPlayer=string:a=b:c%25\n"
        "ScreenXRes=dword:640\n" // a repeat: the later one counts
        "[broken\n"              // 17
        "Hidden=dword:3\n"       // 18: under the unreadable key
        "[Software\\Other]\n"
        "Ok=binary:00ff\n"
        "Last=string:no newline at the end"); // 21: cut short
    plat::Settings s(file);
    EXPECT_EQ(s.get_dword(key, "ScreenXRes"), 640u);
    EXPECT_EQ(s.get_string(key, "LastPlayer"), "a=b:c%");
    EXPECT_EQ(s.get_binary("Software\\Other", "Ok"), (std::vector<uint8_t>{0, 0xFF}));
    EXPECT_FALSE(s.get_string("Software\\Other", "Last"));
    for (const char* name : {"ScreenYRes", "SFXVol", "MusicVol", "HighScores", "Guid", "Bad", "Hidden"}) {
        EXPECT_FALSE(s.get_dword(key, name)) << name;
        EXPECT_FALSE(s.get_string(key, name)) << name;
        EXPECT_FALSE(s.get_binary(key, name)) << name;
    }
    EXPECT_FALSE(s.get_dword("broken", "Hidden"));

    std::vector<int> lines;
    const std::string prefix = "\nplat::Settings: \"" + file + "\" line ";
    for (const std::string& l : g_settings_log)
        if (l.rfind(prefix, 0) == 0) lines.push_back(std::atoi(l.c_str() + prefix.size()));
    EXPECT_EQ(lines, (std::vector<int>{2, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 21}));

    // The next write keeps every good value.
    ASSERT_TRUE(s.set_dword(key, "DetailLevel", 1));
    plat::Settings again(file);
    EXPECT_EQ(again.get_dword(key, "ScreenXRes"), 640u);
    EXPECT_EQ(again.get_binary("Software\\Other", "Ok"), (std::vector<uint8_t>{0, 0xFF}));
}

// What the program writes: its comment, its one key, values.
const std::string written = "# Marbletide settings, written by the program.\n[" + key +
                            "]\nLastPlayer=string:P00003.PLR\nSFXVol=dword:40\nHighScores=binary:0100000064000000\n";

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
}

TEST_F(SettingsTest, ADamagedFileGivesWhatCanBeReadAndIsKeptBesideBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::string text;
        bool lastplayer, highscores;
    };
    const Case cases[] = {
        {"whole", written, true, true},
        {"comment and key run together", replaced(written, "program.\n[", "program.["), true, true},
        {"a damaged byte in the key", replaced(written, "Kite Foundry", std::string("Kite Fo\x01ndry")), true, true},
        {"the key's bracket lost", replaced(written, "Marbletide]", "Marbletide"), true, true},
        {"cut inside the last value", written.substr(0, written.size() - 6), true, false},
        {"zeroed", std::string(written.size(), '\0'), false, false},
    };
    const std::string copy = file + ".damaged";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool whole = c.text == written;
        put(c.text);
        {
            plat::Settings s(file);
            s.claim_unkeyed(key);
            EXPECT_EQ(s.get_string(key, "LastPlayer").has_value(), c.lastplayer);
            EXPECT_EQ(s.get_dword(key, "SFXVol").has_value(), c.lastplayer);
            EXPECT_EQ(s.get_binary(key, "HighScores").has_value(), c.highscores);
            const plat::Settings::ReadReport r = s.read_report();
            EXPECT_EQ(r.whole, whole);
            EXPECT_TRUE(r.saving);
            EXPECT_EQ(r.kept, whole ? "" : copy);
            EXPECT_EQ(r.first.empty(), whole) << r.first;
            // Kept before the file could be written over, byte for byte.
            EXPECT_EQ(fs::exists(copy), !whole);
            if (!whole) {
                EXPECT_EQ(slurp(copy), c.text);
            }

            ASSERT_TRUE(s.set_dword(key, "MusicVol", 7));
            plat::Settings after(file);
            EXPECT_TRUE(after.read_report().whole) << "written whole again";
            EXPECT_EQ(after.get_string(key, "LastPlayer").has_value(), c.lastplayer);
            EXPECT_EQ(after.get_binary(key, "HighScores").has_value(), c.highscores);
            EXPECT_EQ(after.get_dword(key, "MusicVol"), 7u);
            if (!whole) {
                EXPECT_EQ(slurp(copy), c.text) << "the copy stays";
            }
        }
        // The same damage found again (a run that saved nothing) reuses its copy.
        put(c.text);
        EXPECT_EQ(plat::Settings(file).read_report().kept, whole ? "" : copy);
        EXPECT_FALSE(fs::exists(copy + ".2"));
        fs::remove(copy);
    }
}

// Only a value that changes is written: setting what the file holds, alone or in a batch, leaves
// the file as it is (the same file, not a copy renamed over it), even one that may not be
// written. A file that did not read back whole is written whole at the first set all the same.
TEST_F(SettingsTest, OnlyAChangedValueIsWrittenAndADamagedFileIsMendedAtTheFirstSet) {
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    put(written);
    const ino_t first = inode();
    {
        plat::Settings s(file);
        EXPECT_TRUE(s.set_dword(key, "SFXVol", 40));
        EXPECT_TRUE(s.set_string(key, "lastplayer", "P00003.PLR"));
        plat::Settings::Batch batch(s);
        EXPECT_TRUE(s.set_dword(key, "SFXVol", 40));
        EXPECT_TRUE(s.set_binary(key, "HighScores", "\1\0\0\0\x64\0\0\0", 8));
        EXPECT_TRUE(batch.commit());
        EXPECT_EQ(inode(), first) << "nothing written";
        EXPECT_TRUE(s.set_dword(key, "SFXVol", 41));
        EXPECT_NE(inode(), first);
    }
    EXPECT_EQ(plat::Settings(file).get_dword(key, "SFXVol"), 41u);

    put(written);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    {
        plat::Settings readonly(file);
        EXPECT_TRUE(readonly.set_dword(key, "SFXVol", 40)) << "what it holds is stored";
        EXPECT_FALSE(readonly.set_dword(key, "SFXVol", 41));
    }
    EXPECT_EQ(slurp(file), written);
    fs::remove(file);

    put(replaced(written, "program.\n[", "program.["));
    {
        plat::Settings damaged(file);
        damaged.claim_unkeyed(key);
        EXPECT_TRUE(damaged.set_dword(key, "SFXVol", 40));
        EXPECT_TRUE(plat::Settings(file).read_report().whole) << "written whole again";
        const ino_t mended = inode();
        EXPECT_TRUE(damaged.set_dword(key, "SFXVol", 40));
        EXPECT_EQ(inode(), mended) << "and then only when a value changes";
    }
    EXPECT_EQ(plat::Settings(file).get_string(key, "LastPlayer"), "P00003.PLR");
}

// The key the program names claims the values outside any key once, as each store reads its
// file; with no key named they stay outside.
TEST_F(SettingsTest, TheNamedKeyClaimsValuesOutsideAnyKeyAsEachStoreReads) {
    const std::string lostkey = replaced(written, "Marbletide]", "Marbletide");
    const std::string taken = "outside any key are taken as values of";
    auto claims = [&] {
        return std::count_if(g_settings_log.begin(), g_settings_log.end(),
                             [&](const std::string& l) { return l.find(taken) != std::string::npos; });
    };
    plat::claim_unkeyed_settings(key);
    for (int store = 1; store <= 2; ++store) {
        put(lostkey);
        plat::Settings s(file);
        EXPECT_EQ(s.get_dword(key, "SFXVol"), 40u);
        EXPECT_EQ(s.get_string(key, "LastPlayer"), "P00003.PLR");
        EXPECT_TRUE(s.set_dword(key, "MusicVol", 7));
        EXPECT_EQ(claims(), store) << "once for each store";
    }
    plat::claim_unkeyed_settings("");
    put(lostkey);
    plat::Settings unclaimed(file);
    EXPECT_FALSE(unclaimed.get_dword(key, "SFXVol"));
    EXPECT_EQ(claims(), 2);
}

TEST_F(SettingsTest, AnotherDamageGetsACopyOfItsOwnAndWithoutOneNothingIsWritten) {
    const std::string damaged = written.substr(0, written.size() - 3);
    put(damaged);
    std::ofstream(file + ".damaged") << "someone's older copy";
    EXPECT_EQ(plat::Settings(file).read_report().kept, file + ".damaged.2");
    EXPECT_EQ(slurp(file + ".damaged"), "someone's older copy");
    EXPECT_EQ(slurp(file + ".damaged.2"), damaged);

    // Every name a copy could take holds something else: the file is never written over.
    for (int i = 3; i <= 9; ++i) std::ofstream(file + ".damaged." + std::to_string(i)) << i;
    put(damaged + "x");
    plat::Settings s(file);
    const plat::Settings::ReadReport r = s.read_report();
    EXPECT_FALSE(r.whole);
    EXPECT_FALSE(r.saving);
    EXPECT_EQ(r.kept, "");
    EXPECT_FALSE(s.set_dword(key, "MusicVol", 7));
    EXPECT_EQ(slurp(file), damaged + "x");
}

// The owner of the values finds one damaged (its own form, which the store cannot judge): the
// file as it was read is kept beside once, before anything is written, and then is written.
TEST_F(SettingsTest, ADamageTheOwnerFindsKeepsTheFileAsItWasBeside) {
    put(written);
    plat::Settings s(file);
    EXPECT_TRUE(s.read_report().whole);
    EXPECT_EQ(s.get_binary(key, "HighScores")->size(), 8u);
    s.report_damage("the high scores are damaged");
    plat::Settings::ReadReport r = s.read_report();
    EXPECT_FALSE(r.whole);
    EXPECT_EQ(r.first, "the high scores are damaged");
    EXPECT_EQ(r.kept, file + ".damaged");
    EXPECT_EQ(slurp(file + ".damaged"), written);
    // Told again, or of another damage: the one copy, the first reason.
    s.report_damage("something else");
    EXPECT_EQ(s.read_report().first, "the high scores are damaged");
    EXPECT_FALSE(fs::exists(file + ".damaged.2"));
    ASSERT_TRUE(s.set_dword(key, "SFXVol", 7));
    EXPECT_EQ(slurp(file + ".damaged"), written) << "the copy stays as it was";
    EXPECT_EQ(plat::Settings(file).get_dword(key, "SFXVol"), 7u);

    // Without a file there is nothing to keep.
    plat::Settings fresh((dir / "none" / "settings").string());
    fresh.report_damage("the high scores are damaged");
    EXPECT_TRUE(fresh.read_report().whole);
}

// A read-only file is read, and left as it is: nothing is written over it, and the failed set
// says why.
TEST_F(SettingsTest, AReadOnlyFileIsReadAndNeverWrittenOver) {
    put(written);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    plat::Settings s(file);
    EXPECT_EQ(s.get_dword(key, "SFXVol"), 40u);
    const plat::Settings::ReadReport r = s.read_report();
    EXPECT_TRUE(r.whole);
    EXPECT_TRUE(r.readonly);
    EXPECT_FALSE(r.saving);
    EXPECT_FALSE(s.set_dword(key, "SFXVol", 90));
    EXPECT_EQ(s.write_problem(), "it is read-only");
    EXPECT_EQ(slurp(file), written);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// A read-only file that is damaged as well is read as far as it reads and never written, so
// nothing of it can be lost: no copy is made of it, and the report says both.
TEST_F(SettingsTest, AReadOnlyDamagedFileIsToldAsBothAndCopiedNowhere) {
    put(written + "SFXVol=dword:x\n");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const std::string before = slurp(file);
    plat::Settings s(file);
    EXPECT_EQ(s.get_dword(key, "SFXVol"), 40u);
    s.report_damage("the high scores are damaged");
    const plat::Settings::ReadReport r = s.read_report();
    EXPECT_FALSE(r.whole);
    EXPECT_TRUE(r.readonly);
    EXPECT_EQ(r.unwritable, "it is read-only");
    EXPECT_FALSE(r.saving);
    EXPECT_EQ(r.kept, "");
    EXPECT_NE(r.first.find("not a 32-bit number"), std::string::npos) << r.first;
    EXPECT_FALSE(s.set_dword(key, "SFXVol", 90));
    EXPECT_EQ(slurp(file), before);
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(fs::path(file).parent_path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"settings"});
}

// The values of a batch reach the file together, in the one write of its commit, or none of
// them does and the store holds what it held before.
TEST_F(SettingsTest, ABatchIsOneWriteOfAllItsValuesOrNone) {
    plat::Settings s(file);
    ASSERT_TRUE(s.set_dword(key, "SFXVol", 40));
    const std::string before = slurp(file);
    {
        plat::Settings::Batch batch(s);
        EXPECT_TRUE(s.set_dword(key, "SFXVol", 90));
        {
            plat::Settings::Batch inner(s);
            EXPECT_TRUE(s.set_string(key, "LastPlayer", "P00001.PLR"));
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(s.set_binary(key, "HighScores", "\0\0\0\0", 4));
        // Nothing is written before the commit, and the store answers with the new values.
        EXPECT_EQ(slurp(file), before);
        EXPECT_EQ(s.get_dword(key, "SFXVol"), 90u);
        EXPECT_TRUE(batch.commit());
    }
    plat::Settings reread(file);
    EXPECT_EQ(reread.get_dword(key, "SFXVol"), 90u);
    EXPECT_EQ(reread.get_string(key, "LastPlayer"), "P00001.PLR");
    EXPECT_EQ(reread.get_binary(key, "HighScores")->size(), 4u);

    // A batch left without its commit, and one whose write fails: every value as it was.
    {
        plat::Settings::Batch batch(s);
        s.set_dword(key, "SFXVol", 1);
        s.set_string(key, "New", "x");
    }
    EXPECT_EQ(s.get_dword(key, "SFXVol"), 90u);
    EXPECT_FALSE(s.get_string(key, "New"));
    const std::string committed = slurp(file);
    {
        plat::Settings::Batch batch(s);
        EXPECT_TRUE(s.set_dword(key, "SFXVol", 2));
        EXPECT_TRUE(s.set_string(key, "New", "y"));
        fs::remove_all(fs::path(file).parent_path());
        std::ofstream(fs::path(file).parent_path().string()) << "in the way";
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(s.write_problem(), "a folder on its way is not a folder");
    EXPECT_EQ(s.get_dword(key, "SFXVol"), 90u);
    EXPECT_FALSE(s.get_string(key, "New"));
    fs::remove(fs::path(file).parent_path());
    fs::create_directories(fs::path(file).parent_path());
    ASSERT_TRUE(s.set_dword(key, "Other", 3));
    EXPECT_EQ(plat::Settings(file).get_dword(key, "SFXVol"), 90u) << "the failed batch left nothing behind";
    EXPECT_NE(committed, slurp(file));
}

// Anything but a file under the name is refused at once, said, and never replaced by a file:
// a pipe would otherwise hold the start until someone writes into it.
TEST_F(SettingsTest, AnythingButAFileIsRefusedAtOnceAndNeverWrittenOver) {
    struct Case {
        const char* what;
        void (*make)(const std::string&);
        fs::file_type kind;
        const char* why;
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& f) { ::mkfifo(f.c_str(), 0644); }, fs::file_type::fifo,
         "it is a pipe, not a file"},
        {"a link in a loop", [](const std::string& f) { fs::create_symlink(f, f); }, fs::file_type::symlink,
         "it is a link that leads round in a loop"},
        {"a device", [](const std::string& f) { fs::create_symlink("/dev/null", f); }, fs::file_type::symlink,
         "it is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::path(file).parent_path());
        fs::create_directories(fs::path(file).parent_path());
        c.make(file);
        plat::Settings s(file);
        const plat::Settings::ReadReport r = s.read_report();
        EXPECT_FALSE(r.whole);
        EXPECT_FALSE(r.saving);
        EXPECT_EQ(r.first, c.why);
        EXPECT_FALSE(s.set_dword(key, "SFXVol", 1));
        EXPECT_EQ(fs::symlink_status(file).type(), c.kind);
        EXPECT_FALSE(fs::exists(file + ".damaged"));
    }
}

TEST_F(SettingsTest, EverySetIsWrittenAtOnceWithoutTemporaryFiles) {
    plat::Settings s(file);
    plat::Settings reader_before(file);
    for (uint32_t i = 0; i < 20; ++i) {
        ASSERT_TRUE(s.set_dword(key, "Count", i));
        EXPECT_EQ(plat::Settings(file).get_dword(key, "Count"), i);
    }
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(fs::path(file).parent_path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"settings"});
    // A store reads its file once, on first use.
    EXPECT_EQ(reader_before.get_dword(key, "Count"), 19u);
    put("[" + key + "]\nCount=dword:500\n");
    EXPECT_EQ(reader_before.get_dword(key, "Count"), 19u);
}

TEST_F(SettingsTest, AFailedWriteKeepsTheOldValue) {
    plat::Settings s(file);
    ASSERT_TRUE(s.set_dword(key, "SFXVol", 40));
    // The folder becomes a file: nothing can be written beside the settings any more.
    fs::remove_all(fs::path(file).parent_path());
    std::ofstream(fs::path(file).parent_path().string()) << "in the way";
    EXPECT_FALSE(s.set_dword(key, "SFXVol", 90));
    EXPECT_FALSE(s.set_string(key, "New", "x"));
    EXPECT_EQ(s.write_problem(), "a folder on its way is not a folder");
    EXPECT_EQ(s.get_dword(key, "SFXVol"), 40u);
    EXPECT_FALSE(s.get_string(key, "New"));
}

TEST_F(SettingsTest, AnUnreadableFileIsNeverOverwritten) {
    // A folder where the file should be stands for any file that cannot be read.
    fs::create_directories(file);
    plat::Settings s(file);
    EXPECT_FALSE(s.get_dword(key, "x"));
    EXPECT_FALSE(s.set_dword(key, "x", 1));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(g_settings_log.empty());
}

TEST_F(SettingsTest, InMemoryStoreTouchesNoFile) {
    plat::Settings s;
    EXPECT_EQ(s.path(), "");
    EXPECT_TRUE(s.set_binary(key, "2DDriverGUID", "0123456789abcdef", 16));
    EXPECT_EQ(s.get_binary(key, "2DDriverGUID")->size(), 16u);
}

TEST_F(SettingsTest, WhereTheDefaultStoreLives) {
    struct Env {
        const char *settings, *xdg, *home;
        plat::Backend backend;
        std::string want;
    };
    const Env table[] = {
        {"/x/s", "/cfg", "/home/u", plat::Backend::headless, "/x/s"},
        {"/x/s", nullptr, nullptr, plat::Backend::sdl, "/x/s"},
        {nullptr, "/cfg", "/home/u", plat::Backend::headless, ""},
        {nullptr, "/cfg", "/home/u", plat::Backend::sdl, "/cfg/marbletide/settings"},
        {"", "/cfg", "/home/u", plat::Backend::sdl, "/cfg/marbletide/settings"},
        {nullptr, "", "/home/u", plat::Backend::sdl, "/home/u/.config/marbletide/settings"},
        {nullptr, "relative", "/home/u", plat::Backend::sdl, "/home/u/.config/marbletide/settings"},
    };
    auto setenv_or_unset = [](const char* name, const char* v) {
        if (v)
            setenv(name, v, 1);
        else
            unsetenv(name);
    };
    for (const Env& e : table) {
        setenv_or_unset("MARBLETIDE_SETTINGS", e.settings);
        setenv_or_unset("XDG_CONFIG_HOME", e.xdg);
        setenv_or_unset("HOME", e.home);
        plat::set_backend(e.backend);
        EXPECT_EQ(plat::default_settings_path(), e.want);
    }
    plat::set_backend(plat::Backend::headless);
    unsetenv("MARBLETIDE_SETTINGS");

    // Tests swap the process-wide store for their own.
    plat::Settings mine;
    plat::set_settings(&mine);
    ASSERT_TRUE(plat::settings().set_dword(key, "x", 5));
    EXPECT_EQ(mine.get_dword(key, "x"), 5u);
    plat::set_settings(nullptr);
    EXPECT_EQ(plat::settings().path(), "") << "headless: in memory";
    EXPECT_FALSE(plat::settings().get_dword(key, "x"));
}

} // namespace
