// Peers on 127.0.0.1 for the socket and HTTP suites: a listening socket to accept from by hand,
// a scripted server thread, and a stock HTTP server started as a child process.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Gives tests real TCP peers on the loopback interface, each on a port the system picks, so no
// number has to be agreed on. A test can accept from a Listener and talk through readrequest,
// readn and sendall, or leave that to ScriptedServer's thread, or run a child process that reports
// its port in a banner. ScriptedServer is reachable once constructed, while PythonHttpServer has a
// port only after start() succeeds. Destructors end the thread or child and close the descriptors
// these objects own.
extern char** environ;

// A socket listening on 127.0.0.1 on a port of the system's choosing.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = 0;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd_, 16) != 0) {
            ::close(fd_);
            // With no descriptor, accept() waits out its time and returns -1, because poll ignores
            // negative descriptors.
            fd_ = -1;
            return;
        }
        socklen_t len = sizeof sa;
        // Binding to port 0 made the system choose, so the actual number has to be read back from
        // the socket.
        getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0) ::close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int fd() const { return fd_; }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // The next connection, or -1 when none comes within `ms`.
    int accept(int ms = 5000) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return -1;
        // The caller owns the returned descriptor and has to close it.
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Reads what a client sends up to the blank line that ends a request (or its end, or `ms`).
inline std::string readrequest(int fd, int ms = 3000) {
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The whole text is searched each round, so a blank line split between two reads is still
    // found. Bytes that arrive in the same read after it, such as a body, are returned too.
    while (got.find("\n\n") == std::string::npos && got.find("\r\n\r\n") == std::string::npos) {
        // One deadline covers the whole request, so a client that trickles bytes cannot extend it.
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
        char buf[512];
        ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) break;
        got.append(buf, size_t(r));
    }
    return got;
}

// Reads `n` bytes (fewer at the end or after `ms`).
inline std::string readn(int fd, size_t n, int ms = 3000) {
    std::string got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) break;
        char buf[512];
        // Asking only for what is missing leaves later bytes in the socket for the next call: with
        // n = 600, a full first read of 512 is followed by one of at most 88.
        ssize_t r = ::recv(fd, buf, std::min(sizeof buf, n - got.size()), 0);
        if (r <= 0) break;
        got.append(buf, size_t(r));
    }
    return got;
}

inline bool sendall(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
        // an error return instead of a SIGPIPE that could end the test process.
        ssize_t r = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (r <= 0) return false;
        done += size_t(r);
    }
    return true;
}

// A server thread that answers each connection, in order, with the next scripted reply.
class ScriptedServer {
public:
    struct Reply {
        std::string bytes;
        bool hold = false; // keep the connection open, silent, until the server ends
    };

    explicit ScriptedServer(std::vector<Reply> replies) : replies_(std::move(replies)) {
        // Started in the body because run() uses members declared after thread_, which are all
        // initialised by now.
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        // run() checks the flag between connections, within about 20 ms when idle. After the join
        // no other thread touches held_, so it needs no lock.
        thread_.join();
        for (int fd : held_) ::close(fd);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return listener_.port(); }
    std::string address() const { return listener_.address(); }
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    int connections() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return int(requests_.size());
    }

private:
    void run() {
        size_t next = 0;
        while (!stop_) {
            int fd = listener_.accept(20);
            if (fd < 0) continue;
            // Past the end of the script the reply is empty and not held: the request is still
            // read and recorded, then the connection closes.
            Reply reply = next < replies_.size() ? replies_[next] : Reply{};
            ++next;
            std::string request = readrequest(fd);
            {
                // Recorded before the reply goes out, so a client that has seen its reply finds
                // the request in requests().
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            sendall(fd, reply.bytes);
            if (reply.hold)
                held_.push_back(fd);
            else
                ::close(fd);
        }
    }

    Listener listener_;
    std::vector<Reply> replies_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> held_;
};

// python3's stock HTTP server serving a folder on 127.0.0.1, as a child process of its own
// process group.
class PythonHttpServer {
public:
    static std::string findpython() {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "";
        dirs += ":/usr/bin:/usr/local/bin";
        size_t start = 0;
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            std::string candidate = dirs.substr(start, end - start) + "/python3";
            // Empty entries are skipped, as they would name /python3. With PATH unset, the list
            // starts with a colon and its first entry is empty.
            if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
        return "";
    }

    // Empty on success, else why the server did not start.
    std::string start(const std::string& folder) {
        std::string python = findpython();
        if (python.empty()) return "python3 was not found";
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return "no pipe";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        // Group 0 gives the child a group numbered by its own pid, which the destructor relies on
        // when it signals -pid_.
        posix_spawnattr_setpgroup(&attr, 0);
        // Without -u the banner could sit in python's buffer, since its output is a pipe.
        std::vector<std::string> args = {python,   "-u",        "-m",          "http.server", "0",
                                         "--bind", "127.0.0.1", "--directory", folder};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int r = posix_spawn(&pid_, python.c_str(), &actions, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(out[1]);
        if (r != 0) {
            ::close(out[0]);
            pid_ = -1;
            return "python3 did not start";
        }
        // From here the destructor ends the child and closes the pipe, so the error returns below
        // do no clean-up.
        out_ = out[0];
        // "Serving HTTP on 127.0.0.1 port 12345 (...)"
        std::string banner;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The parenthesis comes after the port, so waiting for it keeps the number from being cut
        // short between reads.
        while (banner.find(')') == std::string::npos) {
            int left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                        .count());
            pollfd p{out_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0) return "no banner from python3's http.server";
            char buf[256];
            ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) return "python3's http.server ended: " + banner;
            banner.append(buf, size_t(n));
        }
        size_t at = banner.find(" port ");
        if (at == std::string::npos) return "unexpected banner: " + banner;
        // Skips the 6 characters of " port "; atoi then stops at the space after the digits,
        // giving 12345 for the banner above.
        port_ = std::atoi(banner.c_str() + at + 6);
        return port_ > 0 ? "" : "unexpected banner: " + banner;
    }

    ~PythonHttpServer() {
        // The check matters because negating -1 would signal process 1.
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            int status;
            ::waitpid(pid_, &status, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
};
