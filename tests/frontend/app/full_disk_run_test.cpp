// The real program on a disk that is full: a small file system (tmpfs) mounted for the test and
// filled to its last byte, so that every write fails as on a full disk ("the disk is full").
// Each save the player confirmed says so where the player is, naming the file, and the files
// are as they were. Mounting needs root: elsewhere these runs are skipped, and the file-size
// limit of the damaged-files runs stands in for the disk.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app_copies.h"
#include "app_run.h"
#include "multiplayer_scripts.h"

namespace {

using app_test::Picture;
using app_test::readfile;
using app_test::readpng;

const std::string settingskey = "Software\\Kite Foundry\\Marbletide";
const std::string full = "the disk is full";

// A small file system mounted at a folder while the object lives, to be filled up.
class FullDisk {
public:
    explicit FullDisk(const std::string& at) : at_(at) {
        std::error_code ec;
        std::filesystem::create_directories(at, ec);
        if (::geteuid() != 0) {
            why_ = "only root may mount a file system";
        } else if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0) {
            why_ = std::string("no tmpfs can be mounted here (") + std::strerror(errno) + ")";
        } else {
            mounted_ = true;
        }
    }
    ~FullDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return at_; }
    // Takes every byte that is left; true when not one more byte goes on the disk.
    bool fill() const {
        const int fd = ::open((at_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        std::vector<char> block(1 << 16, 'f');
        for (size_t n = block.size(); n > 0; n /= 2)
            while (::write(fd, block.data(), n) > 0) {
            }
        ::close(fd);
        const int probe = ::open((at_ + "/probe").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool refused = probe >= 0 && ::write(probe, "x", 1) < 0 && errno == ENOSPC;
        if (probe >= 0) ::close(probe);
        ::unlink((at_ + "/probe").c_str());
        return refused;
    }

private:
    std::string at_;
    std::string why_;
    bool mounted_ = false;
};

// The game's data on the full disk as links to the folder's copies, which take no room there.
void linkdata(const std::string& from, const std::string& to, const std::vector<const char*>& names) {
    for (const char* n : names) std::filesystem::create_symlink(from + "/" + n, to + "/" + n);
}

class FullDiskRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (HasFatalFailure()) return;
        disk_ = std::make_unique<FullDisk>(dir_ + "/disk");
        if (!disk_->mounted()) GTEST_SKIP() << "no full disk can be made: " << disk_->why();
        ASSERT_FALSE(app_test::paperskin().empty()) << "the paper skin could not be drawn";
        std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn");
        linkdata(dir_, disk_->path(), {"system.fnt", "widgets.s16", "title.brx", "paper.skn"});
        // The player plays on: the player file and the settings are on the full disk.
        writeplayer("P00000.PLR", "Ada");
        std::filesystem::copy_file(dir_ + "/P00000.PLR", disk_->path() + "/P00000.PLR");
        std::filesystem::remove(dir_ + "/P00000.PLR");
        settings_ = disk_->path() + "/settings";
        std::ofstream(settings_) << "# Marbletide settings, written by the program.\n[" << settingskey
                                 << "]\nLastPlayer=string:P00000.PLR\nSFXVol=dword:40\nMusicVol=dword:40\n";
        workdir_ = disk_->path();
        ASSERT_TRUE(disk_->fill()) << "the disk takes more";
        player_ = readfile(disk_->path() + "/P00000.PLR");
        stored_ = readfile(settings_);
    }
    void TearDown() override {
        disk_.reset();
        ProgramRun::TearDown();
    }
    std::string at(const std::string& name) const { return dir_ + "/" + name; }
    // The log of the run (its /DEBUG file, in the folder), emptied for the next.
    std::string takelog() const {
        const std::string log = readfile(at("OPAL.LOG"));
        std::filesystem::remove(at("OPAL.LOG"));
        return log;
    }
    // The box over the screen, against the screen once it was answered with Enter: pictures in
    // the folder, off the full disk.
    std::string answered(const std::string& name) const {
        return "settle 10\nscreenshot " + at(name + ".png") + "\nkey press Enter\nsettle 10\nscreenshot " +
               at(name + "-after.png") + "\n";
    }
    int boxpixels(const std::string& name) const {
        const Picture a = readpng(at(name + ".png")), b = readpng(at(name + "-after.png"));
        return app_test::changed(a, b, 150, 200, 650, 400);
    }
    // "The settings file ... could not be written (the disk is full). <then>"
    std::string settingsfailure(const std::string& then) const {
        return "The settings file " + settings_ + " could not be written (" + full + "). " + then;
    }
    std::unique_ptr<FullDisk> disk_;
    std::string player_, stored_;
};

