// The real program, headless, given damaged copies of the files it reads: each says what could
// not be read, in the log and in a box where the player sees it, and the settings and player
// files come out of every run as they went in, or kept beside.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_run.h"
#include "engine/fio/fio_file.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/MtdHighScoreEntry.h"
#include "frontend/game_playerfile.h"
#include "game/CLevelBallGrid.h"
#include "game/game_gameresult.h"
#include "game/game_rules.h"
#include "frontend/worldselect_desktop.h"
#include "platform/core/settings.h"
#include "tools/mkdata/theme/planets.h"

namespace {

using app_test::changed;
using app_test::Picture;
using app_test::readfile;
using app_test::readpng;

const char* const settled = "wait 4\nsettle 10\n";
// Where the boxes come up, over the middle of the screen.
constexpr int boxarea[4] = {150, 240, 650, 360};
const std::string settingskey = "Software\\Kite Foundry\\Marbletide";

std::string hex(const uti_byteblob& b) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < b.getsize(); ++i) {
        const unsigned char c = static_cast<unsigned char>(b.getdataptr()[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Where an entry's bytes lie in an archive, found by its name's length and its name: the offset
// and the size; npos when it is not there.
std::pair<size_t, size_t> entryat(const std::string& archive, const std::string& name) {
    const std::string head = std::string(1, char(name.size())) + std::string(3, '\0') + name;
    const size_t at = archive.find(head);
    if (at == std::string::npos || at + head.size() + 4 > archive.size()) return {std::string::npos, 0};
    const size_t data = at + head.size() + 4;
    size_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | uint8_t(archive[data - 4 + size_t(i)]);
    if (data + size > archive.size()) return {std::string::npos, 0};
    return {data, size};
}

class DamagedFilesRun : public app_test::ProgramRun {
protected:
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string bytes(const std::string& name) const { return readfile(path(name)); }
    // The program's log (its /DEBUG file), emptied for the next run.
    std::string takelog() const {
        const std::string log = bytes("OPAL.LOG");
        std::filesystem::remove(path("OPAL.LOG"));
        return log;
    }
    // The box of one run against the screen once it was answered.
    int boxpixels(const std::string& told, const std::string& after) const {
        const Picture a = readpng(path(told)), b = readpng(path(after));
        return changed(a, b, boxarea[0], boxarea[1], boxarea[2], boxarea[3]);
    }
    // What stands at a path: its kind, its permissions and, for a file, its bytes.
    struct Entry {
        std::filesystem::file_type kind;
        std::filesystem::perms perms;
        std::string bytes;
        bool operator==(const Entry&) const = default;
    };
    static Entry entry(const std::string& at) {
        std::error_code ec;
        const std::filesystem::file_status st = std::filesystem::symlink_status(at, ec);
        return {st.type(), st.permissions(),
                st.type() == std::filesystem::file_type::regular ? readfile(at) : std::string()};
    }
    std::string titleentry(const std::string& name) const {
        const std::string title = bytes("title.brx");
        const auto [at, size] = entryat(title, name);
        return at == std::string::npos ? std::string() : title.substr(at, size);
    }
};

// A box, answered with Enter, and the screen after it.
const std::string toldandanswered = "screenshot told.png\nkey press Enter\nsettle 10\nscreenshot after.png\n";

// A long way down, as a user's settings may be: its box breaks the path after its separators and
// grows to hold every line above its OK.
const std::string settingsfile = "a-folder-with-a-rather-long-name/and-another-folder-below-it/settings";

// The settings as the program writes them, with a high-score list of its own stored size.
std::string settingswith(const uti_byteblob& scores, int64_t size) {
    return "# Marbletide settings, written by the program.\n[" + settingskey +
           "]\nLastPlayer=string:P00001.PLR\nSFXVol=dword:40\nHighScores_Size=dword:" + std::to_string(size) +
           "\nHighScores=binary:" + hex(scores) + "\n";
}

TEST_F(DamagedFilesRun, ASettingsFileThatDidNotReadWholeIsKeptBesideAndToldOnce) {
    MtdHighScoreEntry best(500, "Ada", "01/02/03", "PORT0001.s16");
    uti_byteblob scores, short_, garbled;
    scores.writeint(1);
    ASSERT_TRUE(best.serialize(scores));
    // Two entries claimed, one there.
    short_.writeint(2);
    ASSERT_TRUE(best.serialize(short_));
    // A name whose length runs past the list.
    garbled.writeint(1);
    garbled.writeint(500);
    garbled.writeint(0x41414141);
    garbled.writebytes("Ada", 3);
    const std::string written = settingswith(scores, scores.getsize());
    struct Case {
        const char* what;
        std::string text;
        bool values, highscores; // the values read, and the stored list saved again as it was
    };
    const Case cases[] = {
        {"comment and key run together", written.substr(0, 46) + written.substr(47), true, true},
        {"cut inside the high scores", written.substr(0, written.size() - 9), true, false},
        {"zeroed", std::string(written.size(), '\0'), false, false},
        // The high scores are read from what is stored, whatever their size claims.
        {"high scores that claim 4294967295 bytes", settingswith(scores, 4294967295), true, true},
        {"high scores that claim 18 of their bytes", settingswith(scores, 18), true, true},
        {"a high score short", settingswith(short_, short_.getsize()), true, true},
        {"a high score garbled", settingswith(garbled, garbled.getsize()), true, false},
    };
    writeplayer("P00000.PLR", "Ada");
    writeplayer("P00001.PLR", "Brian");
    const std::string ada = bytes("P00000.PLR"), brian = bytes("P00001.PLR");
    settings_ = path(settingsfile);
    std::filesystem::create_directories(std::filesystem::path(settings_).parent_path());
    const std::string kept = settingsfile + ".damaged";
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(settingsfile, c.text);
        // The run ends with quit, which saves the settings.
        ASSERT_EQ(run(settled + toldandanswered, "/DEBUG"), 0);
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        const std::string log = takelog();
        EXPECT_NE(log.find("The settings file " + settings_ + " was damaged ("), std::string::npos) << log;
        // Told once.
        EXPECT_EQ(log.find("told: The settings file"), log.rfind("told: The settings file")) << log;
        EXPECT_EQ(bytes(kept), c.text) << "kept as it was";
        plat::Settings saved(settings_);
        EXPECT_TRUE(saved.read_report().whole);
        EXPECT_EQ(saved.get_string(settingskey, "LastPlayer", ""), c.values ? "P00001.PLR" : "");
        EXPECT_EQ(saved.get_dword(settingskey, "SFXVol", 0), c.values ? 40u : 100u);
        const std::vector<uint8_t> stored =
            saved.get_binary(settingskey, "HighScores").value_or(std::vector<uint8_t>{});
        EXPECT_EQ(stored == std::vector<uint8_t>(scores.getdataptr(), scores.getdataptr() + scores.getsize()),
                  c.highscores);
        EXPECT_EQ(bytes("P00000.PLR"), ada);
        EXPECT_EQ(bytes("P00001.PLR"), brian);
        if (first) {
            // Written whole, the file is read without a word the next time.
            ASSERT_EQ(run(std::string(settled) + "quit\n", "/DEBUG"), 0);
            EXPECT_EQ(takelog().find("The settings file"), std::string::npos);
            first = false;
        }
        std::filesystem::remove(path(kept));
    }
}

// A read-only settings file is read and left as it is; anything but a file under its name (a
// pipe would hold the start until someone wrote into it) is refused at once. Either is said once
// in a box, and nothing is written there, not even at the end.
TEST_F(DamagedFilesRun, ASettingsFileThatMayNotBeWrittenIsLeftAsItIsAndToldOnce) {
    MtdHighScoreEntry best(500, "Ada", "01/02/03", "PORT0001.s16");
    uti_byteblob scores;
    scores.writeint(1);
    ASSERT_TRUE(best.serialize(scores));
    const std::string written = settingswith(scores, scores.getsize());
    settings_ = path(settingsfile);
    std::filesystem::create_directories(std::filesystem::path(settings_).parent_path());
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* said;
    };
    const Case cases[] = {
        {"read-only",
         [&](const std::string& f) {
             std::ofstream(f, std::ios::binary) << written;
             ::chmod(f.c_str(), 0444);
         },
         " may not be written (it is read-only). The game runs with the settings in it and saves none, so the file "
         "stays as it is."},
        {"a pipe", [](const std::string& f) { ::mkfifo(f.c_str(), 0644); },
         " could not be read (it is a pipe, not a file)."},
        {"a folder", [](const std::string& f) { std::filesystem::create_directory(f); },
         " could not be read (it is a folder, not a file)."},
        {"a link in a loop", [](const std::string& f) { std::filesystem::create_symlink(f, f); },
         " could not be read (it is a link that leads round in a loop)."},
        {"a device", [](const std::string& f) { std::filesystem::create_symlink("/dev/null", f); },
         " could not be read (it is a device, not a file)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(settings_);
        c.make(settings_);
        const Entry before = entry(settings_);
        // The volume confirmed in the menus would be saved at once, and the end saves everything.
        ASSERT_EQ(run(settled + toldandanswered + "quit\n", "/DEBUG"), 0);
        const std::string log = takelog();
        EXPECT_NE(log.find("told: The settings file " + settings_ + c.said), std::string::npos) << log;
        EXPECT_EQ(log.find("told: The settings file"), log.rfind("told: The settings file")) << "once";
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        EXPECT_EQ(entry(settings_), before) << "left as it was";
        EXPECT_FALSE(std::filesystem::exists(settings_ + ".damaged"));
    }
    std::filesystem::remove_all(settings_);
}

// Another user's settings file in a folder this user may write, of mode 0644 or one this user's
// group may write: the program, run as this user, reads it, says that it may not write it, and
// leaves it as it is (its owner, its mode and its bytes), even at the end, where it saves
// everything. Written, it would become this user's, and its owner would be shut out of it.
TEST_F(DamagedFilesRun, AnotherUsersSettingsFileIsReadAndLeftAsItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the program as one user on another's file";
    constexpr uid_t self = 65534;
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Case cases[] = {
        {"theirs alone", 1234, 1234, 0644},
        {"their group's, which is this user's", 65533, self, 0664},
    };
    MtdHighScoreEntry best(500, "Ada", "01/02/03", "PORT0001.s16");
    uti_byteblob scores;
    scores.writeint(1);
    ASSERT_TRUE(best.serialize(scores));
    settings_ = path(settingsfile);
    std::filesystem::create_directories(std::filesystem::path(settings_).parent_path());
    // Every folder on the way is this user's to write in.
    for (std::filesystem::path p = std::filesystem::path(settings_).parent_path(); p.string().size() >= dir_.size();
         p = p.parent_path())
        ASSERT_EQ(::chmod(p.c_str(), 0777), 0) << p;
    // A player of this user's own: no welcome comes up in place of the volume window.
    writeplayer("P00000.PLR", "Ada");
    ASSERT_EQ(::chown(path("P00000.PLR").c_str(), self, self), 0);
    // The volume moved in its window is saved at once, and the end saves everything.
    const std::string script = std::string(settled) + toldandanswered +
                               "key press Escape (ESC)\nsettle 10\nmouse click 460 272\nsettle 10\n"
                               "screenshot volume.png\nkey press Enter\nsettle 10\nquit\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(settingsfile, settingswith(scores, scores.getsize()));
        ASSERT_EQ(::chown(settings_.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(settings_.c_str(), c.mode), 0);
        const Entry before = entry(settings_);
        runas_ = self;
        ASSERT_EQ(run(script, "/DEBUG"), 0);
        runas_ = 0;
        const std::string log = takelog();
        const std::string told = "told: The settings file " + settings_ +
                                 " may not be written (it belongs to another user). The game runs with the settings "
                                 "in it and saves none, so the file stays as it is.";
        EXPECT_NE(log.find(told), std::string::npos) << log;
        EXPECT_NE(log.find("title_mussoundwin: told: The settings file " + settings_ +
                           " could not be written (it belongs to another user)."),
                  std::string::npos)
            << "the volume's save, where it was confirmed";
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        EXPECT_EQ(entry(settings_), before) << "the bytes and the permissions as they were";
        struct stat st {};
        ASSERT_EQ(::stat(settings_.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner) << "still the other user's file";
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_FALSE(std::filesystem::exists(settings_ + ".damaged"));
    }
}

// A volume that cannot be saved (the settings are read-only), its window closed with Escape while
// the slider is still held: the box comes as the window goes, on the title screen and in the game
// (which goes on once it is answered).
TEST_F(DamagedFilesRun, AVolumeThatCannotBeSavedIsToldAsItsWindowGoesWithTheSliderHeld) {
    settings_ = path(settingsfile);
    std::filesystem::create_directories(std::filesystem::path(settings_).parent_path());
    write(settingsfile, "[" + settingskey + "]\nSFXVol=dword:40\n");
    ASSERT_EQ(::chmod(settings_.c_str(), 0444), 0);
    writeplayer("P00000.PLR", "Ada");
    ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
    std::filesystem::copy_file(app_test::paperskin(), path("paper.skn"));
    struct Case {
        const char* who;
        std::string open; // up to the volume window
        int y;            // of the music slider
    };
    const Case cases[] = {
        {"title_mussoundwin", "key press Escape (ESC)\nsettle 10\n", 272},
        {"game_menuwin", "mouse click 680 64\nwait 200\nkey press Escape (ESC)\nsettle 10\n", 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const std::string y = std::to_string(c.y);
        ASSERT_EQ(run(std::string(settled) + "key press Enter\nsettle 10\n" + c.open + "mouse move 400 " + y +
                          "\nmouse down left\nwait 2\nmouse move 460 " + y +
                          "\nwait 2\nkey press Escape (ESC)\nsettle 10\nscreenshot held.png\nmouse up left\n"
                          "key press Enter\nwait 10\nscreenshot after.png\nquit\n",
                      "/DEBUG"),
                  0);
        const std::string log = takelog();
        const std::string told =
            std::string(c.who) + ": told: The settings file " + settings_ +
            " could not be written (it is read-only). The volume applies now, but is not kept for the next start.";
        EXPECT_NE(log.find(told), std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        EXPECT_EQ(log.find(told), log.rfind(told)) << "once";
        EXPECT_GT(boxpixels("held.png", "after.png"), 1000) << "the box";
    }
    ::chmod(settings_.c_str(), 0644);
}

TEST_F(DamagedFilesRun, APlayerFileThatCannotBeReadIsNamedInABoxAndLeftAsItIs) {
    // The first start's screen, to compare with.
    ASSERT_EQ(run(std::string(settled) + "screenshot welcome.png\n"), 0);
    const Picture welcome = readpng(path("welcome.png"));
    writeplayer("P00000.PLR", "Ada");
    const std::string whole = bytes("P00000.PLR");
    const std::string file = path("P00000.PLR");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* why;
    };
    const Case cases[] = {
        {"cut", [&] { write("P00000.PLR", whole.substr(0, whole.size() / 2)); }, "it ends early"},
        {"zeroed", [&] { write("P00000.PLR", std::string(whole.size(), '\0')); }, "it is not a player file"},
        {"that nobody may read",
         [&] {
             write("P00000.PLR", whole);
             ::chmod(file.c_str(), 0);
         },
         "permission is denied"},
        // The next save would have cut off what follows.
        {"written twice over itself", [&] { write("P00000.PLR", whole + whole); }, "more follows its end"},
        {"a folder", [&] { std::filesystem::create_directory(file); }, "it is a folder, not a file"},
        {"a link in a loop", [&] { std::filesystem::create_symlink("P00000.PLR", file); },
         "it is a link that leads round in a loop"},
        {"a pipe", [&] { ::mkfifo(file.c_str(), 0644); }, "it is a pipe, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file);
        c.make();
        const Entry before = entry(file);
        ASSERT_EQ(run(settled + toldandanswered, "/DEBUG"), 0);
        const std::string log = takelog();
        EXPECT_NE(log.find(std::string("The player file P00000.PLR could not be read (") + c.why +
                           "). It was left as it is."),
                  std::string::npos)
            << log;
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        // With no player that reads, the welcome follows, as on a first start.
        EXPECT_EQ(changed(readpng(path("after.png")), welcome, 0, 0, 800, 600), 0);
        EXPECT_EQ(entry(file), before) << "left as it was";
        ::chmod(file.c_str(), 0644);
    }
    std::filesystem::remove_all(file);

    // A read-only player file is read: its player is listed and nothing is said, until something
    // is to be written to it.
    writeplayer("P00000.PLR", "Ada");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(run(std::string(settled) + "screenshot told.png\nsettle 10\nscreenshot after.png\n", "/DEBUG"), 0);
    ::chmod(file.c_str(), 0644);
    const std::string readonly = takelog();
    EXPECT_EQ(readonly.find("could not be read"), std::string::npos) << readonly;
    EXPECT_GT(changed(readpng(path("told.png")), welcome, 20, 60, 550, 170), 2000) << "Ada's row";
    EXPECT_EQ(boxpixels("told.png", "after.png"), 0) << "no box";
    std::filesystem::remove_all(file);

    // Beside a player that reads: the box, then that player's list and no welcome.
    writeplayer("P00001.PLR", "Brian");
    write("P00000.PLR", whole.substr(0, 50));
    const std::string brian = bytes("P00001.PLR");
    ASSERT_EQ(run(settled + toldandanswered, "/DEBUG"), 0);
    EXPECT_NE(takelog().find("The player file P00000.PLR could not be read (it ends early)."), std::string::npos);
    EXPECT_GT(boxpixels("told.png", "after.png"), 1000);
    EXPECT_GT(changed(readpng(path("after.png")), welcome, 20, 60, 550, 170), 2000) << "Brian's row";
    EXPECT_EQ(bytes("P00000.PLR"), whole.substr(0, 50));
    EXPECT_EQ(bytes("P00001.PLR"), brian);
}

TEST_F(DamagedFilesRun, WithoutItsTitleScreenTheProgramSaysWhereItLookedAndEndsWith253) {
    keepstderr_ = true;
    const std::string title = bytes("title.brx");
    const auto [at, size] = entryat(title, "newdesktop2.sre");
    ASSERT_NE(at, std::string::npos);
    // The entry under another name, and its bytes zeroed.
    std::string renamed = title, zeroed = title;
    renamed[at - 5] = 'x';
    std::fill(zeroed.begin() + long(at), zeroed.begin() + long(at + size), '\0');
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* said;
        bool box; // drawn by the window system: it has its font
    };
    const Case cases[] = {
        {"no title.brx", [&] { std::filesystem::remove(path("title.brx")); }, "there is no title.brx in ", true},
        {"no data at all (the source folder)",
         [&] {
             std::filesystem::remove(path("title.brx"));
             std::filesystem::remove(path("system.fnt"));
         },
         "there is no title.brx in ", false},
        {"not an archive", [&] { write("title.brx", "not an archive"); }, "cannot show its title screen", true},
        {"cut", [&] { write("title.brx", title.substr(0, title.size() / 3)); }, "newdesktop2.sre of title.brx", true},
        {"no desktop", [&] { write("title.brx", renamed); }, "newdesktop2.sre", true},
        {"desktop zeroed", [&] { write("title.brx", zeroed); }, "newdesktop2.sre", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(app_test::copygamedata(dir_));
        c.damage();
        std::filesystem::remove(path("box.png"));
        EXPECT_EQ(run(std::string(settled) + "screenshot box.png\nquit\n", "/DEBUG"), 253);
        const std::string err = bytes("stderr.txt");
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(err.find(" in " + dir_), std::string::npos) << err;
        EXPECT_NE(err.find("the game with ./play in its source folder"), std::string::npos) << err;
        EXPECT_NE(takelog().find(c.said), std::string::npos);
        // Without a font the system's box says it (standard error here) and the program ends.
        const Picture box = readpng(path("box.png"));
        EXPECT_EQ(box.width == 800 && box.anylit(boxarea[1], boxarea[3]), c.box);
    }
}

// Without its font no screen of the program could say a word: the system's box says why, and the
// program ends before any screen, with the status of a title.brx it cannot read (253).
TEST_F(DamagedFilesRun, ADamagedFontIsToldAndTheProgramEndsAsWithoutItsData) {
    keepstderr_ = true;
    const std::string font = bytes("system.fnt");
    struct Case {
        const char* what;
        std::optional<std::string> bytes; // none: no file
        const char* said;
    };
    const std::string unread = "Kite Foundry Opal Toolbox: The font system.fnt in " + dir_ + " could not be read";
    const std::string missing =
        "Kite Foundry Opal Toolbox: There is no font system.fnt in " + dir_ + ", so the game cannot show any text.";
    const Case cases[] = {
        {"cut", font.substr(0, font.size() / 2), unread.c_str()},
        {"zeroed", std::string(font.size(), '\0'), unread.c_str()},
        {"followed by a copy of itself", font + font, unread.c_str()},
        {"missing", std::nullopt, missing.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("system.fnt"));
        if (c.bytes) write("system.fnt", *c.bytes);
        std::filesystem::remove(path("title.png"));
        EXPECT_EQ(run(std::string(settled) + "screenshot title.png\nquit\n", "/DEBUG"), 253);
        const std::string log = takelog();
        if (c.bytes) {
            EXPECT_NE(log.find("the default font \"system.fnt\" could not be read"), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("Entered state_titlescreen::init()"), std::string::npos) << "no screen without words";
        EXPECT_FALSE(std::filesystem::exists(path("title.png")));
        // Without a font the box is the system's own: under the headless backend, standard error.
        const std::string err = bytes("stderr.txt");
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(err.find("the game with ./play in its source folder"), std::string::npos) << err;
        if (c.bytes) {
            EXPECT_EQ(bytes("system.fnt"), *c.bytes);
        }
    }
}

TEST_F(DamagedFilesRun, ACustomWorldThatCannotOpenSaysWhyInABox) {
    const std::string whole = titleentry("wrld0001.mcw");
    ASSERT_FALSE(whole.empty());
    // The graph is the world's first entry.
    const auto [graphat, graphsize] = entryat(whole, "medit.tmp");
    ASSERT_NE(graphat, std::string::npos);
    const size_t graphend = graphat + graphsize;
    const auto [mapat, mapsize] = entryat(whole, "map.s16");
    ASSERT_NE(mapat, std::string::npos);
    std::string nomap = whole;
    std::fill(nomap.begin() + long(mapat), nomap.begin() + long(mapat + mapsize), '\0');
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"cut after its graph", whole.substr(0, graphend + 100), "a picture of it is missing"},
        {"cut inside its graph", whole.substr(0, graphend - 20), "its map is missing or damaged"},
        {"zeroed", std::string(whole.size(), '\0'), "its map is missing or damaged"},
        {"its map picture zeroed", nomap, "a picture of it is damaged"},
    };
    writeplayer("P00000.PLR", "Ada");
    const std::string ada = bytes("P00000.PLR");
    // The adventure button, the world's row of the custom list, its Play World.
    const std::string play = std::string(settled) + "mouse click 680 104\nsettle 10\nmouse click 450 196\n" +
                             "mouse click 460 436\nsettle 10\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("CUSTOM.MCW", c.bytes);
        ASSERT_EQ(run(play + toldandanswered, "/DEBUG"), 0);
        const std::string log = takelog();
        EXPECT_NE(
            log.find(std::string("The world CUSTOM.MCW cannot be opened: ") + c.why + ". The file was left as it is."),
            std::string::npos)
            << log;
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        EXPECT_EQ(bytes("CUSTOM.MCW"), c.bytes);
        EXPECT_EQ(bytes("P00000.PLR"), ada);
    }
    // No file at all under its name: listed, and chosen it says what it is.
    std::filesystem::remove(path("CUSTOM.MCW"));
    ASSERT_EQ(::mkfifo(path("CUSTOM.MCW").c_str(), 0644), 0);
    ASSERT_EQ(run(play + toldandanswered, "/DEBUG"), 0);
    EXPECT_NE(takelog().find("The world CUSTOM.MCW cannot be opened: it is a pipe, not a file."), std::string::npos);
    EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
    EXPECT_EQ(entry(path("CUSTOM.MCW")).kind, std::filesystem::file_type::fifo);
}

TEST_F(DamagedFilesRun, ANewPlayerOnDamagedRulesIsToldAndStartsWithTheDefaults) {
    game_rules normal;
    normal.name = "Normal";
    normal.width = 12;
    uti_byteblob b;
    ASSERT_EQ(normal.save(b), 0);
    const std::string record(b.getdataptr(), b.getdataptr() + b.getsize());
    // No colours is what no game plays, not damage: the new player has the rules brought inside.
    normal.colours = 0;
    uti_byteblob z;
    ASSERT_EQ(normal.save(z), 0);
    struct Case {
        const char* what;
        std::string bytes;
        const char* why; // null: the file reads
        int colours;     // of the new player's rules, when it reads
    };
    const Case cases[] = {
        {"whole", record, nullptr, 7},
        {"cut", record.substr(0, 40), "it ends early", 0},
        {"zeroed", std::string(record.size(), '\0'), "more follows its end", 0},
        {"more after its end", record + "more", "more follows its end", 0},
        {"no colours", std::string(z.getdataptr(), z.getdataptr() + z.getsize()), nullptr, 1},
    };
    writeplayer("P00000.PLR", "Ada");
    const std::string ada = bytes("P00000.PLR");
    // New player, then the player setup window's OK.
    const std::string newplayer = std::string(settled) + "mouse click 680 240\nsettle 10\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("normal.rul", c.bytes);
        std::filesystem::remove(path("P00001.PLR"));
        ASSERT_EQ(run(newplayer + toldandanswered + "mouse click 521 370\nsettle 10\n", "/DEBUG"), 0);
        const std::string log = takelog();
        game_playerfile made;
        ASSERT_TRUE(loadplayer("P00001.PLR", made)) << "the new player was made";
        const game_rules& rules = made.getprofile().rules;
        if (c.why) {
            EXPECT_NE(log.find(std::string("The rules file normal.rul could not be read (") + c.why +
                               "). The new player starts with the default rules."),
                      std::string::npos)
                << log;
            EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
            EXPECT_EQ(rules.width, 10);
            EXPECT_EQ(rules.colours, 7);
        } else {
            EXPECT_EQ(log.find("The rules file"), std::string::npos);
            EXPECT_EQ(rules.width, 12);
            EXPECT_EQ(rules.colours, c.colours);
        }
        EXPECT_EQ(bytes("normal.rul"), c.bytes);
        EXPECT_EQ(bytes("P00000.PLR"), ada);
    }
    // No file at all under its name: refused at once, and said the same way.
    std::filesystem::remove(path("normal.rul"));
    std::filesystem::remove(path("P00001.PLR"));
    ASSERT_EQ(::mkfifo(path("normal.rul").c_str(), 0644), 0);
    ASSERT_EQ(run(newplayer + toldandanswered + "mouse click 521 370\nsettle 10\n", "/DEBUG"), 0);
    EXPECT_NE(takelog().find("The rules file normal.rul could not be read (it is a pipe, not a file). The new player "
                             "starts with the default rules."),
              std::string::npos);
    EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
    game_playerfile made;
    EXPECT_TRUE(loadplayer("P00001.PLR", made)) << "the new player was made";
}

// What a finished game keeps cannot be stored: the player file on a full disk (its result, and
// with it the statistics), or the settings on a full disk or read-only (the new high score).
// The summary says which in a box where the player is, a score that the player file could not
// take still enters the high scores, and the files are as they were.
TEST_F(DamagedFilesRun, WhatAGameCannotStoreIsSaidOnTheSummary) {
    ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
    std::filesystem::copy_file(app_test::paperskin(), path("paper.skn"));
    // A long history makes a player file larger than the disk takes; a long value, the settings.
    constexpr long disk = 256 << 10;
    auto history = [](game_playerfile& p) {
        for (int i = 0; i < 1000; ++i) {
            auto g = std::make_unique<game_gameresult>();
            g->score = 1;
            p.results.push_back(std::move(g));
        }
    };
    const std::string plain = "[" + settingskey + "]\nSFXVol=dword:40\n";
    const std::string padded = plain + "Padding=string:" + std::string(300 << 10, 'x') + "\n";
    settings_ = path(settingsfile);
    std::filesystem::create_directories(std::filesystem::path(settings_).parent_path());
    const std::string result = "told: The player file P00000.PLR could not be written (it would grow larger than the "
                               "disk takes). The game is not kept in the player's statistics.";
    auto highscore = [&](const char* why) {
        return "told: The settings file " + settings_ + " could not be written (" + why +
               "). The new high score is not kept.";
    };
    const std::string full = highscore("it would grow larger than the disk takes");
    struct Case {
        const char* what;
        bool longhistory, readonly;
        std::string settings;
        long limit;
        bool scores;      // the game runs its course and makes a high score
        std::string told; // at the end of the game, and after Go back (empty: none)
        std::string afterback;
    };
    const Case cases[] = {
        {"the player file on a full disk", true, false, plain, disk, false, result, ""},
        {"the player file on a full disk, with a high score", true, false, plain, disk, true, result, ""},
        {"the settings on a full disk", false, false, padded, disk, true, "", full},
        {"both on a full disk", true, false, padded, disk, false, result, ""},
        {"both on a full disk, with a high score", true, false, padded, disk, true, result, full},
        {"the settings read-only", false, true, plain, 0, true, "", highscore("it is read-only")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A game that makes no high score may end after 5 seconds; one that does runs its course.
        writeplayer("P00000.PLR", "Ada", [&](game_playerfile& p) {
            if (!c.scores) p.profile.rules.timelimit = 5;
            if (c.longhistory) history(p);
        });
        std::filesystem::remove_all(settings_);
        write(settingsfile, c.settings);
        if (c.readonly) ::chmod(settings_.c_str(), 0444);
        const Entry ada = entry(path("P00000.PLR")), settings = entry(settings_);
        fsizelimit_ = c.limit;
        std::string script = settled;
        // The read-only settings are told first, on the title screen.
        if (c.readonly) script += "key press Enter\nsettle 10\n";
        // Pictures only when the disk takes them: the box over the summary as the player sees it.
        const std::string answer = c.limit ? "key press Enter\nsettle 10\n" : toldandanswered;
        script += std::string("mouse click 680 64\n") + (c.scores ? "wait 12000\n" : "wait 1500\n") + "settle 10\n" +
                  (c.told.empty() ? "" : answer) + "mouse click 252 512\nsettle 10\n" +
                  (c.afterback.empty() ? "" : answer) + "quit\n";
        std::filesystem::remove(path("told.png"));
        ASSERT_EQ(run(script, "/DEBUG"), 0);
        fsizelimit_ = 0;
        if (!c.limit) {
            EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        }
        const std::string log = takelog();
        EXPECT_NE(log.find("game_teamlist"), std::string::npos) << "the game was played";
        for (const std::string& told : {c.told, c.afterback})
            if (!told.empty()) {
                EXPECT_NE(log.find(told), std::string::npos) << told << "\n"
                                                             << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
            }
        EXPECT_EQ(log.find("told: The player file") != std::string::npos, !c.told.empty());
        EXPECT_EQ(log.find("The new high score is not kept.") != std::string::npos, !c.afterback.empty());
        EXPECT_EQ(entry(path("P00000.PLR")) == ada, c.longhistory) << "the player file as it was, or the game added";
        if (c.settings == padded || c.readonly) {
            EXPECT_EQ(entry(settings_), settings) << "the settings as they were";
        } else {
            // The high score of a game its player file could not take is kept all the same.
            const std::optional<std::vector<uint8_t>> list =
                plat::Settings(settings_).get_binary(settingskey, "HighScores");
            ASSERT_TRUE(list && list->size() >= 4);
            EXPECT_EQ((*list)[0], c.scores ? 1 : 0) << "the high scores hold the game when it made one";
        }
        ::chmod(settings_.c_str(), 0644);
    }
}

// A game whose summary cannot be shown (its window pack zeroed) and whose player file cannot take
// it: what was not kept is said on the title screen the game goes back to.
TEST_F(DamagedFilesRun, WhatAGameWithoutItsSummaryCannotStoreIsSaidOnTheTitleScreen) {
    ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
    std::filesystem::copy_file(app_test::paperskin(), path("paper.skn"));
    ASSERT_TRUE(app_test::zeroentry(path("title.brx"), "colstats.sre"));
    // A long history makes the player file larger than the disk takes.
    writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) {
        p.profile.rules.timelimit = 5;
        for (int i = 0; i < 1000; ++i) {
            p.results.push_back(std::make_unique<game_gameresult>());
            p.results.back()->score = 1;
        }
    });
    const Entry ada = entry(path("P00000.PLR"));
    fsizelimit_ = 256 << 10;
    const std::string told = "state_titlescreen: told: The player file P00000.PLR could not be written (it would "
                             "grow larger than the disk takes). The game is not kept in the player's statistics.";
    // The summary's refusal names title.brx first, over the finished game.
    ASSERT_EQ(run(std::string(settled) + "mouse click 680 64\nwaitlog colstats.sre in it does not load within 60\n" +
                      "settle 10\nkey press Enter\nwaitlog " + told + " within 60\nsettle 10\n" +
                      "key press Enter\nsettle 10\nquit\n",
                  "/DEBUG"),
              0);
    fsizelimit_ = 0;
    const std::string log = takelog();
    EXPECT_NE(log.find("state_game: there is no game summary"), std::string::npos) << log;
    EXPECT_NE(log.find(told), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_EQ(entry(path("P00000.PLR")), ada) << "the player file as it was";
}

// A rules file that does not read, chosen for a player under Edit player, Rules: it is listed,
// its box says why, and the player's rules stay as they were, in the record and the file.
TEST_F(DamagedFilesRun, ADamagedRulesFileChosenForAPlayerIsToldAndTheRulesStay) {
    game_rules wide;
    wide.name = "Wide";
    wide.width = 30;
    uti_byteblob b;
    ASSERT_EQ(wide.save(b), 0);
    const std::string record(b.getdataptr(), b.getdataptr() + b.getsize());
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"cut", [&](const std::string& f) { std::ofstream(f, std::ios::binary) << record.substr(0, 40); },
         "it ends early"},
        {"zeroed",
         [&](const std::string& f) { std::ofstream(f, std::ios::binary) << std::string(record.size(), '\0'); },
         "more follows its end"},
        {"more after its end", [&](const std::string& f) { std::ofstream(f, std::ios::binary) << record + "more"; },
         "more follows its end"},
        {"a pipe", [](const std::string& f) { ::mkfifo(f.c_str(), 0644); }, "it is a pipe, not a file"},
    };
    writeplayer("P00000.PLR", "Ada");
    const std::string ada = bytes("P00000.PLR");
    // Edit player, its Rules, the first (and only) rules file, then OK in both windows.
    const std::string script = std::string(settled) +
                               "mouse click 680 280\nsettle 10\nmouse click 597 234\nsettle 10\n" +
                               "mouse click 200 198\nsettle 10\n" + toldandanswered +
                               "mouse click 541 469\nsettle 10\nmouse click 521 370\nsettle 10\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path("worn.rul"));
        c.make(path("worn.rul"));
        const Entry rules = entry(path("worn.rul"));
        ASSERT_EQ(run(script, "/DEBUG"), 0);
        const std::string log = takelog();
        EXPECT_NE(log.find(std::string("The rules file worn.rul could not be read (") + c.why +
                           "). The rules stay as they were."),
                  std::string::npos)
            << log;
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        EXPECT_EQ(bytes("P00000.PLR"), ada) << "the player's rules as they were";
        EXPECT_EQ(entry(path("worn.rul")), rules);
    }
}

