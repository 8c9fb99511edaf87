#pragma once
// A computer of the two-process game started as a process of its own (posix_spawn, no shell):
// its standard output read line by line on a thread of ours, its standard error into a file,
// and waits on what it says or on its end, each with a time limit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace netloop {

class peerprocess {
public:
    peerprocess(const std::vector<std::string>& args, const std::string& errorfile) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errorfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        from_ = out[0];
        reader_ = std::thread([this] { readlines(); });
    }
    ~peerprocess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (from_ >= 0) ::close(from_);
    }
    peerprocess(const peerprocess&) = delete;
    peerprocess& operator=(const peerprocess&) = delete;

    bool started() const { return pid_ > 0; }
    // The first line that starts with the prefix, waiting up to ms for it; empty when none came
    // before the time or the end of the output.
    std::string waitfor(const std::string& prefix, int ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::string found;
        cond_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const std::string& l : lines_)
                if (l.rfind(prefix, 0) == 0) {
                    found = l;
                    return true;
                }
            return closed_;
        });
        return found;
    }
    std::vector<std::string> lines(const std::string& prefix = "") {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const std::string& l : lines_)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    void kill() {
        if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
    }
    // The wait status once the process has ended (its output closed, then reaped), or -1 when it
    // is still running after ms (it is then killed).
    int finish(int ms) {
        if (pid_ <= 0) return -1;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cond_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return closed_; });
            if (!closed_) {
                lock.unlock();
                kill();
                ::waitpid(pid_, nullptr, 0);
                reaped_ = true;
                return -1;
            }
        }
        int status = 0;
        if (!reaped_ && ::waitpid(pid_, &status, 0) == pid_) status_ = status;
        reaped_ = true;
        return status_;
    }

private:
    void readlines() {
        std::string pending;
        char buf[4096];
        for (;;) {
            const ssize_t n = from_ >= 0 ? ::read(from_, buf, sizeof buf) : -1;
            if (n <= 0) break;
            pending.append(buf, size_t(n));
            std::lock_guard<std::mutex> lock(mutex_);
            for (size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1))
                lines_.push_back(pending.substr(0, eol));
            cond_.notify_all();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        cond_.notify_all();
    }

    pid_t pid_ = -1;
    int from_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable cond_;
    std::vector<std::string> lines_;
    bool closed_ = false;
};

} // namespace netloop
