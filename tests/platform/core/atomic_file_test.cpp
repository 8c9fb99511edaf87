#include "platform/core/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct AtomicFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string t = mt_test::temp_base() + "/mt_atomic_XXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* leaf) const { return (dir / leaf).string(); }
    static std::string slurp(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    static void put(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    std::vector<std::string> listing() const {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(AtomicFileTest, CommitReplacesAndKeepsThePermissions) {
    const std::string target = path("P00001.PLR");
    put(target, "old contents");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);

    const std::string bytes("new\0bytes\n", 10);
    ASSERT_TRUE(plat::write_file_atomically(target, bytes.data(), bytes.size()));
    EXPECT_EQ(slurp(target), bytes);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(listing(), std::vector<std::string>{"P00001.PLR"}) << "no temporary file is left";

    // A file that did not exist is created.
    ASSERT_TRUE(plat::write_file_atomically(path("fresh"), "x", 1));
    EXPECT_EQ(slurp(path("fresh")), "x");
}

// Root replacing another user's file leaves it that user's. A user who may not give a file
// away leaves another user's file alone, even one its group may write: the replacement would be
// that user's, and the owner shut out of their own file.
TEST_F(AtomicFileTest, ReplacingAnotherUsersFileKeepsItsOwnerOrLeavesItAlone) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user, or write as another";
    }
    const std::string target = path("settings");
    put(target, "old contents");
    ASSERT_EQ(::chown(target.c_str(), 1234, 1235), 0);
    ASSERT_TRUE(plat::write_file_atomically(target, "new", 3));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 1235u);
    EXPECT_EQ(slurp(target), "new");

    // Another user's file of the writer's group, which that group may write, in a folder anyone
    // may write in.
    constexpr uid_t owner = 65533, writer = 65534;
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    ASSERT_EQ(::chown(target.c_str(), owner, writer), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(writer) != 0 || ::setuid(writer) != 0) _exit(2);
        _exit(plat::write_file_atomically(target, "theirs", 6) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child could not become the other user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refused";
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, writer);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(slurp(target), "new");
    EXPECT_EQ(listing(), std::vector<std::string>{"settings"}) << "no temporary file is left";
}

TEST_F(AtomicFileTest, WritingThroughTheDescriptorThenCommitting) {
    const std::string target = path("scores");
    plat::AtomicFile f;
    int fd = f.open(target);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    EXPECT_FALSE(fs::exists(target)) << "nothing is visible before the commit";
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(slurp(target), "abc");
    EXPECT_FALSE(f.is_open());
    EXPECT_FALSE(f.commit()) << "a second commit has nothing to commit";
}

// Every way of not finishing leaves the old file and no temporary one.
TEST_F(AtomicFileTest, AbandonedWritesLeaveTheOldFile) {
    const std::string target = path("settings");
    put(target, "keep me");
    {
        plat::AtomicFile f;
        ASSERT_GE(f.open(target), 0);
        ASSERT_TRUE(f.write("half", 4));
    } // destroyed without commit
    {
        plat::AtomicFile f;
        ASSERT_GE(f.open(target), 0);
        ASSERT_TRUE(f.write("half", 4));
        f.abort();
        EXPECT_FALSE(f.commit());
    }
    {
        plat::AtomicFile f;
        ASSERT_GE(f.open(target), 0);
        plat::AtomicFile moved = std::move(f);
        ASSERT_TRUE(moved.write("half", 4));
        moved = plat::AtomicFile(); // assigning over an open one abandons it
    }
    EXPECT_EQ(slurp(target), "keep me");
    EXPECT_EQ(listing(), std::vector<std::string>{"settings"});
}

// A full disk, made real with a file-size limit: the write fails part way, the commit refuses.
TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFile) {
    const std::string target = path("P00002.PLR");
    put(target, "the old player");
    const std::string big(64 * 1024, 'n');

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    std::string why;
    bool whole = plat::write_file_atomically(target, big.data(), big.size(), &why);
    plat::AtomicFile f;
    bool opened = f.open(target) >= 0;
    bool part = opened && f.write(big.data(), big.size());
    bool committed = opened && f.commit();

    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(whole);
    EXPECT_EQ(why, "it would grow larger than the disk takes") << "said for people";
    EXPECT_TRUE(opened);
    EXPECT_FALSE(part);
    EXPECT_FALSE(committed);
    EXPECT_EQ(slurp(target), "the old player");
    EXPECT_EQ(listing(), std::vector<std::string>{"P00002.PLR"});
}

TEST_F(AtomicFileTest, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
    // A folder (with something in it) where the file should go: the rename cannot replace it.
    fs::create_directory(dir / "taken");
    put(path("taken/inside"), "x");
    EXPECT_FALSE(plat::write_file_atomically(path("taken"), "data", 4));
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_EQ(listing(), std::vector<std::string>{"taken"});

    // No folder to create the temporary file in.
    plat::AtomicFile f;
    EXPECT_LT(f.open(path("missing/file")), 0);
    EXPECT_LT(f.open(path("ends/")), 0);
    EXPECT_LT(f.open(""), 0);
}

} // namespace