// Calls f with the name, offset and size of every entry of an archive's bytes, in order.
void forentries(const std::string& archive, const std::function<void(const std::string&, size_t, size_t)>& f) {
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(archive[at + size_t(i)]);
        return size_t(v);
    };
    size_t at = fio_archivemagiclength + 4;
    for (size_t i = 0, n = word(fio_archivemagiclength); i < n && at + 4 <= archive.size(); ++i) {
        const size_t namelength = word(at);
        const std::string name = archive.substr(at + 4, namelength);
        at += 4 + namelength;
        const size_t size = word(at);
        f(name, at + 4, size);
        at += 4 + size;
    }
}

// A custom level that does not read, or a level of a custom world: the box names the file and
// why, and no game starts on an empty board in its place.
TEST_F(DamagedFilesRun, ADamagedLevelIsNamedInABoxAndNotStarted) {
    CLevelBallGrid level;
    level.setsize(6, 12);
    level.name = "Tiny";
    uti_byteblob b;
    ASSERT_EQ(level.save(b), 0);
    const std::string record(b.getdataptr(), b.getdataptr() + b.getsize());
    std::string badsize = record;
    badsize[8 + 4 + 4 + 4 + 4 + 4 + 4] = char(0xff); // the height, after the texts and the width
    std::string world = titleentry("wrld0001.mcw");
    ASSERT_FALSE(world.empty());
    int levels = 0;
    forentries(world, [&](const std::string& name, size_t at, size_t size) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".med") != 0) return;
        std::fill(world.begin() + long(at), world.begin() + long(at + size), '\0');
        ++levels;
    });
    ASSERT_GT(levels, 0);
    writeplayer("P00000.PLR", "Ada");
    const std::string ada = bytes("P00000.PLR");
    // The adventure button, the custom row, its Play Level (Play World: the same place), and a
    // world's first level on its map.
    const std::string custom =
        std::string(settled) + "mouse click 680 104\nsettle 10\nmouse click 450 196\nmouse click 460 436\nsettle 10\n";
    // On the map the picture never stands still; the start, then its first level.
    const std::string onmap = std::string(settled) +
                              "mouse click 680 104\nsettle 10\nmouse click 450 196\nmouse click 460 436\nwait 60\n" +
                              "mouse click 170 448\nwait 60\nmouse click 464 32\nwait 30\n";
    const std::string answered = "screenshot told.png\nkey press Enter\nwait 20\nscreenshot after.png\n";
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const std::string&)> make;
        const std::string* script;
        const char* said;
    };
    auto put = [](const std::string& bytes) {
        return [bytes](const std::string& f) { std::ofstream(f, std::ios::binary) << bytes; };
    };
    const Case cases[] = {
        {"cut", "CUSTOM.MED", put(record.substr(0, record.size() - 30)), &custom,
         "its file CUSTOM.MED could not be read (it ends early)"},
        {"garbled", "CUSTOM.MED", put(badsize), &custom,
         "its file CUSTOM.MED could not be read (its size of 6 x 255 is outside 1 to 99)"},
        {"more after its end", "CUSTOM.MED", put(record + "x"), &custom,
         "its file CUSTOM.MED could not be read (more follows its end)"},
        {"a pipe", "CUSTOM.MED", [](const std::string& f) { ::mkfifo(f.c_str(), 0644); }, &custom,
         "its file CUSTOM.MED could not be read (it is a pipe, not a file)"},
        {"the levels of a custom world zeroed", "CUSTOM.MCW", put(world), &onmap,
         ".med could not be read (it is not a level)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"CUSTOM.MED", "CUSTOM.MCW"}) std::filesystem::remove_all(path(f));
        c.make(path(c.file));
        const Entry before = entry(path(c.file));
        ASSERT_EQ(run(*c.script + answered, "/DEBUG"), 0);
        const std::string log = takelog();
        const size_t told = log.find("The level could not be started: its file ");
        ASSERT_NE(told, std::string::npos) << log;
        EXPECT_NE(log.find(std::string(c.said) + ".", told), std::string::npos) << log.substr(told, 200);
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        EXPECT_EQ(log.find("state_game::init"), std::string::npos) << "no game";
        EXPECT_EQ(entry(path(c.file)), before);
        EXPECT_EQ(bytes("P00000.PLR"), ada);
    }
}

