/*
 * Runs the built program as a child process and checks its exit code, its printed text and the log
 * it leaves. Each test has its own temporary directory, which the child receives through an
 * environment variable as its drive C, so OPAL.LOG appears there. The helper returns only after
 * the child has ended, so the log can be read at once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Result {
    // Stays -1 when no pipe could be made, and is also -1 when a signal ended the child.
    int status = -1;
    std::string out;
};

// Starts the program with the arguments, "C:\" in dir, and returns its exit code and output.
Result runprogram(const std::vector<std::string>& args, const std::string& dir) {
    std::string exe = std::string(MT_BINARY_DIR) + "/bin/marbletide";
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        setenv("MARBLETIDE_DRIVE_C", dir.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // While the parent holds a write end open, read() never reports the end of the output.
    close(fds[1]);
    Result r;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int st = 0;
    // Waiting comes after reading, since a child blocked on a full pipe would never exit.
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char tmpl[] = "/tmp/mt_maintest_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir_;
};

const char* const debuglog = "\n====================================================="
                             "\nBing!"
                             "\nWinMain(): Debug mode ON!"
                             "\nWinMain(): no display is available yet, exiting.";

TEST_F(EntryPoint, DebugSwitchTurnsOnTheLogFile) {
    struct Case {
        std::vector<std::string> args;
        bool debug;
    };
    const Case cases[] = {
        {{}, false},
        {{"/DEBUG"}, true},
        {{"/debug"}, true},
        {{"/window", "/dEbUg", "/nofps"}, true},
        {{"x/DEBUGGING"}, true}, // matched anywhere, inside longer words too
        {{"DEBUG"}, false},
        {{"/DEBU", "G"}, false},
    };
    for (const Case& c : cases) {
        // The program appends to the log, so an old file would break the exact comparison.
        std::filesystem::remove(dir_ + "/OPAL.LOG");
        Result r = runprogram(c.args, dir_);
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.out, "marbletide: no display is available yet\n") << what;
        if (c.debug)
            EXPECT_EQ(readfile(dir_ + "/OPAL.LOG"), debuglog) << what;
        else
            EXPECT_FALSE(std::filesystem::exists(dir_ + "/OPAL.LOG")) << what;
    }
}

TEST_F(EntryPoint, LogFileIsAppendedTo) {
    { std::ofstream(dir_ + "/OPAL.LOG") << "earlier run"; }
    ASSERT_EQ(runprogram({"/DEBUG"}, dir_).status, 0);
    ASSERT_EQ(runprogram({"/DEBUG"}, dir_).status, 0);
    EXPECT_EQ(readfile(dir_ + "/OPAL.LOG"), std::string("earlier run") + debuglog + debuglog);
}

} // namespace
