// Computers as separate processes over the socket transport on a loopback address of the test's
// own: join, players, broadcast order, unicast, a large message, chat, a killed member, the host
// handing the session on, and a frozen member.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

class peer {
public:
    peer(const std::string& mode, const std::string& name, const std::string& app, const std::vector<std::string>& env)
        : name_(name) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) envs.push_back(*e);
        for (const std::string& e : env) envs.push_back(e);
        envs.push_back("MARBLETIDE_COMPUTERNAME=" + name);
        std::vector<char*> envp;
        for (std::string& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string bin = std::string(MT_BINARY_DIR) + "/bin/net_peer";
        std::vector<std::string> args = {bin, mode, name, app};
        std::vector<char*> argp;
        for (std::string& a : args) argp.push_back(a.data());
        argp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execve(bin.c_str(), argp.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
        reader_ = std::thread([this] { read_lines(); });
    }
    ~peer() {
        if (to_ >= 0) ::close(to_);
        if (pid_ > 0) {
            // A peer that does not leave on its own within a second is ended.
            for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (from_ >= 0) ::close(from_);
    }

    void command(const std::string& line) {
        std::string l = line + "\n";
        ASSERT_EQ(::write(to_, l.data(), l.size()), ssize_t(l.size()));
    }
    void signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // From here on it takes nothing, as a computer that froze; true once it has stopped.
    bool freeze() {
        int status = 0;
        return pid_ > 0 && ::kill(pid_, SIGSTOP) == 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ &&
               WIFSTOPPED(status);
    }
    // Its exit code once it has ended by itself within ms; -1 otherwise.
    int ended(int ms) {
        for (int waited = 0; pid_ > 0; waited += 10) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (waited >= ms) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Index of the first line from `from` on that satisfies pred, waiting up to ms; -1 if none.
    int wait_for(const std::function<bool(const std::string&)>& pred, int ms = 10000, size_t from = 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        size_t i = from;
        bool found = cond_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (; i < lines_.size(); ++i)
                if (pred(lines_[i])) return true;
            return closed_;
        });
        return found && i < lines_.size() ? int(i) : -1;
    }
    int wait_for(const std::string& prefix, int ms = 10000, size_t from = 0) {
        return wait_for([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, ms, from);
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Lines that start with the prefix.
    std::vector<std::string> lines(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& l : lines())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    int my_id() {
        int at = wait_for("me ");
        if (at < 0) return 0;
        return std::stoi(lines()[size_t(at)].substr(3));
    }
    const std::string& name() const { return name_; }

private:
    void read_lines() {
        std::string pending;
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(from_, buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, size_t(n));
            size_t eol;
            std::lock_guard<std::mutex> lock(mutex_);
            while ((eol = pending.find('\n')) != std::string::npos) {
                lines_.push_back(pending.substr(0, eol));
                pending.erase(0, eol + 1);
            }
            cond_.notify_all();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        cond_.notify_all();
    }

    std::string name_;
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable cond_;
    std::vector<std::string> lines_;
    bool closed_ = false;
};

std::string id_line(const char* what, int id, const std::string& name) {
    return std::string(what) + " " + std::to_string(id) + " " + name;
}

// A session of the test's own: an application id and a loopback address nobody else uses, and
// the environment of its computers (their searches are short, and repeated until they find it).
struct session {
    std::string app;
    std::vector<std::string> env;
    session() {
        std::random_device rd;
        char loopback[32];
        std::snprintf(loopback, sizeof loopback, "127.%u.%u.%u", 1 + rd() % 254, rd() % 256, 1 + rd() % 254);
        for (int i = 0; i < 32; ++i) app += "0123456789abcdef"[rd() % 16];
        env = {std::string("MARBLETIDE_NET_LOOPBACK=") + loopback, "MARBLETIDE_NET=socket",
               "MARBLETIDE_NET_PORT_COUNT=4", "MARBLETIDE_NET_SEARCH_MS=300"};
    }
};

// With the transport's own keepalive and silence bound, which no computer here that runs comes
// near however busy the machine is: only a closed connection or a leave takes a member away.
TEST(net_multiprocess, ThreeComputersFindJoinTalkAndOutliveTheirHost) {
    const session s;
    const std::string& app = s.app;
    const std::vector<std::string>& env = s.env;

    peer a("host", "A", app, env);
    const int ida = a.my_id();
    ASSERT_GT(ida, 0);
    peer b("join", "B", app, env);
    const int idb = b.my_id();
    ASSERT_GT(idb, 0);
    peer c("join", "C", app, env);
    const int idc = c.my_id();
    ASSERT_GT(idc, 0);

    // Each sees every other player exactly once, and never its own.
    struct Seen {
        peer* p;
        std::vector<std::pair<int, std::string>> others;
        int self;
    } seen[] = {
        {&a, {{idb, "B"}, {idc, "C"}}, ida}, {&b, {{ida, "A"}, {idc, "C"}}, idb}, {&c, {{ida, "A"}, {idb, "B"}}, idc}};
    for (Seen& s : seen) {
        for (auto& [id, name] : s.others) EXPECT_GE(s.p->wait_for(id_line("create", id, name)), 0) << s.p->name();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (Seen& s : seen) {
        std::vector<std::string> creates = s.p->lines("create ");
        EXPECT_EQ(creates.size(), 2u) << s.p->name();
        for (const std::string& l : creates) EXPECT_NE(l.rfind("create " + std::to_string(s.self) + " ", 0), 0u);
    }

    // 1,000 numbered broadcasts from the host arrive complete and in order at both others.
    a.command("send -1 1000 16");
    for (peer* p : {&b, &c}) {
        ASSERT_GE(
            p->wait_for("msg " + std::to_string(ida) + " " + std::to_string(p == &b ? idb : idc) + " 999 ", 20000), 0)
            << p->name();
        std::vector<std::string> msgs = p->lines("msg ");
        ASSERT_EQ(msgs.size(), 1000u);
        for (int i = 0; i < 1000; ++i) {
            std::istringstream in(msgs[size_t(i)]);
            std::string word, ok;
            int from, to, seq, size;
            in >> word >> from >> to >> seq >> size >> ok;
            ASSERT_EQ(seq, i);
            ASSERT_EQ(from, ida);
            ASSERT_EQ(size, 16);
            ASSERT_EQ(ok, "ok");
        }
    }

    // A unicast between members reaches only its target; a 200 KB message arrives intact.
    b.command("send " + std::to_string(idc) + " 1 64");
    ASSERT_GE(c.wait_for("msg " + std::to_string(idb) + " " + std::to_string(idc) + " 0 64 ok"), 0);
    a.command("send -1 1 204800");
    for (peer* p : {&b, &c}) {
        std::string big = "msg " + std::to_string(ida) + " " + std::to_string(p == &b ? idb : idc) + " 0 204800 ";
        int at = p->wait_for(big);
        ASSERT_GE(at, 0) << p->name();
        EXPECT_EQ(p->lines()[size_t(at)], big + "ok");
    }

    // Chat reaches the others, named by its sender's id.
    b.command("chat hello there");
    EXPECT_GE(a.wait_for("chat " + std::to_string(idb) + " hello there"), 0);
    EXPECT_GE(c.wait_for("chat " + std::to_string(idb) + " hello there"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(a.lines("msg ").empty());     // the sender of a broadcast never gets it back
    EXPECT_EQ(b.lines("msg ").size(), 1001u); // nothing of B's unicast to C
    EXPECT_TRUE(b.lines("chat ").empty());

    // A killed member: its connection closes, and the others hear of its player.
    c.signal(SIGKILL);
    for (peer* p : {&a, &b}) EXPECT_GE(p->wait_for(id_line("destroy", idc, "C")), 0) << p->name();

    // The host leaves: B takes the session over and answers searches; a newcomer joins it there.
    a.command("close");
    EXPECT_GE(b.wait_for(id_line("destroy", ida, "A")), 0);
    EXPECT_GE(b.wait_for("host"), 0);
    peer e("join", "E", app, env);
    const int ide = e.my_id();
    ASSERT_GT(ide, 0);
    EXPECT_GT(ide, idc); // ids are never given twice
    EXPECT_GE(e.wait_for(id_line("create", idb, "B")), 0);
    EXPECT_GE(b.wait_for(id_line("create", ide, "E")), 0);
    b.command("send -1 3 32");
    EXPECT_GE(e.wait_for("msg " + std::to_string(idb) + " " + std::to_string(ide) + " 2 32 ok"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(e.lines("create ").size(), 1u); // only B is left

    for (peer* p : {&a, &b, &e}) p->command("quit");
}

// Far more than the kernels of two computers hold between them (a few megabytes on loopback),
// and below what a transport keeps for a computer that stopped taking.
const char* const heap_of_sends = "send -1 12 1000000";

// The environment of computers that log, keep a frozen computer for a long time, and wait that
// long to quit.
std::vector<std::string> patient(const session& s, int exitwait_ms) {
    std::vector<std::string> env = s.env;
    env.push_back("NET_PEER_LOG=1");
    env.push_back("MARBLETIDE_NET_DROP_AFTER_MS=600000");
    env.push_back("NET_PEER_EXITWAIT_MS=" + std::to_string(exitwait_ms));
    return env;
}

// D, joined to A's session and seen there, freezes; then A sends it a heap.
::testing::AssertionResult freeze_under_sends(peer& a, peer& d) {
    const int idd = d.my_id();
    if (idd <= 0) return ::testing::AssertionFailure() << "D did not join";
    if (a.wait_for(id_line("create", idd, "D")) < 0) return ::testing::AssertionFailure() << "A did not see D come";
    if (!d.freeze()) return ::testing::AssertionFailure() << "D did not stop";
    a.command(heap_of_sends);
    if (a.wait_for("sent") < 0) return ::testing::AssertionFailure() << "A did not send";
    return ::testing::AssertionSuccess();
}

// A host that leaves a frozen member with much unsent goes on at once: it hosts a new session,
// which a newcomer joins and is talked to in, while the old one still delivers. When the frozen
// computer goes, the old session's end is logged: what did not reach it, and that not
// everything was delivered.
TEST(net_multiprocess, LeavingAFrozenComputerGoesOnAtOnceAndTheNextSessionWorksMeanwhile) {
    const session s;
    const std::vector<std::string> env = patient(s, 60000);
    peer a("host", "A", s.app, env);
    ASSERT_GT(a.my_id(), 0);
    peer d("join", "D", s.app, env);
    ASSERT_TRUE(freeze_under_sends(a, d));
    a.command("close");
    const int closed = a.wait_for("closed");
    ASSERT_GE(closed, 0) << "the close waited for the frozen computer";
    a.command("host A's second game");
    const int second = a.wait_for("me ", 10000, size_t(closed));
    ASSERT_GE(second, 0);
    peer e("join", "E", s.app, env);
    const int ide = e.my_id();
    ASSERT_GT(ide, 0);
    ASSERT_GE(a.wait_for(id_line("create", ide, "E")), 0);
    const int ida2 = std::stoi(a.lines()[size_t(second)].substr(3));
    a.command("send -1 1 64");
    EXPECT_GE(e.wait_for("msg " + std::to_string(ida2) + " " + std::to_string(ide) + " 0 64 ok"), 0);
    a.command("closing");
    EXPECT_GE(a.wait_for("closing 1"), 0) << "the first session still delivers";
    EXPECT_TRUE(a.lines("log plat::net: closing,").empty());

    d.signal(SIGKILL);
    const std::string ended = "log net_manager::close: left \"A's game\", but not everything sent there was delivered";
    const int told = a.wait_for(ended);
    ASSERT_GE(told, 0);
    EXPECT_GE(a.wait_for("log Reason: 88770168 (DPERR_CONNECTIONLOST)", 10000, size_t(told)), told + 1);
    const std::vector<std::string> lost = a.lines("log plat::net: closing, ");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_NE(lost[0].find(" messages for member "), std::string::npos) << lost[0];
    EXPECT_GT(a.wait_for("log plat::net: closing, "), closed);
    a.command("quit");
    e.command("quit");
    EXPECT_EQ(a.ended(10000), 0);
}

// Quitting while a session left still delivers to a frozen computer waits the bound and goes,
// saying so; the transport never got to say what it could not deliver.
TEST(net_multiprocess, QuittingWhileAFrozenComputerTakesNothingWaitsItsBoundAndGoes) {
    const session s;
    const std::vector<std::string> env = patient(s, 200);
    peer a("host", "A", s.app, env);
    ASSERT_GT(a.my_id(), 0);
    peer d("join", "D", s.app, env);
    ASSERT_TRUE(freeze_under_sends(a, d));
    a.command("quit");
    EXPECT_GE(a.wait_for("log net_manager::uninit(): 1 session(s) left still delivering after 200 ms; going without "
                         "them: what they had not delivered is lost."),
              0);
    EXPECT_EQ(a.ended(10000), 0);
    EXPECT_TRUE(a.lines("log plat::net: closing,").empty());
    d.signal(SIGKILL);
}

// A member that hangs is dropped once it has been silent for the bound, and not before. The
// bound is short, so only the host and that member take part, and only for the little this
// takes: a member that runs must not fall silent for as long.
TEST(net_multiprocess, AMemberThatHangsIsDroppedOnceSilentForTheBound) {
    session s;
    const int drop_after = 2000;
    s.env.push_back("MARBLETIDE_NET_KEEPALIVE_MS=100");
    s.env.push_back("MARBLETIDE_NET_DROP_AFTER_MS=" + std::to_string(drop_after));
    peer a("host", "A", s.app, s.env);
    const int ida = a.my_id();
    ASSERT_GT(ida, 0);
    peer d("join", "D", s.app, s.env);
    const int idd = d.my_id();
    ASSERT_GT(idd, 0);
    ASSERT_GE(a.wait_for(id_line("create", idd, "D")), 0);
    // The host heard it last no earlier than a message it sent after t0, however long either
    // of them waited for the processor.
    const auto t0 = clock_type::now();
    d.command("send " + std::to_string(ida) + " 1 8");
    ASSERT_GE(a.wait_for("msg " + std::to_string(idd) + " " + std::to_string(ida) + " 0 8 ok"), 0);
    d.signal(SIGSTOP);
    EXPECT_GE(a.wait_for(id_line("destroy", idd, "D")), 0);
    EXPECT_GE(clock_type::now() - t0, std::chrono::milliseconds(drop_after));
    d.signal(SIGKILL);
    a.command("quit");
}

} // namespace