// A screen whose window pack does not load is not entered: New Adventure says which file is
// damaged in a box, and the dialog and the title screen still answer.
TEST_F(DamagedFilesRun, AScreenWhosePackDoesNotLoadIsNotEnteredAndTheTitleScreenAnswers) {
    const std::string title = bytes("title.brx");
    const auto [at, size] = entryat(title, "world.sre");
    ASSERT_NE(at, std::string::npos);
    std::string zeroed = title;
    std::fill(zeroed.begin() + long(at), zeroed.begin() + long(at + size), '\0');
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"cut inside the pack", title.substr(0, at + size / 2), "it is not in title.brx, which ends early"},
        {"cut at its first byte", title.substr(0, at), "it is not in title.brx, which ends early"},
        {"cut before its name", title.substr(0, at - 20), "it is not in title.brx, which ends early"},
        {"the pack zeroed", zeroed, "it is damaged"},
    };
    writeplayer("P00000.PLR", "Ada");
    // The adventure button, New Adventure, the box answered; Cancel closes the dialog, and the
    // adventure button opens it again.
    const std::string script = std::string(settled) +
                               "mouse click 680 104\nsettle 10\nscreenshot dialog.png\nmouse click 144 436\nwait 30\n"
                               "screenshot told.png\nkey press Enter\nsettle 10\nscreenshot after.png\n"
                               "mouse click 658 433\nsettle 10\nscreenshot title.png\n"
                               "mouse click 680 104\nsettle 10\nscreenshot again.png\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("title.brx", c.bytes);
        ASSERT_EQ(run(script, "/DEBUG"), 0);
        const std::string log = takelog();
        EXPECT_NE(log.find("The file title.brx in " + dir_ + " is damaged: world.sre in it does not load (" + c.why +
                           "), so this screen cannot be shown."),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Entered state_worldselect::init"), std::string::npos) << "no world select";
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        // The dialog stayed under the box, went with Cancel and came back.
        const Picture dialog = readpng(path("dialog.png")), after = readpng(path("after.png"));
        const Picture back = readpng(path("title.png")), again = readpng(path("again.png"));
        EXPECT_GT(changed(after, back, 56, 120, 744, 480), 1000) << "Cancel closed it";
        EXPECT_EQ(changed(dialog, again, 56, 120, 744, 480), 0) << "the title screen opened it again";
        EXPECT_EQ(bytes("title.brx"), c.bytes);
    }
}