// The Display window's OK, the volume window's sliders, the title screen's Exit and the
// in-game menu's sliders: each save that the disk cannot take is said in a box there; what
// the end of the program cannot save goes to the log and the terminal.
TEST_F(FullDiskRun, EachConfirmedSettingSaysWhereItWasConfirmedThatTheDiskIsFull) {
    keepstderr_ = true;
    struct Case {
        const char* name;
        std::string script; // up to the box
        std::string told;   // in the log
    };
    const std::string volume = "The volume applies now, but is not kept for the next start.";
    const Case cases[] = {
        {"display", "mouse click 680 376\nsettle 10\nmouse click 345 522\n",
         "title_configwin: told: " + settingsfailure("The display settings are not kept for the next start.")},
        // A drag: the box waits until the slider is let go.
        {"volume",
         "key press Escape (ESC)\nsettle 10\n"
         "mouse move 400 272\nmouse down left\nwait 2\nmouse move 460 272\nwait 2\nscreenshot " +
             at("dragging.png") + "\nmouse up left\n",
         "title_mussoundwin: told: " + settingsfailure(volume)},
        {"menu",
         "mouse click 680 64\nwait 200\nkey press Escape (ESC)\nsettle 10\n"
         "mouse move 400 240\nmouse down left\nwait 2\nmouse move 460 240\nwait 2\nscreenshot " +
             at("menu-dragging.png") + "\nmouse up left\n",
         "game_menuwin: told: " + settingsfailure(volume)},
        // The program ends once the box is answered: the screen before it stands for after.
        {"exit",
         "screenshot " + at("exit-after.png") + "\nmouse click 680 568\nsettle 10\nscreenshot " + at("exit.png") +
             "\nkey press Enter\nwait 10\n",
         "state_titlescreen: told: " + settingsfailure("The game ends without keeping its settings.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ends = std::string(c.name) == "exit";
        // Exit ends the program in the middle of the script (3, as the script driver says).
        ASSERT_EQ(run(std::string(mp_test::settled) + c.script + (ends ? "" : answered(c.name) + "quit\n"), "/DEBUG"),
                  ends ? 3 : 0);
        const std::string log = takelog();
        EXPECT_NE(log.find(c.told), std::string::npos) << c.told << "\n"
                                                       << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        EXPECT_EQ(log.find(c.told), log.rfind(c.told)) << "once";
        EXPECT_GT(boxpixels(c.name), 1000) << "the box";
        if (std::string(c.name) == "volume") {
            EXPECT_LT(
                app_test::changed(readpng(at("dragging.png")), readpng(at("volume-after.png")), 150, 200, 650, 400),
                100)
                << "no box while the slider is held";
        }
        EXPECT_NE(
            readfile(at("stderr.txt")).find("marbletide: " + settingsfailure("The settings of this run are not kept.")),
            std::string::npos)
            << "the end's save";
        EXPECT_EQ(readfile(settings_), stored_) << "the settings as they were";
        EXPECT_EQ(readfile(disk_->path() + "/P00000.PLR"), player_);
    }
}

// A game played to its end on the full disk: its summary says that the player file could not
// take it, and once closed, that the settings could not take its high score either.
TEST_F(FullDiskRun, AGameTheDiskCannotKeepSaysWhichOfItsResultAndHighScoreWasLost) {
    const std::string script = std::string(mp_test::settled) + "mouse click 680 64\nwait 12000\n" + answered("result") +
                               "mouse click 252 512\n" + answered("highscore") + "quit\n";
    ASSERT_EQ(run(script, "/DEBUG"), 0);
    const std::string log = takelog();
    for (const std::string& told :
         {"closure_gamesummarywin: told: The player file P00000.PLR could not be written (" + full +
              "). The game is not kept in the player's statistics.",
          "closure_gamesummarywin: told: " + settingsfailure("The new high score is not kept.")})
        EXPECT_NE(log.find(told), std::string::npos) << told << "\n"
                                                     << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_GT(boxpixels("result"), 1000) << "the box over the summary";
    EXPECT_GT(boxpixels("highscore"), 1000) << "the box as the summary closes";
    EXPECT_EQ(readfile(settings_), stored_);
    EXPECT_EQ(readfile(disk_->path() + "/P00000.PLR"), player_);
}

// A network game whose result one computer's player file cannot take, its disk being full:
// that computer says so in a box, naming the file, on its results screen or, when the results
// pack is damaged too, on the title screen it goes on to; the file is as it was, and the other
// computer keeps its player's game.
struct Unkept {
    const char* name;
    bool damagedresults; // the joiner's results pack zeroed
    const char* teller;
};

const Unkept unkept[] = {
    {"OnTheResultsScreen", false, "state_closure"},
    {"OnTheTitleScreenWithoutTheResultsScreen", true, "state_titlescreen"},
};

void PrintTo(const Unkept& u, std::ostream* os) { *os << u.name; }

class FullDiskCopies : public app_test::ProgramCopies, public ::testing::WithParamInterface<Unkept> {};

TEST_P(FullDiskCopies, ANetworkResultTheDiskCannotTakeIsSaid) {
    using namespace mp_test;
    const Unkept& c = GetParam();
    app_test::Copy& host = add("HOST", "Ada", "", 3, 300);
    host.findsnothing = true;
    app_test::Copy& join = add("JOIN", "Brian", "", 3, 200);
    FullDisk disk(join.dir + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "no full disk can be made: " << disk.why();
    if (c.damagedresults) {
        ASSERT_TRUE(app_test::zeroentry(join.file("title.brx"), "gcomp.sre"));
    }
    linkdata(join.dir, disk.path(), {"system.fnt", "widgets.s16", "title.brx", "default.skn"});
    std::filesystem::copy_file(join.file("P00000.PLR"), disk.path() + "/P00000.PLR");
    std::filesystem::remove(join.file("P00000.PLR"));
    join.workdir = disk.path();
    ASSERT_TRUE(disk.fill()) << "the disk takes more";
    const std::string brian = readfile(disk.path() + "/P00000.PLR");

    const std::string teams = std::string(newteam) + createteam;
    // Without its results screen the joiner first says that, then goes on to the title screen.
    const std::string noresults = c.damagedresults
                                      ? "waitlog gcomp.sre in it does not load within 120\nsettle 10\nkey press Enter\n"
                                      : resultsshown;
    start(host, std::string(settled) + multiplayer + loopbackrow + connectionok + hostbutton + "settle 10\n" + hostok +
                    reachedconfig + "mark insession\n" + teams + readywith({"Brian"}) + gamestarted + resultsshown +
                    "waitlog the statistics of \"Brian\" came in. within 60\n" +
                    "mark done\nwaitfile ../JOIN/done within 120\nquit\n");
    start(join, std::string(settled) + multiplayer + loopbackrow + "waitfile " + host.file("insession") +
                    " within 60\n" + connectionok + firstsession + joinbutton + reachedconfig + teams +
                    readywith({"Ada"}) + gamestarted + noresults + "waitlog " + c.teller +
                    ": told: within 60\nsettle 10\nscreenshot " + join.file("told.png") +
                    "\nkey press Enter\nsettle 10\nscreenshot " + join.file("after.png") + "\nmark " +
                    join.file("done") + "\nwaitfile " + host.file("done") + " within 120\nquit\n");
    ASSERT_TRUE(finish());
    const std::string told = std::string(c.teller) + ": told: The player file P00000.PLR could not be written (" +
                             full + "). The game is not kept in the player's statistics.";
    EXPECT_TRUE(join.logged(told)) << join.log();
    EXPECT_EQ(join.logged("state_closure::init():  Entered..."), !c.damagedresults);
    EXPECT_FALSE(host.logged("told:"));
    EXPECT_GT(app_test::changed(join.picture("told.png"), join.picture("after.png"), 150, 200, 650, 400), 1000)
        << "the box";
    EXPECT_EQ(readfile(disk.path() + "/P00000.PLR"), brian) << "the full disk's player file as it was";
    game_playerfile ada;
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(host.dir);
    EXPECT_EQ(ada.load("P00000.PLR"), 0);
    std::filesystem::current_path(back);
    EXPECT_EQ(ada.results.size(), 1u) << "the other computer keeps its game";
}

INSTANTIATE_TEST_SUITE_P(FullDisk, FullDiskCopies, ::testing::ValuesIn(unkept),
                         [](const ::testing::TestParamInfo<Unkept>& p) { return std::string(p.param.name); });

} // namespace
