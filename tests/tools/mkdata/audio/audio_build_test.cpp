// The authoring tool's sound step, run as the build runs it, on a machine without lame and
// espeak-ng: the build still succeeds, makes no music and says so. (With lame, every run of
// the tool in the other suites makes and checks the music.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class AudioBuild : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mt-audiobuild-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool into `out` with the environment settings given; its exit status, with
    // what it printed in `output`.
    int mkdata(const std::string& env, const std::string& out, std::string& output) {
        const std::string log = dir + "/log.txt";
        const std::string cmd = mt_test::private_home_env(dir) + env + " '" + std::string(MT_BINARY_DIR) +
                                "/bin/mkdata' '" + MT_SOURCE_DIR + "/data' '" + out + "' >'" + log + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return status;
    }
    static std::vector<std::string> mp3s(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".mp3") out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir;
};

TEST_F(AudioBuild, WithoutLameTheBuildSucceedsWithoutMusicAndSaysSo) {
    fs::create_directory(dir + "/bin"); // a PATH with neither lame nor espeak-ng
    std::string output;
    ASSERT_EQ(mkdata("PATH='" + dir + "/bin'", dir + "/game", output), 0) << output;
    EXPECT_NE(output.find("lame is not installed: no music is made"), std::string::npos) << output;
    EXPECT_NE(output.find("espeak-ng is not installed"), std::string::npos) << output;
    EXPECT_TRUE(mp3s(dir + "/game").empty());
}

} // namespace
