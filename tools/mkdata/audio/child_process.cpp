/*
 * Runs a helper program with posix_spawnp and talks to it over pipes. start() sets up the pipes
 * and the child, write() feeds its input while emptying its error pipe, and wait() closes the
 * input, reads the remaining errors and collects the exit status. A descriptor of -1 means closed
 * and a pid_ of -1 means no child, and the methods steer by these two marks.
 */
#include "tools/mkdata/audio/child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mkaudio {

namespace {

// A reader that exits early must fail our write, not end this process.
void ignore_sigpipe() {
    // The static makes this happen once, even with several threads starting children; the setting
    // holds for the whole process.
    static const bool done = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

// Resetting to -1 makes a second call harmless and ends the loops that test the descriptor.
void closefd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

// Walks PATH entry by entry. An empty entry means the current directory, so "/a::/b" tries /a,
// then ".", then /b.
bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (true) {
        const size_t end = dirs.find(':');
        const std::string_view dir = dirs.substr(0, end);
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / program;
        struct stat st {};
        // Directories usually carry the execute bit too, hence the test for a regular file.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (end == std::string_view::npos) return false;
        dirs.remove_prefix(end + 1);
    }
}

// Collects a child the caller did not wait for, which blocks until it exits.
ChildProcess::~ChildProcess() {
    if (pid_ > 0) wait();
}

bool ChildProcess::start(const std::vector<std::string>& argv, bool feed_input) {
    ignore_sigpipe();
    errors_.clear();
    if (argv.empty() || pid_ > 0) return false;
    // Close-on-exec on our ends, so that children started at the same time by other threads
    // do not hold them open.
    int inpipe[2] = {-1, -1}, errpipe[2] = {-1, -1};
    if ((feed_input && ::pipe2(inpipe, O_CLOEXEC) != 0) || ::pipe2(errpipe, O_CLOEXEC) != 0) {
        // The message is built first because close() may overwrite errno.
        errors_ = std::string("pipe: ") + std::strerror(errno);
        for (int fd : inpipe)
            if (fd >= 0) ::close(fd);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (feed_input)
        posix_spawn_file_actions_adddup2(&actions, inpipe[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errpipe[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies by now. If this side kept the error pipe's write end open,
    // drain(true) would never see the end of file.
    if (feed_input) ::close(inpipe[0]);
    ::close(errpipe[1]);
    // posix_spawnp returns the error number, so rc is used here and not errno.
    if (rc != 0) {
        pid_ = -1;
        if (feed_input) ::close(inpipe[1]);
        ::close(errpipe[0]);
        errors_ = argv[0] + ": " + std::strerror(rc);
        return false;
    }
    in_ = feed_input ? inpipe[1] : -1;
    err_ = errpipe[0];
    return true;
}

void ChildProcess::drain(bool block) {
    char buf[4096];
    while (err_ >= 0) {
        pollfd p{err_, POLLIN, 0};
        if (::poll(&p, 1, block ? -1 : 0) <= 0) return;
        const ssize_t n = ::read(err_, buf, sizeof buf);
        if (n > 0) {
            // Enough to say what went wrong; the rest is dropped.
            if (errors_.size() < 8192) errors_.append(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        closefd(err_);
    }
}

bool ChildProcess::write(const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
    while (size > 0 && in_ >= 0) {
        // Keep reading its errors while writing, so that neither side waits on the other.
        pollfd fds[2] = {{in_, POLLOUT, 0}, {err_, POLLIN, 0}};
        if (::poll(fds, err_ >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (err_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) drain(false);
        // The reader has closed its end, so the remaining bytes can no longer be delivered.
        if (fds[0].revents & (POLLERR | POLLHUP)) return false;
        if (!(fds[0].revents & POLLOUT)) continue;
        // At most what a pipe that polls writable takes without blocking.
        const ssize_t n = ::write(in_, p, std::min<size_t>(size, 4096));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        // A write may take only part of the data, so the loop goes on from where it stopped.
        p += n;
        size -= size_t(n);
    }
    // Without an input pipe the loop is skipped, and only a write of zero bytes succeeds.
    return size == 0;
}

int ChildProcess::wait() {
    // The order matters: a child that reads to the end of its input exits only once this is
    // closed, and it could block on a full error pipe if that were not emptied before waitpid.
    closefd(in_);
    drain(true);
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    // Forgotten at once, so that neither the destructor nor a second call waits for a number the
    // system may reuse.
    pid_ = -1;
    if (r < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace mkaudio
