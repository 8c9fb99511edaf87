#pragma once
// The real program started headless in a scratch game folder with a script, the player files it
// reads written by the program's own code, and the pictures it recorded read back.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_data.h"
#include "frontend/game_playerfile.h"
#include "gtest/gtest.h"
#include "support/png_file.h"
#include "support/temp_folder.h"

namespace app_test {

using mt_test::readfile;

// A picture of the screen that the program wrote, with what the suites measure of it.
struct Picture : mt_test::RgbPicture {
    int brightness(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return rgb[i] + rgb[i + 1] + rgb[i + 2];
    }
    // The average brightness (0..765) over every second pixel of every second row, which the
    // logo's thinnest lines still reach.
    double mean() const {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < width; x += 2, ++n) sum += brightness(x, y);
        return n ? sum / n : 0;
    }
    bool anylit(int top, int bottom) const {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x)
                if (brightness(x, y) > 0) return true;
        return false;
    }
};

// How many pixels of the box differ between two pictures of the screen.
inline int changed(const Picture& a, const Picture& b, int left, int top, int right, int bottom) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return -1;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += a.brightness(x, y) != b.brightness(x, y);
    return n;
}

// A box of the screen: left, top, right, bottom (the right and bottom edges outside it).
struct Box {
    int left, top, right, bottom;
};
inline int changed(const Picture& a, const Picture& b, const Box& box) {
    return changed(a, b, box.left, box.top, box.right, box.bottom);
}
// The pixels of the box brighter than the level (0..765): light text on a dark panel.
inline int brighter(const Picture& p, const Box& box, int level) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) n += p.brightness(x, y) > level;
    return n;
}

// An empty picture when the file is not one the program wrote.
inline Picture readpng(const std::string& path) {
    Picture p;
    static_cast<mt_test::RgbPicture&>(p) = mt_test::readpng(path);
    return p;
}

// What keeps a run of the program from going on for ever; not a measure of the machine, which
// on a busy day gives a run a small share of its time. A run stops for good at the latest when
// it has used cpuseconds of the processor (one that spins for ever) or, only much later, when
// wallseconds have passed (one that waits for ever, using none).
class RunGuard {
public:
    static constexpr int cpuseconds = 120;
    static constexpr int wallseconds = 900;

