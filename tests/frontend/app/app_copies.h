#pragma once
// Several copies of the real program at once, headless, each in its own game folder (also its
// HOME and its C: drive) with its own script and computer name, meeting over sockets on a
// loopback address of the test process's own (127.0.0.0/8 is all this machine's). Every copy
// of the program looks for sessions of the same application, so runs side by side (other test
// programs, other people's) must never search the same address and ports: the address comes
// from the process id, which no other live process has, and each test of the process takes the
// next range of ports there. The copies step together through mark, waitfile and waitlog; a
// copy can be killed, as a crash would end it, once its log shows a text.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app_data.h"
#include "app_run.h"
#include "frontend/game_playerfile.h"
#include "gtest/gtest.h"
#include "support/temp_folder.h"
#include "tools/mkdata/skins/skins.h"

namespace app_test {

// The default skin as the game ships it (with tones for its spoken cues), drawn once per test
// pass; empty when it cannot be written.
inline const std::string& defaultskin() {
    static const std::string path = [] {
        const std::string dir =
            madedata("defaultskin", [](const std::string& out) { return drawshipped("default.skn", out); });
        return dir.empty() ? dir : dir + "/default.skn";
    }();
    return path;
}

// One copy of the program and the folder it runs in.
struct Copy {
    std::string name; // its computer's name, and its folder's
    std::string dir;
    std::string workdir; // where it runs (its player files), when not in dir
    pid_t pid = -1;
    int status = -1;                 // the exit code once ended; -1 killed or not started
    bool killed = false;             // by killwhen, as the test meant
    std::unique_ptr<RunGuard> guard; // while it runs
    // Its session search may end soon, finding nothing: it hosts, or nobody does. A copy that
    // joins waits the search's full time, which a host on a busy machine may need to answer.
    bool findsnothing = false;

    std::string file(const std::string& n) const { return dir + "/" + n; }
    bool exists(const std::string& n) const { return std::filesystem::exists(file(n)); }
    // The program's log file, whatever the letter case of its name; empty while there is none.
    std::string logpath() const {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            std::string n = e.path().filename().string();
            for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (n == "OPAL.LOG") return e.path().string();
        }
        return std::string();
    }
    std::string log() const {
        const std::string path = logpath();
        return path.empty() ? std::string() : readfile(path);
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    Picture picture(const std::string& n) const { return readpng(file(n)); }
};

class ProgramCopies : public ::testing::Test {
protected:
    // Ports searched for sessions: a few are enough for one host.
    static constexpr int portcount = 4;