// A dialog whose window pack is not in the title archive is not opened: its button says which
// pack and names title.brx, and the title screen still answers, its other dialogs open.
TEST_F(DamagedFilesRun, ADialogWhosePackDoesNotLoadIsNotOpenedAndTheTitleScreenAnswers) {
    const std::string title = bytes("title.brx");
    const auto [at, size] = entryat(title, "psetup.sre");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(entryat(title, "highscr.sre").first, std::string::npos);
    ASSERT_LT(entryat(title, "highscr.sre").first, at) << "a dialog that stays";
    ASSERT_GT(entryat(title, "splayer.sre").first, at) << "a dialog that goes";
    const std::string cut = title.substr(0, at - 20);
    write("title.brx", cut);
    writeplayer("P00000.PLR", "Ada");
    // New player, answered; Adventure, answered; High scores.
    const std::string script = std::string(settled) + "screenshot before.png\nmouse click 680 240\nsettle 10\n" +
                               toldandanswered +
                               "mouse click 680 104\nsettle 10\nscreenshot told2.png\n"
                               "key press Enter\nsettle 10\nscreenshot after2.png\nmouse click 680 416\nsettle 10\n"
                               "screenshot scores.png\n";
    ASSERT_EQ(run(script, "/DEBUG"), 0);
    const std::string log = takelog();
    for (const char* pack : {"psetup.sre", "splayer.sre"})
        EXPECT_NE(log.find("The file title.brx in " + dir_ + " is damaged: " + pack +
                           " in it does not load (it is not in title.brx, which ends early), so this window cannot be "
                           "shown."),
                  std::string::npos)
            << pack << "\n"
            << log;
    EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the first box";
    EXPECT_GT(boxpixels("told2.png", "after2.png"), 1000) << "the second box";
    // Each box went, and nothing stayed in its place; the high scores opened over the screen.
    const Picture before = readpng(path("before.png"));
    EXPECT_EQ(changed(before, readpng(path("after.png")), 0, 200, 560, 600), 0);
    EXPECT_EQ(changed(before, readpng(path("after2.png")), 0, 200, 560, 600), 0);
    EXPECT_GT(changed(before, readpng(path("scores.png")), boxarea[0], boxarea[1], boxarea[2], boxarea[3]), 1000);
    EXPECT_EQ(bytes("title.brx"), cut);
}

