// The program itself, started as a process: headless, driven by scripts in a folder of the test's
// that holds the game's data (without it the program only says where it looked, and ends).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_run.h"

namespace {

using app_test::readfile;

struct Result {
    int status = -1;
    std::string out, err;
};

class EntryPoint : public app_test::ProgramRun {
protected:
    // Writes the script into the folder (a file of its own per name).
    std::string script(const std::string& text, const std::string& name = "run.txt") {
        std::ofstream(dir_ + "/" + name) << text;
        return dir_ + "/" + name;
    }
    // The program with the arguments and the script; its exit code, output and errors.
    Result run(const std::vector<std::string>& args, const std::string& scriptpath) {
        const std::string outpath = dir_ + "/out.txt", errpath = dir_ + "/err.txt";
        FILE* out = std::fopen(outpath.c_str(), "w");
        FILE* err = std::fopen(errpath.c_str(), "w");
        const pid_t pid = start(args, scriptpath, fileno(out), fileno(err));
        std::fclose(out);
        std::fclose(err);
        Result r;
        r.status = finish(pid);
        r.out = readfile(outpath);
        r.err = readfile(errpath);
        return r;
    }
};

// Width and height from a PNG's header.
std::pair<int, int> pngsize(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t at) {
        return int(uint8_t(png[at])) << 24 | int(uint8_t(png[at + 1])) << 16 | int(uint8_t(png[at + 2])) << 8 |
               int(uint8_t(png[at + 3]));
    };
    return {be(16), be(20)};
}

TEST_F(EntryPoint, AScriptedRunWritesAScreenshotAndExitsZero) {
    Result r = run({}, script("# the first screen\nwait 3\nscreenshot blank.png\nquit\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string png = readfile(dir_ + "/blank.png");
    EXPECT_EQ(pngsize(png), std::make_pair(800, 600));
}

TEST_F(EntryPoint, TheDebugSwitchLogsTheStartToTheLogFile) {
    struct Case {
        std::vector<std::string> args;
        bool debug;
    };
    const Case cases[] = {
        {{}, false},        {{"/DEBUG"}, true},      {{"/window", "/dEbUg", "/nofps"}, true}, {{"x/DEBUGGING"}, true},
        {{"DEBUG"}, false}, {{"/DEBU", "G"}, false},
    };
    const std::string quit = script("quit\n");
    for (const Case& c : cases) {
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        std::filesystem::remove(dir_ + "/OPAL.LOG");
        Result r = run(c.args, quit);
        EXPECT_EQ(r.status, 0) << what << r.err;
        if (c.debug) {
            const std::string log = readfile(dir_ + "/OPAL.LOG");
            EXPECT_EQ(
                log.rfind("\n=====================================================\nBing!\nWinMain(): Debug mode ON!",
                          0),
                0u)
                << what;
            EXPECT_NE(log.find("\nWinMain(): entering primary doevents loop..."), std::string::npos) << what;
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir_ + "/OPAL.LOG")) << what;
        }
    }
    // The log is appended to, run after run.
    const std::string before = readfile(dir_ + "/OPAL.LOG");
    ASSERT_EQ(run({"/DEBUG"}, quit).status, 0);
    const std::string after = readfile(dir_ + "/OPAL.LOG");
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_GT(after.size(), before.size());
}

TEST_F(EntryPoint, TheExitCodeSaysWhetherTheScriptRanToItsEnd) {
    struct Case {
        const char* name;
        const char* text;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"the end of the script quits", "wait 2\n", 0, ""},
        {"a bad script runs nothing", "wait 1\nfly away\nwait\n", 2, "run.txt:2: unknown command \"fly\"\n"},
        // A program that ends before its script does is the title screen's run (Exit pressed).
        {"a command failed", "wait 1\nscreenshot no/such/folder/x.png\nwait 1\n", 3, "run.txt:2: cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run({}, script(c.text));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    Result r = run({}, dir_ + "/missing.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing.txt: the script cannot be read"), std::string::npos) << r.err;
}

TEST_F(EntryPoint, SeveralCopiesRunAtOnceAndComeOutTheSame) {
    constexpr int copies = 3;
    std::vector<pid_t> pids;
    for (int i = 0; i < copies; ++i) {
        const std::string n = std::to_string(i);
        // Each waits for the one before it, so they also meet through their files.
        std::string text = (i > 0 ? "waitfile ready" + std::to_string(i - 1) + "\n" : std::string()) +
                           "wait 5\nscreenshot shot" + n + ".png\nmark ready" + n + "\nquit\n";
        const std::string path = script(text, "copy" + n + ".txt");
        pids.push_back(start({}, path));
    }
    for (pid_t pid : pids) EXPECT_EQ(finish(pid), 0);
    const std::string first = readfile(dir_ + "/shot0.png");
    EXPECT_EQ(pngsize(first), std::make_pair(800, 600));
    for (int i = 1; i < copies; ++i) EXPECT_EQ(readfile(dir_ + "/shot" + std::to_string(i) + ".png"), first);
}

} // namespace
