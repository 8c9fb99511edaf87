#include "platform/core/file_open.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct FileOpen : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string t = mt_test::temp_base() + "/mt_open_XXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const char* name) const { return (dir / name).string(); }
};

// Only a regular file opens; anything else of the name is refused before it is opened, so a
// pipe without a writer holds nothing up, and each says what it is.
TEST_F(FileOpen, OnlyARegularFileOpensAndEverythingElseSaysWhatItIs) {
    int listener = -1;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        int flags;
        const char* why; // null: it opens
    };
    const Case cases[] = {
        {"a file", [](const std::string& p) { std::ofstream(p) << "x"; }, O_RDONLY, nullptr},
        {"a file to write", [](const std::string& p) { std::ofstream(p) << "x"; }, O_WRONLY | O_APPEND, nullptr},
        {"a new file", [](const std::string&) {}, O_RDWR | O_CREAT, nullptr},
        {"nothing", [](const std::string&) {}, O_RDONLY, "it does not exist"},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, O_RDONLY, "it is a folder, not a file"},
        {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, O_RDONLY, "it is a pipe, not a file"},
        {"a pipe to write", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, O_WRONLY | O_CREAT | O_APPEND,
         "it is a pipe, not a file"},
        {"a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, O_RDONLY,
         "it is a device, not a file"},
        {"a socket",
         [&](const std::string& p) {
             listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::strncpy(a.sun_path, p.c_str(), sizeof a.sun_path - 1);
             ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << p;
         },
         O_RDONLY, "it is a socket, not a file"},
        {"a link in a loop", [](const std::string& p) { fs::create_symlink(p, p); }, O_RDWR | O_CREAT,
         "it is a link that leads round in a loop"},
        {"a link to a folder", [&](const std::string& p) { fs::create_directory_symlink(dir, p); }, O_RDONLY,
         "it is a folder, not a file"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Short names: a socket's path has little room.
        const std::string path = at(std::to_string(++n).c_str());
        c.make(path);
        std::string why = "untouched";
        errno = 0;
        const int fd = plat::open_regular(path, c.flags, &why);
        if (!c.why) {
            EXPECT_GE(fd, 0) << why;
            EXPECT_EQ(why, "");
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "it blocks as a file does";
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
            continue;
        }
        EXPECT_EQ(fd, -1);
        EXPECT_NE(errno, 0);
        EXPECT_EQ(why, c.why);
        // Nothing was made or changed in its place.
        std::error_code ec;
        EXPECT_NE(fs::symlink_status(path, ec).type(), fs::file_type::regular);
    }
    if (listener >= 0) ::close(listener);
}