// A world of the title archive that does not open: Play Planet says why in a box, and world
// select stays.
TEST_F(DamagedFilesRun, APlanetWhoseWorldDoesNotOpenSaysWhyOnWorldSelect) {
    const std::string title = bytes("title.brx");
    const auto [worldat, worldsize] = entryat(title, "wrld0001.mcw");
    ASSERT_NE(worldat, std::string::npos);
    const auto [graphat, graphsize] = entryat(title.substr(worldat, worldsize), "medit.tmp");
    ASSERT_NE(graphat, std::string::npos);
    std::string nograph = title;
    std::fill(nograph.begin() + long(worldat + graphat), nograph.begin() + long(worldat + graphat + graphsize), '\0');
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"the archive cut inside the world", title.substr(0, worldat + 1000),
         "it is not in title.brx, which ends early"},
        {"its map zeroed", nograph, "its map has no places"},
    };
    writeplayer("P00000.PLR", "Ada");
    const std::string ada = bytes("P00000.PLR");
    // The adventure button, New Adventure, the first planet chosen over one orbit, Play Planet.
    std::string script = std::string(settled) + "mouse click 680 104\nsettle 10\nmouse click 144 436\nwait 30\n";
    for (int i = 0; i <= theme::planet_frames * worldselect_desktop::orbitstep[0] / 2; ++i)
        script += "mouse click 315 300\n";
    script += "mouse click 684 464\nwait 40\nscreenshot told.png\nkey press Enter\nwait 20\nscreenshot after.png\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("title.brx", c.bytes);
        ASSERT_EQ(run(script, "/DEBUG"), 0);
        const std::string log = takelog();
        // The file the player has, and how to mend it.
        EXPECT_NE(log.find(std::string("The world wrld0001.mcw in title.brx cannot be opened: ") + c.why +
                           ". Remove title.brx and start the game with ./play in its source folder"),
                  std::string::npos)
            << log;
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        EXPECT_EQ(log.find("Entered state_map::init"), std::string::npos) << "no map";
        EXPECT_EQ(bytes("title.brx"), c.bytes);
        EXPECT_EQ(bytes("P00000.PLR"), ada);
    }
}