    explicit RunGuard(pid_t pid)
        : pid_(pid), end_(std::chrono::steady_clock::now() + std::chrono::seconds(wallseconds)) {}
    // Why the run is to be stopped; empty while it may go on.
    std::string exceeded() const {
        const double used = cpuused(pid_);
        if (used > cpuseconds) return "it used " + std::to_string(int(used)) + " s of the processor";
        if (std::chrono::steady_clock::now() > end_)
            return "it was still running after " + std::to_string(wallseconds) + " s";
        return std::string();
    }
    // The seconds of processor time the process has used so far (user and system), from
    // /proc/PID/stat; 0 when it cannot be read.
    static double cpuused(pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The fields after the name in parentheses (which may hold blanks) begin with the third.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream fields(stat.substr(close + 1));
        std::string f;
        unsigned long long utime = 0, stime = 0;
        for (int field = 3; field <= 15 && fields >> f; ++field) {
            if (field == 14) utime = std::strtoull(f.c_str(), nullptr, 10);
            if (field == 15) stime = std::strtoull(f.c_str(), nullptr, 10);
        }
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    // In a child before exec: it is killed when the test's process ends, however that ends (a
    // timeout of the test runner included), so that no copy outlives its test.
    static void diewithparent(pid_t parent) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(122);
    }

private:
    pid_t pid_;
    std::chrono::steady_clock::time_point end_;
};

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(app_test::gamedata().empty()) << "the authoring tool could not make the data";
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-run-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(app_test::copygamedata(dir_));
    }
    // MT_KEEP_RUNS=1 keeps the folders, to look at the screenshots.
    void TearDown() override {
        const char* keep = std::getenv("MT_KEEP_RUNS");
        if (keep && std::string(keep) == "1") {
            std::printf("kept %s\n", dir_.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Starts the program headless in the folder (also its "C:\" and home; see workdir_) with
    // the arguments and the script at that path (none: empty), its output and errors into the
    // descriptors given (-1: the test's, or stderr.txt with keepstderr_). Does not wait.
    pid_t start(const std::vector<std::string>& args, const std::string& scriptpath, int out = -1, int err = -1) {
        const std::string exe = std::string(MT_BINARY_DIR) + "/bin/marbletide";
        const pid_t parent = getpid();
        pid_t pid = fork();
        if (pid == 0) {
            if (out >= 0) dup2(out, 1);
            if (err >= 0) dup2(err, 2);
            if (chdir((workdir_.empty() ? dir_ : workdir_).c_str()) != 0) _exit(126);
            setenv("MARBLETIDE_PLATFORM", "headless", 1);
            setenv("MARBLETIDE_DRIVE_C", dir_.c_str(), 1);
            mt_test::point_home_at(dir_); // nothing of the user's is read or written
            if (settings_.empty())
                unsetenv("MARBLETIDE_SETTINGS");
            else
                setenv("MARBLETIDE_SETTINGS", settings_.c_str(), 1);
            if (scriptpath.empty())
                unsetenv("MARBLETIDE_SCRIPT");
            else
                setenv("MARBLETIDE_SCRIPT", scriptpath.c_str(), 1);
            if (keepstderr_ && err < 0) {
                FILE* file = std::fopen((dir_ + "/stderr.txt").c_str(), "w");
                if (!file || dup2(fileno(file), 2) < 0) _exit(125);
            }
            if (fsizelimit_ > 0) {
                // A full disk: no file grows beyond the limit, and writing past it fails.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = rlim_t(fsizelimit_);
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
            }
            // Another user: the test made what it must reach that user's to read and write.
            if (runas_ > 0 && (setgid(gid_t(runas_)) != 0 || setuid(runas_) != 0)) _exit(123);
            RunGuard::diewithparent(parent); // after the change of user, which would clear it
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }
    // Waits for the program to end; its exit code, -1 when it did not end by itself (killed by
    // a signal, or stopped by its guard: a run that goes on for ever fails, not hangs).
    static int finish(pid_t pid) {
        const RunGuard guard(pid);
        for (;;) {
            int st = 0;
            const pid_t r = waitpid(pid, &st, WNOHANG);
            if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            if (r < 0) return -1;
            if (const std::string why = guard.exceeded(); !why.empty()) {
                ADD_FAILURE() << "the program was stopped: " << why;
                kill(pid, SIGKILL);
                waitpid(pid, &st, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Runs the program headless in the folder with the script (and the argument, when given);
    // its exit code.
    // The program's log (written with /DEBUG), whatever the letter case of its name; empty
    // when there is none.
    std::string programlog() const {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
            std::string n = e.path().filename().string();
            for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (n == "OPAL.LOG") return readfile(e.path().string());
        }
        return std::string();
    }
    // How many times the log holds the text.
    int timeslogged(const std::string& text) const {
        const std::string log = programlog();
        int n = 0;
        for (size_t at = log.find(text); !text.empty() && at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    int run(const std::string& script, const std::string& argument = std::string()) {
        std::ofstream(dir_ + "/run.txt") << script;
        return finish(start(argument.empty() ? std::vector<std::string>{} : std::vector<std::string>{argument},
                            dir_ + "/run.txt"));
    }
    // The recorded pictures of that name, in order.
    std::vector<Picture> recorded(const std::string& name, int most) {
        std::vector<Picture> out;
        for (int i = 1; i <= most; ++i) {
            char n[16];
            std::snprintf(n, sizeof n, "-%03d.png", i);
            if (!std::filesystem::exists(dir_ + "/" + name + n)) break;
            out.push_back(readpng(dir_ + "/" + name + n));
        }
        return out;
    }
    // Runs the function with the game folder as the working directory, where player files are.
    void infolder(const std::function<void()>& f) const {
        const std::filesystem::path back = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        f();
        std::filesystem::current_path(back);
    }
    // The paper skin, the default player's, into the game folder; false when it could not be
    // drawn or copied.
    bool copypaperskin() const {
        if (app_test::paperskin().empty()) return false;
        std::error_code ec;
        std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        return !ec;
    }
    // A player file of the game folder, written by the program's own code: the defaults, the
    // name and a portrait, then what `edit` changes.
    void writeplayer(
        const char* file, const char* name,
        const std::function<void(game_playerfile&)>& edit = [](game_playerfile&) {}) const {
        infolder([&] {
            game_playerfile p;
            p.clear();
            p.profile.name = name;
            p.portraitfile = "PORT0001.s16";
            edit(p);
            EXPECT_EQ(p.save(file), 0) << file;
        });
    }
    // A player file of the game folder read back; false when it does not read.
    bool loadplayer(const char* file, game_playerfile& p) const {
        bool ok = false;
        infolder([&] { ok = p.load(file) == 0; });
        return ok;
    }
    std::string dir_;
    // The settings file the runs share; empty: each run keeps its settings in memory only.
    std::string settings_;
    // Each run's standard error goes to stderr.txt in the folder instead of the test's.
    bool keepstderr_ = false;
    // Above 0: no file the program writes may grow beyond this many bytes, as on a full disk.
    long fsizelimit_ = 0;
    // Where the program runs (its player files), when not in the folder; its log and home stay
    // in the folder.
    std::string workdir_;
    // Above 0: the program runs as this user (the test runs as root).
    uid_t runas_ = 0;
};

} // namespace app_test