    void SetUp() override {
        ASSERT_FALSE(gamedata().empty()) << "the authoring tool could not make the data";
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-copies-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base_ = tmpl;
        portbase_ = freeports();
        ASSERT_GT(portbase_, 0) << "no free ports for the session search on " << loopbackname();
    }
    void TearDown() override {
        for (auto& c : owned_) stop(*c);
        const char* keep = std::getenv("MT_KEEP_RUNS");
        if (keep && std::string(keep) == "1") {
            std::printf("kept %s\n", base_.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }

    // A copy with the game's data, the default skin and one player file (P00000.PLR): the
    // player's name and team, and rules whose games end after that many seconds (0: no limit)
    // and begin on that score.
    Copy& add(const std::string& name, const std::string& player, const std::string& team = std::string(),
              int seconds = 0, int startscore = 0) {
        auto c = std::make_unique<Copy>();
        c->name = name;
        c->dir = base_ + "/" + name;
        std::filesystem::create_directories(c->dir);
        EXPECT_TRUE(copygamedata(c->dir));
        std::error_code ec;
        EXPECT_FALSE(defaultskin().empty());
        std::filesystem::copy_file(defaultskin(), c->dir + "/default.skn", ec);
        writeplayer(*c, "P00000.PLR", player, team, seconds, startscore);
        owned_.push_back(std::move(c));
        return *owned_.back();
    }
    // A player file in the copy's folder: the player of the team named (by default the
    // player's own) in the default skin, with the default keys, its games of that many seconds
    // (0: no limit) from that score.
    static void writeplayer(const Copy& c, const char* file, const std::string& player,
                            const std::string& team = std::string(), int seconds = 0, int startscore = 0,
                            const char* portrait = "PORT0001.s16") {
        const std::filesystem::path back = std::filesystem::current_path();
        std::filesystem::current_path(c.dir);
        game_playerfile p;
        p.clear();
        p.profile.name = player.c_str();
        p.profile.teamname = (team.empty() ? player + "'s team" : team).c_str();
        p.profile.skinfile = "default.skn";
        p.profile.rules.timelimit = seconds;
        p.profile.rules.startscore = startscore;
        p.profile.adddefaultcontrolset();
        p.portraitfile = portrait;
        EXPECT_EQ(p.save(file), 0);
        std::filesystem::current_path(back);
    }

    // Starts the copy on its script, with the log file on.
    void start(Copy& c, const std::string& script) {
        std::ofstream(c.file("run.txt")) << script;
        const std::string exe = std::string(MT_BINARY_DIR) + "/bin/marbletide";
        const std::string ports = std::to_string(portbase_), address = loopbackname();
        const pid_t parent = getpid();
        c.pid = fork();
        if (c.pid == 0) {
            RunGuard::diewithparent(parent);
            if (chdir(c.dir.c_str()) != 0) _exit(126);
            if (!std::freopen("stderr.txt", "w", stderr)) _exit(126);
            if (!c.workdir.empty() && chdir(c.workdir.c_str()) != 0) _exit(126);
            setenv("MARBLETIDE_PLATFORM", "headless", 1);
            setenv("MARBLETIDE_DRIVE_C", c.dir.c_str(), 1);
            mt_test::point_home_at(c.dir);
            unsetenv("MARBLETIDE_SETTINGS");
            setenv("MARBLETIDE_SCRIPT", (c.dir + "/run.txt").c_str(), 1);
            setenv("MARBLETIDE_NET", "socket", 1);
            setenv("MARBLETIDE_NET_LOOPBACK", address.c_str(), 1);
            setenv("MARBLETIDE_NET_PORT_BASE", ports.c_str(), 1);
            setenv("MARBLETIDE_NET_PORT_COUNT", std::to_string(portcount).c_str(), 1);
            if (c.findsnothing)
                setenv("MARBLETIDE_NET_SEARCH_MS", "400", 1);
            else
                unsetenv("MARBLETIDE_NET_SEARCH_MS");
            setenv("MARBLETIDE_COMPUTERNAME", c.name.c_str(), 1);
            execl(exe.c_str(), exe.c_str(), "/DEBUG", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (c.pid > 0) c.guard = std::make_unique<RunGuard>(c.pid);
    }

    // Kills the copy with SIGKILL, as a crash would (no farewell, nothing more sent), as soon as
    // its log shows the text; finish watches for it. A copy killed so has ended as it should.
    void killwhen(Copy& c, const std::string& text) { kills_.push_back(Kill{&c, text, 0, std::string()}); }

    // Waits for every copy started to end (or be stopped by its guard); true when all ended
    // with 0, or were killed as asked.
    bool finish() {
        bool good = true;
        for (bool waiting = true; waiting;) {
            waiting = false;
            for (auto& copy : owned_) {
                Copy& c = *copy;
                if (c.pid <= 0) continue;
                int st = 0;
                const pid_t r = waitpid(c.pid, &st, WNOHANG);
                if (r == c.pid) {
                    c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                    c.pid = -1;
                    continue;
                }
                if (r < 0) {
                    stop(c);
                    continue;
                }
                if (const std::string why = c.guard->exceeded(); !why.empty()) {
                    ADD_FAILURE() << c.name << " was stopped: " << why;
                    stop(c);
                    continue;
                }
                waiting = true;
            }
            if (!waiting) break;
            watchkills();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (auto& copy : owned_) {
            Copy& c = *copy;
            if (c.killed) continue;
            if (c.status != 0) {
                good = false;
                ADD_FAILURE() << c.name << " ended with " << c.status << ": " << readfile(c.file("stderr.txt"));
            }
        }
        for (const Kill& k : kills_)
            if (!k.copy->killed) {
                good = false;
                ADD_FAILURE() << k.copy->name << " was never killed: its log did not show \"" << k.text << "\"";
            }
        return good;
    }

    const std::string& base() const { return base_; }
    // The first port of the session search the copies are given, on this address.
    int portbase() const { return portbase_; }
    // The test process's loopback address, and as text.
    static uint32_t loopback() { return address().first; }
    static const std::string& loopbackname() { return address().second; }
    // Kills the copy, if it runs, and reaps it: it has not ended by itself.
    static void stop(Copy& c) {
        if (c.pid <= 0) return;
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
        c.pid = -1;
        c.status = -1;
    }
    // Whether the copy still runs; one that has ended is reaped with its exit code, as finish
    // would.
    static bool running(Copy& c) {
        if (c.pid <= 0) return false;
        int st = 0;
        if (waitpid(c.pid, &st, WNOHANG) != c.pid) return true;
        c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        c.pid = -1;
        return false;
    }

private:
    // 127.A.B.C, one to one with the id of the test process (below 254 * 256 * 254; Linux's are
    // below 2^22); taken in the test process, never in a copy, which has an id of its own.
    static const std::pair<uint32_t, std::string>& address() {
        static const std::pair<uint32_t, std::string> a = [] {
            const uint32_t pid = uint32_t(getpid()), x = 1 + pid / (254 * 256) % 254, y = pid / 254 % 256,
                           z = 1 + pid % 254;
            return std::make_pair(0x7F000000u | x << 16 | y << 8 | z,
                                  "127." + std::to_string(x) + "." + std::to_string(y) + "." + std::to_string(z));
        }();
        return a;
    }
    struct Kill {
        Copy* copy;
        std::string text;
        size_t read = 0;  // of its log so far
        std::string tail; // the end of what was read, where the text may have begun
    };
    // Reads on in the logs of the copies to be killed and kills those whose text has come.
    void watchkills() {
        for (Kill& k : kills_) {
            Copy& c = *k.copy;
            if (c.pid <= 0 || c.killed) continue;
            const std::string path = c.logpath();
            std::ifstream f(path, std::ios::binary);
            if (path.empty() || !f.seekg(std::streamoff(k.read))) continue;
            std::string more((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            k.read += more.size();
            k.tail += more;
            if (k.tail.find(k.text) != std::string::npos) {
                stop(c);
                c.killed = true;
            } else if (k.tail.size() > k.text.size()) {
                k.tail.erase(0, k.tail.size() - k.text.size());
            }
        }
    }
    // The process's next block of ports on its address none of which is bound now (UDP for the
    // search, TCP for the sessions): a test never meets what an earlier one left; 0 when none.
    static int freeports() {
        static unsigned next = 0;
        for (unsigned attempt = 0; attempt < 64; ++attempt) {
            const int first = 20000 + int(next++ % 2500u) * 8;
            bool free = true;
            for (int p = first; p < first + portcount && free; ++p)
                for (int type : {SOCK_DGRAM, SOCK_STREAM}) free = free && bindable(type, p);
            if (free) return first;
        }
        return 0;
    }
    static bool bindable(int type, int port) {
        const int s = socket(AF_INET, type, 0);
        if (s < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(loopback());
        const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        return ok;
    }

    std::string base_;
    int portbase_ = 0;
    std::vector<std::unique_ptr<Copy>> owned_;
    std::vector<Kill> kills_;
};

} // namespace app_test
