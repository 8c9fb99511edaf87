// The authoring tool's sound step, run as the build runs it: with lame the music lands in
// the working directory and a rebuild takes it from the cache; without lame the build still
// succeeds, makes no music and says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/lib/archive_writer.h"
#include "tools/mkdata/audio/lame_encoder.h"
#include "tools/mkdata/audio/music_tracks.h"

namespace {

namespace fs = std::filesystem;
using namespace mkaudio;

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
        const std::string cmd = env + " '" + std::string(MT_BINARY_DIR) + "/bin/mkdata' '" + MT_SOURCE_DIR +
                                "/data' '" + out + "' >'" + log + "' 2>&1";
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

TEST_F(AudioBuild, TheMusicLandsInTheWorkingDirectoryAndARebuildTakesItFromTheCache) {
    if (!encoder_installed()) GTEST_SKIP() << "lame is not installed; tools/deps.sh installs it";
    const std::string cache = "MT_MKDATA_CACHE='" + dir + "/cache'";
    std::string output;
    ASSERT_EQ(mkdata(cache, dir + "/first", output), 0) << output;
    std::vector<std::string> expected;
    for (const Track& t : music_tracks()) expected.push_back(t.file);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(mp3s(dir + "/first"), expected);
    EXPECT_EQ(mp3s(dir + "/cache").size(), expected.size());

    // A cache entry the second run must take as it is: marked, so that a fresh encode shows.
    const fs::path entry = *fs::directory_iterator(dir + "/cache");
    mtools::Bytes marked;
    ASSERT_TRUE(mtools::read_file(entry.string(), marked));
    ASSERT_EQ(mkdata(cache, dir + "/second", output), 0) << output;
    for (const std::string& f : expected) {
        mtools::Bytes a, b;
        ASSERT_TRUE(mtools::read_file(dir + "/first/" + f, a));
        ASSERT_TRUE(mtools::read_file(dir + "/second/" + f, b));
        EXPECT_EQ(a, b) << f;
    }
    EXPECT_EQ(mp3s(dir + "/cache").size(), expected.size());
}

} // namespace
