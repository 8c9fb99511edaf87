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
#include "support/temp_folder.h"

namespace app_test {

// The whole file in one read (empty when it cannot be read): pictures are megabytes, and this
// code is built unoptimised.
inline std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return std::string();
    const std::streamoff size = f.tellg();
    if (size <= 0) {
        // Not a plain file with a size: read it as a stream.
        f.clear();
        f.seekg(0);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::string out(size_t(size), '\0');
    f.seekg(0);
    f.read(out.data(), size);
    out.resize(size_t(f.gcount()));
    return out;
}

// An RGB picture from a PNG of stored deflate blocks (what the program writes); empty when the
// file is not one.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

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

inline uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

inline Picture readpng(const std::string& path) {
    const std::string png = readfile(path);
    Picture p;
    if (png.size() < 8 || png.compare(1, 3, "PNG") != 0) return p;
    // Appended in place, never through substrings: each would copy the picture once more.
    std::string z;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t n = be32(png, at);
        if (at + 12 + n > png.size()) return Picture{};
        if (png.compare(at + 4, 4, "IHDR") == 0) p.width = int(be32(png, at + 8)), p.height = int(be32(png, at + 12));
        if (png.compare(at + 4, 4, "IDAT") == 0) z.append(png, at + 8, n);
        at += 12 + n;
    }
    std::string raw;
    raw.reserve(z.size());
    for (size_t at = 2; at + 5 <= z.size();) {
        const bool last = z[at] & 1;
        const size_t len = uint8_t(z[at + 1]) | size_t(uint8_t(z[at + 2])) << 8;
        raw.append(z, at + 5, len);
        at += 5 + len;
        if (last) break;
    }
    const size_t row = size_t(p.width) * 3 + 1;
    if (p.width <= 0 || raw.size() != row * size_t(p.height)) return Picture{};
    p.rgb.resize(size_t(p.width) * 3 * size_t(p.height));
    for (size_t y = 0; y < size_t(p.height); ++y)
        std::memcpy(p.rgb.data() + y * (row - 1), raw.data() + y * row + 1, row - 1);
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
