// The real program, started headless with a script: the opening titles, the fade into the
// next screen and the fade out of it, as its recorded pictures show them.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_data.h"
#include "gtest/gtest.h"
#include "support/temp_folder.h"

namespace {

std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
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

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

Picture readpng(const std::string& path) {
    const std::string png = readfile(path);
    Picture p;
    if (png.size() < 8 || png.compare(1, 3, "PNG") != 0) return p;
    std::string z;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t n = be32(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (at + 12 + n > png.size()) return Picture{};
        if (type == "IHDR") p.width = int(be32(png, at + 8)), p.height = int(be32(png, at + 12));
        if (type == "IDAT") z += png.substr(at + 8, n);
        at += 12 + n;
    }
    std::string raw;
    for (size_t at = 2; at + 5 <= z.size();) {
        const bool last = z[at] & 1;
        const size_t len = uint8_t(z[at + 1]) | size_t(uint8_t(z[at + 2])) << 8;
        raw += z.substr(at + 5, len);
        at += 5 + len;
        if (last) break;
    }
    const size_t row = size_t(p.width) * 3 + 1;
    if (p.width <= 0 || raw.size() != row * size_t(p.height)) return Picture{};
    for (int y = 0; y < p.height; ++y)
        p.rgb.insert(p.rgb.end(), raw.begin() + long(y * row + 1), raw.begin() + long((y + 1) * row));
    return p;
}

class OpeningTitlesRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(app_test::gamedata().empty()) << "the authoring tool could not make the data";
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-titles-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(app_test::copygamedata(dir_));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Runs the program headless in the folder with the script; its exit code.
    int run(const std::string& script) {
        std::ofstream(dir_ + "/run.txt") << script;
        const std::string exe = std::string(MT_BINARY_DIR) + "/bin/marbletide";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(126);
            setenv("MARBLETIDE_PLATFORM", "headless", 1);
            setenv("MARBLETIDE_DRIVE_C", dir_.c_str(), 1);
            mt_test::point_home_at(dir_); // nothing of the user's is read or written
            unsetenv("MARBLETIDE_SETTINGS");
            setenv("MARBLETIDE_SCRIPT", (dir_ + "/run.txt").c_str(), 1);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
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
};

TEST_F(OpeningTitlesRun, TheLogoShowsThenTheNextScreenFadesInAndAKeyFadesItOut) {
    ASSERT_EQ(run("record 50 in.png\nwait 4\nscreenshot held.png\nrecord 30 out.png\nkey down A\n"), 0);

    const std::vector<Picture> in = recorded("in", 50);
    ASSERT_GE(in.size(), 20u);
    // First the titles: the logo centred on black, nothing near the bottom.
    const Picture& titles = in[0];
    ASSERT_EQ(titles.width, 800);
    ASSERT_EQ(titles.height, 600);
    int left = 800, right = -1, top = 600, bottom = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (titles.brightness(x, y) > 60) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, 200) << "the logo is there";
    EXPECT_NEAR((left + right) / 2, 400, 40);
    EXPECT_NEAR((top + bottom) / 2, 300, 40);
    EXPECT_FALSE(titles.anylit(500, 600));

    // Then black, and brighter step by step up to the held picture.
    size_t black = 0;
    while (black < in.size() && in[black].mean() > 0) ++black;
    ASSERT_LT(black, in.size()) << "the fade starts from black";
    const Picture held = readpng(dir_ + "/held.png");
    int steps = 0;
    for (size_t i = black + 1; i < in.size(); ++i) {
        EXPECT_GE(in[i].mean(), in[i - 1].mean()) << "picture " << i + 1;
        steps += in[i].mean() > in[i - 1].mean();
    }
    EXPECT_GE(steps, 15) << "a fade, not a cut";
    EXPECT_NEAR(in.back().mean(), held.mean(), 0.1);
    EXPECT_GT(held.mean(), titles.mean() * 0.9);
    EXPECT_TRUE(held.anylit(540, 580)) << "the hint under the logo";

    // A key: darker step by step down to black, and the program ends.
    const std::vector<Picture> out = recorded("out", 30);
    ASSERT_GE(out.size(), 15u);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i].mean(), out[i - 1].mean()) << "picture " << i + 1;
    EXPECT_LT(out[out.size() / 2].mean(), held.mean());
    EXPECT_EQ(out.back().mean(), 0.0);
}

} // namespace
