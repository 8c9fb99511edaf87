#pragma once
// The real program started headless in a scratch game folder with a script, and the pictures
// it recorded read back.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_data.h"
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

// An empty picture when the file is not one the program wrote.
inline Picture readpng(const std::string& path) {
    Picture p;
    static_cast<mt_test::RgbPicture&>(p) = mt_test::readpng(path);
    return p;
}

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
    // Runs the program headless in the folder with the script (and the argument, when given);
    // its exit code.
    int run(const std::string& script, const std::string& argument = std::string()) {
        std::ofstream(dir_ + "/run.txt") << script;
        const std::string exe = std::string(MT_BINARY_DIR) + "/bin/marbletide";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(126);
            setenv("MARBLETIDE_PLATFORM", "headless", 1);
            setenv("MARBLETIDE_DRIVE_C", dir_.c_str(), 1);
            mt_test::point_home_at(dir_); // nothing of the user's is read or written
            if (settings_.empty())
                unsetenv("MARBLETIDE_SETTINGS");
            else
                setenv("MARBLETIDE_SETTINGS", settings_.c_str(), 1);
            setenv("MARBLETIDE_SCRIPT", (dir_ + "/run.txt").c_str(), 1);
            if (keepstderr_) {
                FILE* err = std::fopen((dir_ + "/stderr.txt").c_str(), "w");
                if (!err || dup2(fileno(err), 2) < 0) _exit(125);
            }
            if (argument.empty())
                execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            else
                execl(exe.c_str(), exe.c_str(), argument.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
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
    std::string dir_;
    // The settings file the runs share; empty: each run keeps its settings in memory only.
    std::string settings_;
    // Each run's standard error goes to stderr.txt in the folder instead of the test's.
    bool keepstderr_ = false;
};

} // namespace app_test
