// The configuration and the high scores in the settings store.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/app_config.h"

namespace {

using app_test::regkey;

// Fixture that keeps two views of one settings key: config loads and saves through its own calls,
// while store reads or plants raw values behind its back. Tests move data between the two and call
// reopensettings when the values must come from the file and not from memory.
class AppConfig : public app_test::AppTest {
protected:
    app_test::bareapp app;
    // Built from app, so it has to stay declared after it: members are initialised in the order of
    // their declaration.
    app_config config{app};

    // Keeps the order of the list, so one comparison checks both which scores are there and how
    // they are ranked.
    std::vector<int> scores() const {
        std::vector<int> out;
        for (const MtdHighScoreEntry& e : config.highscores) out.push_back(e.score);
        return out;
    }
    // A list of entries with these scores, named after their places.
    void fill(const std::vector<int>& list) {
        // Emptied first, so a second fill within one test replaces the list and the places start
        // again at P1.
        config.highscores.clear();
        for (size_t i = 0; i < list.size(); ++i)
            config.highscores.emplace_back(list[i], ("P" + std::to_string(i + 1)).c_str(), "08/15/02", "");
    }
    // Stores a blob as the high scores, with a stored size of its own when size >= 0.
    void storeblob(const uti_byteblob& blob, int64_t size = -1) {
        store->set_binary(regkey, "HighScores", blob.getdataptr(), size_t(blob.getsize()));
        // The size is a value of its own beside the bytes, so the two can be made to disagree. The
        // parameter is 64 bits wide so that 0xFFFFFFFF stays a positive size and is not mistaken
        // for the -1 that asks for the blob's own.
        store->set_dword(regkey, "HighScores_Size", uint32_t(size >= 0 ? size : blob.getsize()));
    }
};

TEST_F(AppConfig, AFreshStoreGivesTheStoredDefaults) {
    config.load();
    EXPECT_EQ(config.screenwidth, 800);
    EXPECT_EQ(config.screenheight, 600);
    EXPECT_EQ(config.colordepth, 16);
    EXPECT_EQ(config.sfxvolume, 100);
    EXPECT_EQ(config.musicvolume, 100);
    EXPECT_EQ(config.detaillevel, 1);
    EXPECT_TRUE(config.fullscreen);
    EXPECT_EQ(config.d3ddeviceguid, plat::device3d_hal_guid);
    EXPECT_EQ(config.ddriverguid, plat::VideoGuid{});
    EXPECT_STREQ(config.getlastplayer().c_str(), "");
    EXPECT_TRUE(config.highscores.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AppConfig, EveryValueSurvivesARestart) {
    config.screenwidth = 1024;
    config.screenheight = 768;
    config.colordepth = 32;
    config.setsfxvolume(35);
    config.setmusicvolume(70);
    config.fullscreen = false;
    config.detaillevel = 0;
    config.d3ddeviceguid = plat::device3d_rgb_guid;
    // Neighbouring parts differ, so two of them swapped on the way to the file or back would fail
    // the comparison.
    config.ddriverguid = plat::VideoGuid{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    config.setlastplayer("P00003.PLR");
    // The two scores of 500 carry the names P2 and P3, so the loop below also notices if equal
    // scores change places.
    fill({900, 500, 500, 20});
    config.highscores[2].portraitfile = "port0004.s16";
    config.save();

    // Reopening the store and loading into a second app_config leaves the file as the source of
    // the values: neither the old store nor the members of config can supply them.
    reopensettings();
    app_config next(app);
    next.load();
    EXPECT_EQ(next.screenwidth, 1024);
    EXPECT_EQ(next.screenheight, 768);
    EXPECT_EQ(next.colordepth, 32);
    EXPECT_EQ(next.sfxvolume, 35);
    EXPECT_EQ(next.musicvolume, 70);
    EXPECT_FALSE(next.fullscreen);
    EXPECT_EQ(next.detaillevel, 0);
    EXPECT_EQ(next.d3ddeviceguid, plat::device3d_rgb_guid);
    EXPECT_EQ(next.ddriverguid, config.ddriverguid);
    EXPECT_STREQ(next.getlastplayer().c_str(), "P00003.PLR");
    // Stops the test on a wrong size, since the loop indexes four entries in both lists.
    ASSERT_EQ(next.highscores.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const MtdHighScoreEntry &a = config.highscores[i], &b = next.highscores[i];
        EXPECT_EQ(a.score, b.score);
        EXPECT_STREQ(a.playername.c_str(), b.playername.c_str());
        EXPECT_STREQ(a.date.c_str(), b.date.c_str());
        EXPECT_STREQ(a.portraitfile.c_str(), b.portraitfile.c_str());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AppConfig, TheHighScoreBlobHasItsStoredForm) {
    config.highscores.emplace_back(1200, "Bob", "08/15/02", "");
    config.fullscreen = true;
    config.save();
    // Numbers are four bytes, low byte first, and a string is its length followed by its
    // characters with no closing zero. Here: count 1, score 1200 (0x04B0, so B0 04 00 00), 3 and
    // "Bob", 8 and the date, then length 0 for the empty portrait. That is 4 + 4 + 7 + 12 + 4 = 31
    // bytes, the size expected below.
    const std::vector<uint8_t> want = {1, 0, 0, 0,   0xB0, 0x04, 0,   0,   3,   0,   0,   0, 'B', 'o', 'b', 8,
                                       0, 0, 0, '0', '8',  '/',  '1', '5', '/', '0', '2', 0, 0,   0,   0};
    EXPECT_EQ(store->get_binary(regkey, "HighScores"), std::optional<std::vector<uint8_t>>(want));
    EXPECT_EQ(store->get_dword(regkey, "HighScores_Size"), std::optional<uint32_t>(31));
    EXPECT_EQ(store->get_dword(regkey, "FullScreen"), std::optional<uint32_t>(1));
    // Any non-zero flag is full screen, and it is written back as 1.
    store->set_dword(regkey, "FullScreen", 7);
    config.load();
    EXPECT_TRUE(config.fullscreen);
    config.save();
    EXPECT_EQ(store->get_dword(regkey, "FullScreen"), std::optional<uint32_t>(1));
}

TEST_F(AppConfig, VolumesAreClampedAndStoredWithoutASoundManager) {
    struct Case {
        int given, stored;
    };
    // The range is 0 to 100 with both ends included: -5 becomes 0, 250 becomes 100, and 0, 42 and
    // 100 pass unchanged.
    for (const Case c : {Case{-5, 0}, Case{250, 100}, Case{0, 0}, Case{100, 100}, Case{42, 42}}) {
        SCOPED_TRACE(c.given);
        config.setsfxvolume(c.given);
        config.setmusicvolume(c.given);
        EXPECT_EQ(config.sfxvolume, c.stored);
        EXPECT_EQ(config.musicvolume, c.stored);
    }
    // Neither saves.
    EXPECT_FALSE(store->get_dword(regkey, "SFXVol").has_value());
}

// Places count from 1, and 0 means that the score does not enter the list. A score of zero or less
// gets no place even when there is room, and a full list takes a score only if it beats the last
// one: against a last score of 100, 100 gets 0 while 101 gets place 10 and pushes the 100 out.
TEST_F(AppConfig, ANewScoreTakesItsPlaceBehindEqualOnesAndTheListKeepsTen) {
    const std::vector<int> ten = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
    struct Case {
        const char* what;
        std::vector<int> before;
        int score;
        int place;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"empty list", {}, 5, 1, {5}},
        {"nothing scored, on an empty list", {}, 0, 0, {}},
        {"below zero, on a short list", {500}, -20, 0, {500}},
        {"appended", {500, 400, 300}, 200, 4, {500, 400, 300, 200}},
        {"behind the equal score", {500, 400, 300}, 400, 3, {500, 400, 400, 300}},
        {"on top", {500, 400, 300}, 501, 1, {501, 500, 400, 300}},
        {"equal to the last of a full list", ten, 100, 0, ten},
        {"below a full list", ten, 50, 0, ten},
        {"into a full list", ten, 101, 10, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 101}},
        {"top of a full list", ten, 2000, 1, {2000, 1000, 900, 800, 700, 600, 500, 400, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.before);
        MtdHighScoreEntry entry(c.score, "New", "08/16/02", "port0001.s16");
        // Asking for the place must leave the list alone: the entry is added right afterwards, and
        // the expected list holds it once.
        EXPECT_EQ(config.placehighscore(entry), c.place);
        config.addhighscore(entry);
        EXPECT_EQ(scores(), c.after);
        // Place 0 has no entry to look at, and place - 1 would wrap to a huge index. The name
        // matters where scores are equal: 500, 400, 400, 300 looks the same whichever 400 is new,
        // and only "New" at place 3 shows that it went behind.
        if (c.place > 0) {
            EXPECT_STREQ(config.highscores[size_t(c.place - 1)].playername.c_str(), "New");
        }
    }
    // A later equal score goes behind the earlier one, and keeps going behind.
    fill({});
    for (const char* name : {"First", "Second", "Third"}) config.addhighscore(MtdHighScoreEntry(10, name, "", ""));
    EXPECT_STREQ(config.highscores[0].playername.c_str(), "First");
    EXPECT_STREQ(config.highscores[2].playername.c_str(), "Third");
}

// Builds a blob: the count, then entries (score, name, date, portrait).
uti_byteblob blobof(int count, const std::vector<MtdHighScoreEntry>& entries) {
    uti_byteblob b;
    // The count is written as given and not taken from entries.size(), so a blob can claim more or
    // fewer entries than it holds.
    b.writeint(count);
    for (const MtdHighScoreEntry& e : entries) e.serialize(b);
    return b;
}

TEST_F(AppConfig, AStoredCountIsNeverTrustedBeyondTheBytesOrTheCapacity) {
    const MtdHighScoreEntry a(300, "Ann", "01/02/03", "port0002.s16"), b(200, "Ben", "01/02/03", ""),
        c(100, "Cy", "01/02/03", "");
    std::vector<MtdHighScoreEntry> twelve;
    // Scores run from 1200 down to 100, so the ten that are kept end at 300.
    for (int i = 0; i < 12; ++i) twelve.emplace_back(1200 - 100 * i, "X", "01/02/03", "");
    uti_byteblob cut = blobof(3, {a, b, c});
    // Cut inside the third entry's name: only the whole entries are kept.
    uti_byteblob third;
    // The third entry takes 26 bytes: 4 for the score, 4 + 2 for "Cy", 4 + 8 for the date and 4
    // for the empty portrait. Without the last 17, 9 remain: the score, the name's length and the
    // "C".
    third.setdata(cut.getdataptr(), cut.getsize() - 17);

    struct Case {
        const char* what;
        uti_byteblob blob;
        int64_t size; // the stored size, -1 for the blob's own
        std::vector<int> scores;
        const char* damage; // what the settings file is told of
    };
    // A wrong count or size is reported but does not cost the entries that are whole. The stored
    // size does not limit the reading either: 18 would end inside the first entry of a 70-byte
    // blob, yet both scores are expected. A garbled entry is left out by itself and the one after
    // it is still read, whereas a negative count gives an empty list.
    const Case cases[] = {
        {"three bytes",
         [] {
             // One byte less than the count itself needs. The length is passed because the text
             // contains zero bytes.
             uti_byteblob x;
             x.writebytes("\1\0\0", 3);
             return x;
         }(),
         -1,
         {},
         "the high-score list is cut short"},
        {"a huge count over two entries",
         blobof(0x7FFFFFFF, {a, b}),
         -1,
         {300, 200},
         "the high-score list claims 2147483647 entries"},
        {"a negative count", blobof(-4, {a, b}), -1, {}, "the high-score list claims -4 entries"},
        {"a count of one over three entries", blobof(1, {a, b, c}), -1, {300}, " bytes follow the last high score"},
        {"more entries than the list keeps",
         blobof(12, twelve),
         -1,
         {1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300},
         "the high-score list claims 12 entries"},
        {"a stored size beyond the stored bytes",
         blobof(3, {a, b}),
         400,
         {300, 200},
         "the high-score list claims 400 bytes but holds "},
        {"a stored size of all bits",
         blobof(2, {a, b}),
         0xFFFFFFFF,
         {300, 200},
         "the high-score list claims 4294967295 bytes but holds "},
        {"a stored size short of the stored bytes",
         blobof(2, {a, b}),
         18,
         {300, 200},
         "the high-score list claims 18 bytes but holds "},
        {"the last entry cut short", third, -1, {300, 200}, "high score 3 of 3 is cut short"},
        {"an entry zeroed", blobof(3, {a, MtdHighScoreEntry(), c}), -1, {300, 100}, "high score 2 of 3 is garbled"},
        {"whole", blobof(3, {a, b, c}), -1, {300, 200, 100}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A leftover entry that load has to replace: a 5 in the result would mean that the old
        // list was kept.
        fill({5});
        storeblob(k.blob, k.size);
        // As the next start finds the file.
        reopensettings();
        const std::string before = readsettings();
        // The time limit catches a loop that runs by the claimed count, over two billion rounds in
        // one case, and not by the bytes present.
        const auto start = std::chrono::steady_clock::now();
        config.load();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(scores(), k.scores);
        // Damage is told to the store, which keeps the file as it was beside it.
        const plat::Settings::ReadReport r = store->read_report();
        EXPECT_EQ(r.whole, k.damage == nullptr);
        if (k.damage) {
            EXPECT_NE(r.first.find(k.damage), std::string::npos) << r.first;
            EXPECT_EQ(r.kept, settingspath + ".damaged");
            EXPECT_EQ(readfile(settingspath + ".damaged"), before);
        }
        // Removed so that the next case has to produce a copy of its own. Where no copy was made,
        // remove just returns false.
        std::filesystem::remove(settingspath + ".damaged");
    }
    // Looks at what the last case loaded, so the whole list has to stay last in the table.
    EXPECT_STREQ(config.highscores[0].portraitfile.c_str(), "port0002.s16");
    EXPECT_TRUE(boxes.empty());
}

// A save stores every value, the high scores with their size, or none of them: a save that
// cannot be written leaves the store and the file as the last good save left them, and says
// which file and why.
TEST_F(AppConfig, ASaveIsOneWriteOfEveryValueOrNone) {
    fill({900, 800});
    config.sfxvolume = 20;
    // The folder must exist before it can be watched, and this save is also the good state that
    // later steps build on.
    ASSERT_EQ(config.save(), 0);
    // Every write of the file makes a temporary file of its own name beside it first: the
    // folder sees how many there are.
    const std::filesystem::path folder = std::filesystem::path(settingspath).parent_path();
    // Non-blocking, so that read fails once the queue is empty and ends the loop in writes; a
    // blocking read would wait there forever.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
    // Reading takes the events off the queue, so a call counts just what came since the call
    // before it.
    auto writes = [&] {
        int n = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < got;) {
                // Records vary in length: a fixed header, then len bytes of name. The next one
                // therefore starts at header plus len, and the buffer is aligned so that the
                // header can be read in place.
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                // The search is pinned to position 0, which makes it a test for the prefix. An
                // event without a name has len 0 and is not counted.
                n += e->len > 0 && std::string(e->name).rfind(".settings.", 0) == 0;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        return n;
    };
    config.musicvolume = 30;
    ASSERT_EQ(config.save(), 0);
    EXPECT_EQ(writes(), 1) << "one save, one write";
    // A save of what is stored already (the end of a run that changed nothing) writes nothing.
    ASSERT_EQ(config.save(), 0);
    EXPECT_EQ(writes(), 0);
    ::close(watch);
    const std::string good = readsettings();
    // Nothing of the folder can be written any more.
    std::filesystem::rename(folder, folder.string() + ".moved");
    // A plain file under the folder's name makes the path unusable, which also holds for root,
    // whom missing write permission would not stop.
    std::ofstream(folder.string()) << "in the way";
    fill({900, 800, 700});
    config.sfxvolume = 70;
    config.setlastplayer("P00004.PLR");
    EXPECT_EQ(config.save(), -1);
    // Called without an object, so the reason for the failed save is kept outside config. The
    // caller's own sentence is put at the end.
    EXPECT_EQ(std::string(app_config::savefailure("Then.").c_str()),
              "The settings file " + settingspath +
                  " could not be written (a folder on its way is not a folder). Then.");
    // The store holds what the last good save wrote, and so does the file.
    EXPECT_EQ(store->get_dword(regkey, "SFXVol"), 20u);
    EXPECT_EQ(store->get_string(regkey, "LastPlayer"), "");
    // The list and its size have to match still: a save that replaced just one of them would show
    // here.
    EXPECT_EQ(store->get_binary(regkey, "HighScores")->size(), store->get_dword(regkey, "HighScores_Size"));
    // The plain file has to go first, because a folder cannot be renamed onto a file.
    std::filesystem::remove(folder);
    std::filesystem::rename(folder.string() + ".moved", folder);
    EXPECT_EQ(readsettings(), good);
    reopensettings();
    app_config next(app);
    next.load();
    EXPECT_EQ(next.sfxvolume, 20);
    EXPECT_EQ(next.highscores.size(), 2u);
    EXPECT_TRUE(boxes.empty()) << "a failed write is the caller's to say";
}

// A read-only settings file that is damaged is said as both, and nothing is copied of it.
TEST_F(AppConfig, AReadOnlyDamagedFileIsToldAsBoth) {
    // Nothing has been saved in this test, so the folder may not be there yet.
    std::filesystem::create_directories(std::filesystem::path(settingspath).parent_path());
    writesettings("[" + std::string(regkey) + "]\nSFXVol=dword:x\n");
    ASSERT_EQ(::chmod(settingspath.c_str(), 0444), 0);
    reopensettings();
    config.load();
    EXPECT_EQ(std::string(app_config::storenotice().c_str()),
              "The settings file " + settingspath +
                  " may not be written (it is read-only), and it is damaged (line 2: not a 32-bit number). The game "
                  "runs with the settings it could read and saves none, so the file stays as it is.");
    EXPECT_FALSE(std::filesystem::exists(settingspath + ".damaged"));
    ::chmod(settingspath.c_str(), 0644);
}

TEST_F(AppConfig, HighScoresSurviveADamagedSettingsFile) {
    fill({900, 800, 700});
    config.sfxvolume = 20;
    config.save();
    const std::string good = readsettings();
    // The edits below use the positions that find returns; a missing text would give npos, and
    // insert or erase would throw.
    ASSERT_NE(good.find("HighScores="), std::string::npos);

    struct Case {
        const char* what;
        std::string text;
        std::vector<int> scores;
        int sfx;
    };
    std::string noise = good;
    // The bad SFXVol line lands in front of the good one, and the expected 20 shows that it
    // neither hides nor replaces the value after it.
    noise.insert(noise.find("SFXVol"), "\x01\xff garbage without an equals sign\nSFXVol=dword:x\n=binary:\n");
    std::string badkey = good;
    badkey.insert(badkey.find("SFXVol"), "[unclosed\n");
    // The explicit length keeps the zero bytes; without it the string would end at the first of
    // them and be empty.
    std::string binary = good + std::string("\0\0\xfe\xff\x7f", 5) + "\n=binary:zz\n";
    // The list's hex cut after its first entry (and the bytes of the second's score).
    std::string cut = good;
    const size_t at = cut.find("HighScores=binary:") + std::string("HighScores=binary:").size();
    // Two hex digits stand for a byte. The sum is the count, the first entry (score, length and
    // "P1", length and date, portrait length) and the second score: 34 bytes, so 68 digits stay
    // and the rest of the line goes.
    cut.erase(at + 2 * (4 + 4 + 4 + 2 + 4 + 8 + 4 + 4), cut.find('\n', at) - at - 2 * (4 + 4 + 4 + 2 + 4 + 8 + 4 + 4));
    std::string lost = good;
    // The + 1 takes the line break too. HighScores_Size does not match the search and stays, so
    // the store has a size without a list.
    lost.erase(lost.find("HighScores="), lost.find('\n', lost.find("HighScores=")) - lost.find("HighScores=") + 1);
    // The volume shows how far the damage reaches: 20 means that the other values were still read,
    // while 100 in the last case is the default, as nothing could be.
    const Case cases[] = {
        {"the file as written", good, {900, 800, 700}, 20},
        {"lines of garbage", noise, {900, 800, 700}, 20},
        {"an unreadable key line: the values after it are the program's own", badkey, {900, 800, 700}, 20},
        {"binary junk at the end", binary, {900, 800, 700}, 20},
        {"the list cut after one entry and a score: only the whole entry", cut, {900}, 20},
        {"the list's line gone", lost, {}, 20},
        {"nothing but junk", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writesettings(c.text);
        reopensettings();
        app_config next(app);
        next.load();
        std::vector<int> got;
        for (const MtdHighScoreEntry& e : next.highscores) got.push_back(e.score);
        EXPECT_EQ(got, c.scores);
        EXPECT_EQ(next.sfxvolume, c.sfx);
        // What was read is written back whole, and reads back the same.
        next.save();
        // A second round through the file shows that the save after the damage left something
        // readable, with the same number of entries and the same volume.
        reopensettings();
        app_config again(app);
        again.load();
        EXPECT_EQ(again.highscores.size(), next.highscores.size());
        EXPECT_EQ(again.sfxvolume, c.sfx);
    }
    EXPECT_TRUE(boxes.empty());
}

} // namespace