// A skin that does not read is listed as "(cannot be read)"; chosen, it says why and the
// player keeps the skin; a practice game in it names it in its box. The files stay as they were.
TEST_F(DamagedFilesRun, ADamagedSkinIsListedChosenItSaysWhyAndAPracticeInItNamesIt) {
    ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
    std::filesystem::copy_file(app_test::paperskin(), path("paper.skn"));
    const std::string paper = bytes("paper.skn");
    const auto [treeat, treesize] = entryat(paper, "skinedit.tmp");
    ASSERT_NE(treeat, std::string::npos);
    std::string badtree = paper;
    std::fill(badtree.begin() + long(treeat), badtree.begin() + long(treeat + treesize), '\xff');
    // The first explosion's first frame header garbled; a directory that claims 2147483647 entries.
    const auto [exploat, explosize] = entryat(paper, "explosion_resources_explo_1.s16");
    ASSERT_NE(exploat, std::string::npos);
    ASSERT_GT(explosize, 27u + 64u);
    std::string badexplo = paper, manyentries = paper;
    std::fill(badexplo.begin() + long(exploat + 27), badexplo.begin() + long(exploat + 27 + 64), 'Z');
    manyentries.replace(36, 4, std::string("\xff\xff\xff\x7f", 4));
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    auto put = [](const std::string& bytes) {
        return [bytes](const std::string& f) { std::ofstream(f, std::ios::binary) << bytes; };
    };
    const Case cases[] = {
        {"cut before its tree", put(paper.substr(0, treeat - 8)), "it ends early"},
        {"zeroed", put(std::string(paper.size() / 64, '\0')), "it is not a skin"},
        {"its tree garbled", put(badtree), "it is damaged"},
        {"its explosion garbled", put(badexplo), "it is damaged"},
        {"its entry count lies", put(manyentries), "it ends early"},
        {"a pipe", [](const std::string& f) { ::mkfifo(f.c_str(), 0644); }, "it is a pipe, not a file"},
    };
    // Edit player, the second skin's row (after paper.skn), Cancel; a practice game.
    const std::string choose = std::string(settled) +
                               "mouse click 680 280\nsettle 10\nmouse click 180 270\nsettle 10\n" + toldandanswered +
                               "mouse click 625 370\nsettle 10\n";
    const std::string practice = std::string(settled) + "mouse click 680 64\nsettle 10\n" + toldandanswered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path("worn.skn"));
        c.make(path("worn.skn"));
        const Entry skin = entry(path("worn.skn"));
        writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) { p.profile.skinfile = "paper.skn"; });
        const std::string ada = bytes("P00000.PLR");
        ASSERT_EQ(run(choose, "/DEBUG"), 0);
        std::string log = takelog();
        EXPECT_NE(log.find(std::string("The skin worn.skn could not be read (") + c.why +
                           "). The player keeps the skin paper.skn."),
                  std::string::npos)
            << log;
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        EXPECT_EQ(bytes("P00000.PLR"), ada);

        writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) { p.profile.skinfile = "worn.skn"; });
        const std::string inworn = bytes("P00000.PLR");
        ASSERT_EQ(run(practice, "/DEBUG"), 0);
        log = takelog();
        EXPECT_NE(log.find(std::string("no practice game for P00000.PLR: the skin worn.skn could not be read (") +
                           c.why + ")."),
                  std::string::npos)
            << log;
        EXPECT_GT(boxpixels("told.png", "after.png"), 1000) << "the box";
        EXPECT_EQ(log.find("state_game::init"), std::string::npos) << "no game";
        EXPECT_EQ(bytes("P00000.PLR"), inworn);
        EXPECT_EQ(entry(path("worn.skn")), skin);
        EXPECT_EQ(bytes("paper.skn"), paper);
    }
}

