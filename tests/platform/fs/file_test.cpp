#include "platform/fs/file.h"

#include <sys/stat.h>

#include "fs_fixture.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>

namespace {

using Files = FsTest;

std::string read_fd(int fd) {
    std::string s;
    char buf[256];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
    return s;
}

TEST_F(Files, OpenModes) {
    put("P00001.PLR", "player");
    using M = plat::OpenMode;

    // Existing file found in another case; missing files are not created by read modes.
    for (M m : {M::read, M::read_write}) {
        int fd = plat::open_file("p00001.plr", m);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(read_fd(fd), "player");
        close(fd);
        EXPECT_LT(plat::open_file("missing.plr", m), 0);
        EXPECT_EQ(errno, ENOENT);
    }
    int ro = plat::open_file("P00001.PLR", M::read);
    EXPECT_LT(write(ro, "x", 1), 0) << "read only";
    close(ro);

    // Append writes at the end of the existing file (and creates a missing one).
    int ap = plat::open_file("C:\\p00001.PLR", M::append);
    ASSERT_GE(ap, 0);
    lseek(ap, 0, SEEK_SET);
    ASSERT_EQ(write(ap, "+log", 4), 4);
    EXPECT_EQ(read_fd(ap), "player+log");
    close(ap);
    int ap2 = plat::open_file("OPAL.LOG", M::append);
    ASSERT_GE(ap2, 0);
    close(ap2);

    // Create empties the existing file rather than making a second spelling beside it.
    int cr = plat::open_file("p00001.plr", M::create);
    ASSERT_GE(cr, 0);
    EXPECT_EQ(read_fd(cr), "");
    ASSERT_EQ(write(cr, "new", 3), 3);
    close(cr);
    EXPECT_EQ(slurp("P00001.PLR"), "new");

    // Exclusive creation refuses any spelling of an existing name.
    EXPECT_LT(plat::open_file("P00001.plr", M::create_exclusive), 0);
    EXPECT_EQ(errno, EEXIST);
    int ex = plat::open_file("P00002.PLR", M::create_exclusive);
    ASSERT_GE(ex, 0);
    close(ex);
    EXPECT_EQ(listing(), (std::vector<std::string>{"OPAL.LOG", "P00001.PLR", "P00002.PLR"}));

    // A folder is not a file, and the descriptor is not inherited by programs we start.
    std::filesystem::create_directory("Music");
    EXPECT_LT(plat::open_file("music", M::read), 0);
    EXPECT_EQ(errno, EISDIR);
    int fd = plat::open_file("p00002.plr", M::read);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    close(fd);
    EXPECT_LT(plat::open_file("D:\\x", M::create), 0);

    // Nor is a pipe, which would hold the open until a writer came; the reason is said.
    ASSERT_EQ(mkfifo("Pipe.PLR", 0644), 0);
    std::string why;
    for (M m : {M::read, M::read_write, M::append}) EXPECT_LT(plat::open_file("pipe.plr", m, &why), 0);
    EXPECT_EQ(why, "it is a pipe, not a file");
}

TEST_F(Files, ExistsSizeAndRemoveIgnoreCase) {
    put("Skins/Paper.SKN", std::string(1234, 's'));
    std::filesystem::create_directory("P00003.PLR");
    EXPECT_TRUE(plat::file_exists("skins\\paper.skn"));
    EXPECT_TRUE(plat::file_exists("p00003.plr")) << "a folder takes the name too";
    std::filesystem::create_symlink("P00004.PLR", "P00004.PLR");
    EXPECT_TRUE(plat::file_exists("P00004.PLR")) << "so does a link that loops";
    EXPECT_FALSE(plat::file_exists("skins\\default.skn"));
    EXPECT_EQ(plat::file_size("SKINS\\PAPER.skn"), 1234);
    EXPECT_EQ(plat::file_size("p00003.plr"), -1);
    EXPECT_EQ(plat::file_size("none"), -1);

    std::string why;
    EXPECT_FALSE(plat::remove_file("p00003.plr", &why)) << "folders are not removed";
    EXPECT_EQ(why, "it is a folder, not a file");
    EXPECT_TRUE(plat::remove_file("skins\\PAPER.SKN", &why));
    EXPECT_EQ(why, "");
    EXPECT_FALSE(plat::file_exists("skins\\paper.skn"));
    EXPECT_FALSE(plat::remove_file("skins\\paper.skn", &why));
    EXPECT_EQ(why, "it does not exist");
}

TEST_F(Files, SaveReplacesTheFileInItsOwnSpelling) {
    put("Saves/P00001.PLR", "old");
    const std::vector<uint8_t> bytes = {'n', 0, 'e', '\n', 'w'};
    ASSERT_TRUE(plat::save_file_atomically("saves\\p00001.plr", bytes));
    EXPECT_EQ(slurp("Saves/P00001.PLR"), std::string("n\0e\nw", 5));
    EXPECT_EQ(listing("Saves"), std::vector<std::string>{"P00001.PLR"});

    // Through a descriptor, as the player file's writer does.
    plat::AtomicFile f = plat::open_replacement("SAVES\\P00001.PLR");
    ASSERT_TRUE(f.is_open());
    ASSERT_EQ(write(f.fd(), "via fd", 6), 6);
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(slurp("Saves/P00001.PLR"), "via fd");
    EXPECT_EQ(listing("Saves"), std::vector<std::string>{"P00001.PLR"});

    EXPECT_FALSE(plat::open_replacement("nofolder\\x").is_open());
    EXPECT_FALSE(plat::save_file_atomically("nofolder\\x", bytes));
    EXPECT_FALSE(plat::save_file_atomically("D:\\x", bytes));
}

TEST_F(Files, FailedSaveKeepsTheOldFile) {
    put("P00001.PLR", "the old player");
    const std::vector<uint8_t> big(64 * 1024, 'n');
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000; // the disk is full after 1000 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = plat::save_file_atomically("p00001.plr", big);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(slurp("P00001.PLR"), "the old player");
    EXPECT_EQ(listing(), std::vector<std::string>{"P00001.PLR"});
}

} // namespace