// Failures made for real in the test: the reason is what the system's error means, whichever
// road (the checked open, a write) met it.
TEST_F(FileOpen, RealFailuresAreSaidInPlainWords) {
    std::ofstream(at("file")) << "x";
    fs::create_directory(at("folder"));
    std::ofstream(at("folder/inside")) << "x";
    // The errno of a write that fails in a child whose files may not grow beyond 10 bytes.
    const auto toolarge = [&]() -> int {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 10;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(0);
            const int fd = ::open(at("large").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            char bytes[64] = {};
            if (fd < 0) ::_exit(0);
            ssize_t n = ::write(fd, bytes, sizeof bytes);
            if (n >= 0) n = ::write(fd, bytes, sizeof bytes);
            ::_exit(n < 0 ? errno : 0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    };
    const auto written = [](const char* path) -> int {
        const int fd = ::open(path, O_WRONLY);
        if (fd < 0) return errno;
        const int r = ::write(fd, "x", 1) < 0 ? errno : 0;
        ::close(fd);
        return r;
    };
    struct Case {
        const char* what;
        std::function<int()> fail; // the errno it met
        const char* said;
    };
    const Case cases[] = {
        {"nothing under the name", [&] { return ::open(at("none").c_str(), O_RDONLY) < 0 ? errno : 0; },
         "it does not exist"},
        {"a file on the way", [&] { return ::open(at("file/x").c_str(), O_RDONLY) < 0 ? errno : 0; },
         "a folder on its way is not a folder"},
        {"a name too long", [&] { return ::open(at(std::string(300, 'n').c_str()).c_str(), O_RDONLY) < 0 ? errno : 0; },
         "its name is too long"},
        {"a folder written", [&] { return ::open(at("folder").c_str(), O_WRONLY) < 0 ? errno : 0; },
         "it is a folder, not a file"},
        {"a full disk", [&] { return written("/dev/full"); }, "the disk is full"},
        {"a file grown too large", toolarge, "it would grow larger than the disk takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int error = c.fail();
        ASSERT_NE(error, 0) << "the failure could not be made here";
        EXPECT_EQ(plat::file_problem(error), c.said);
    }
    // The same through the checked open, which says it for the files the game reads.
    std::string why;
    EXPECT_EQ(plat::open_regular(at("file/x"), O_RDONLY, &why), -1);
    EXPECT_EQ(why, "a folder on its way is not a folder");
    // One it has no words of its own for: the system's text, as part of a sentence.
    ASSERT_NE(::rmdir(at("folder").c_str()), 0);
    const std::string other = plat::file_problem(errno);
    EXPECT_EQ(other.substr(1), std::string(std::strerror(errno)).substr(1));
    EXPECT_TRUE(other[0] < 'A' || other[0] > 'Z') << other;
}

// Whether a file may be read is said alike for its owner and for root, whom the system lets
// read anything: what nobody may read is not read, whatever its write bits; what may be read
// opens, whether or not it may be written.
TEST_F(FileOpen, AFileThatNobodyMayReadIsNotReadByAnyone) {
    struct Case {
        mode_t mode;
        int flags;
        const char* why; // null: it opens
    };
    const Case cases[] = {
        {0644, O_RDONLY, nullptr},
        {0444, O_RDONLY, nullptr},
        {0400, O_RDONLY, nullptr},
        {0200, O_RDONLY, "permission is denied"},
        {0000, O_RDONLY, "permission is denied"},
        {0200, O_RDWR, "permission is denied"},
        // Only to write, it is not read.
        {0200, O_WRONLY, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << " flags " << c.flags);
        const std::string path = at("file");
        ::chmod(path.c_str(), 0644);
        std::ofstream(path) << "x";
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        std::string why = "untouched";
        const int fd = plat::open_regular(path, c.flags, &why);
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(fd >= 0, !c.why) << why;
        EXPECT_EQ(why, c.why ? c.why : "");
        if (c.why) {
            EXPECT_EQ(errno, EACCES);
        }
    }
}

// An output the user names may be anything this user may write, never a folder, and never an
// open that waits.
TEST_F(FileOpen, AnOutputOpensOnWhatThisUserMayWrite) {
    ::mkfifo(at("pipe").c_str(), 0644);
    fs::create_directory(at("folder"));
    std::string why;
    for (const std::string& path : {std::string("/dev/null"), at("new")}) {
        const int fd = plat::open_output(path, O_WRONLY | O_CREAT | O_TRUNC, &why);
        EXPECT_GE(fd, 0) << path << ": " << why;
        EXPECT_EQ(::write(fd, "abc", 3), 3) << path;
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        ::close(fd);
    }
    EXPECT_EQ(plat::open_output(at("pipe"), O_WRONLY, &why), -1);
    EXPECT_EQ(why, "it is a pipe that nothing reads");
    EXPECT_EQ(plat::open_output(at("folder"), O_WRONLY, &why), -1);
    EXPECT_EQ(why, "it is a folder, not a file");
}

// Whether a file may be written is the system's answer for the user who asks, not its mode bits:
// root may write what has a write bit for anyone, but leaves alone what no one may write; another
// user may write only what the system lets it, whatever folder the file is in, and only its own.
TEST_F(FileOpen, WhetherAFileMayBeWrittenIsAskedForTheUserWhoWritesIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can ask as another user: run as root to see it";
    }
    constexpr uid_t other = 65534;
    // A folder the other user may write in, as the case of a shared or taken-over home.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    struct Case {
        const char* name;
        mode_t mode;
        bool theirs;           // owned by the other user
        const char* root;      // why root may not write it; null: it may
        const char* otheruser; // the same for the other user
    };
    const Case cases[] = {
        {"mine", 0644, false, nullptr, "it belongs to another user"},
        // Its writes would replace it with a file of its own.
        {"mine-shared", 0666, false, nullptr, "it belongs to another user"},
        {"mine-readonly", 0444, false, "it is read-only", "it is read-only"},
        {"theirs", 0644, true, nullptr, nullptr},
        {"theirs-readonly", 0400, true, "it is read-only", "it is read-only"},
        {"theirs-private", 0200, true, nullptr, nullptr},
        {"nothing-there", 0, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        if (c.mode == 0) continue;
        std::ofstream(at(c.name)) << "x";
        ASSERT_EQ(::chmod(at(c.name).c_str(), c.mode), 0);
        if (c.theirs) {
            ASSERT_EQ(::chown(at(c.name).c_str(), other, other), 0);
        }
    }
    auto answer = [&](const Case& c) {
        std::string why;
        return plat::may_write(at(c.name), &why) ? std::string("yes") : why;
    };
    for (const Case& c : cases) EXPECT_EQ(answer(c), c.root ? c.root : "yes") << "root, " << c.name;
    // The other user's answers come back through a pipe, one line each.
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipefd[0]);
        if (::setgid(other) != 0 || ::setuid(other) != 0) _exit(2);
        std::string out;
        for (const Case& c : cases) out += answer(c) + "\n";
        const ssize_t n = ::write(pipefd[1], out.data(), out.size());
        _exit(n == ssize_t(out.size()) ? 0 : 3);
    }
    ::close(pipefd[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    ::close(pipefd[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not ask as the other user";
    std::string want;
    for (const Case& c : cases) want += std::string(c.otheruser ? c.otheruser : "yes") + "\n";
    EXPECT_EQ(got, want);
}

} // namespace