// A pipe where the program looks for a file it reads (or the log it writes) would hold the start
// until someone wrote into it, or read from it: each is refused at once, and said where a
// damaged file of its kind is.
TEST_F(DamagedFilesRun, NoStartWaitsOnAPipeWhereAFileShouldBe) {
    keepstderr_ = true;
    struct Case {
        const char* file;
        const char* argument;
        int exitcode;
        const char* said; // on standard error; null: nothing to say there
    };
    const Case cases[] = {
        {"title.brx", "", 253, "title.brx in "},
        {"system.fnt", "", 253, "The font system.fnt in "},
        {"OPAL.LOG", "/DEBUG", 0, nullptr},
        {"title.mp3", "", 0, nullptr},
        {"run.txt", "", 2, "run.txt: the script cannot be read (it is a pipe, not a file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(app_test::copygamedata(dir_));
        std::filesystem::remove(path("run.txt"));
        if (std::string(c.file) != "run.txt") std::ofstream(path("run.txt")) << settled << "quit\n";
        std::filesystem::remove(path(c.file));
        ASSERT_EQ(::mkfifo(path(c.file).c_str(), 0644), 0);
        const auto started = std::chrono::steady_clock::now();
        const std::vector<std::string> args =
            *c.argument ? std::vector<std::string>{c.argument} : std::vector<std::string>{};
        EXPECT_EQ(finish(start(args, path("run.txt"))), c.exitcode);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "at once";
        if (c.said) {
            EXPECT_NE(bytes("stderr.txt").find(c.said), std::string::npos) << bytes("stderr.txt");
        }
        EXPECT_EQ(entry(path(c.file)).kind, std::filesystem::file_type::fifo) << "left as it is";
        std::filesystem::remove(path(c.file));
    }
}

} // namespace
