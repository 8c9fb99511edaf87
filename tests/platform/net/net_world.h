#pragma once
// Test support for the transport suites: a "world" makes machines that can meet (transports on
// one hub, or socket transports on their own loopback address), plus helpers to wait for messages.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/socket_transport.h"
#include "platform/net/transport.h"

namespace nettest {

using namespace plat::net;

struct Msg {
    PlayerId from = 0;
    PlayerId to = 0;
    std::vector<uint8_t> bytes;
    bool system = false;

    uint32_t type() const; // the first uint32 (a system message's type), or 0xFFFFFFFF when shorter
    // Reads a create- or destroy-player message: the player's id and short name.
    bool player(PlayerId& id, std::string& short_name) const;
    // Reads a chat message: its from field and its text.
    bool chat(PlayerId& from, std::string& text) const;
};

class World {
public:
    virtual ~World() = default;
    virtual std::unique_ptr<Transport> make() = 0;
    // Ends a machine as if its process died.
    virtual void crash(Transport& t) = 0;
    // How long to watch for messages that should not come.
    virtual int quiet_ms() const = 0;
};

std::unique_ptr<World> make_hub_world();
std::unique_ptr<World> make_socket_world(const SocketConfig& config);
// A socket configuration of a loopback address of its own (127.x.y.z) and short timeouts; a
// search lasts as long as it is asked to.
SocketConfig test_socket_config();

// What the copies of one TestClock share.
struct TestClockState {
    std::atomic<int64_t> ticks{std::chrono::steady_clock::now().time_since_epoch().count()};
    std::atomic<int64_t> reads{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int waiting = 0;
};

// A clock for the socket transport's timers that moves only when the test moves it, and counts
// how often the transport looked at it.
class TestClock {
public:
    void advance(std::chrono::milliseconds by);
    // For SocketConfig::clock; the copies share this clock.
    std::function<std::chrono::steady_clock::time_point()> reader() const;
    // Waits until the transport has read the clock n more times, or until done() (false after
    // timeout_ms).
    bool wait_reads(int64_t n, const std::function<bool()>& done, int timeout_ms = 10000) const;

    // While held, a thread that reads the clock waits at the read: what it learnt before (a
    // poll's answer) grows old meanwhile, as on a machine that stalls it there. Released by the
    // hold's end.
    class Hold {
    public:
        explicit Hold(const TestClock& clock);
        ~Hold() { release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // Waits until a thread waits at a read (false after timeout_ms).
        bool wait_held(int timeout_ms = 10000);
        void release();

    private:
        std::shared_ptr<TestClockState> state_;
    };

private:
    std::shared_ptr<TestClockState> state_ = std::make_shared<TestClockState>();
};

// A helper thread of a test, joined on every way out of its scope (a failed assertion included):
// stop runs first and must make the thread end.
class ScopedThread {
public:
    explicit ScopedThread(std::function<void()> body, std::function<void()> stop = nullptr)
        : stop_(std::move(stop)), thread_(std::move(body)) {}
    ScopedThread(const ScopedThread&) = delete;
    ScopedThread& operator=(const ScopedThread&) = delete;
    ~ScopedThread() { stop(); }
    // Waits for the thread to end by itself.
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // Tells the thread to end and waits for it.
    void stop() {
        if (!thread_.joinable()) return;
        if (stop_) stop_();
        thread_.join();
    }

private:
    std::function<void()> stop_;
    std::thread thread_;
};

// A host in a process of its own (socket_host), killed on every way out of a test. It makes no
// player.
class HostProcess {
public:
    HostProcess(const SocketConfig& c, const plat::Guid& app, uint32_t session_flags);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Waits for it to say that its session is open.
    bool opened();
    // From here on it reads nothing; true once it has stopped.
    bool stop();
    // Its sockets close as a dead process's do; those with words still unread are reset.
    void kill();

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

// A transport's close on a thread of its own, joined on every way out of the test: stop must make
// the close end.
class Closing {
public:
    Closing(Transport& t, std::function<void()> stop)
        : thread_(
              [this, &t] {
                  closed_ = t.close();
                  left_ = true;
              },
              std::move(stop)) {}
    // Stopped by moving the transport's clock on, a step at a time, until the close ends.
    Closing(Transport& t, TestClock& clock, std::chrono::milliseconds step)
        : Closing(t, [this, &clock, step] {
              while (!left_) {
                  clock.advance(step);
                  clock.wait_reads(2, [this] { return left(); });
              }
          }) {}
    bool left() const { return left_; }
    int closed() const { return closed_; }
    void join() { thread_.join(); }
    void stop() { thread_.stop(); }

private:
    std::atomic<int> closed_{1};
    std::atomic<bool> left_{false};
    ScopedThread thread_;
};

// Ends a machine as if it died, on every way out of a test: a member's close would wait for
// acknowledgements that a failed test never brings.
struct CrashAtEnd {
    SocketTransport& t;
    ~CrashAtEnd() { t.crash(); }
};

// Keeps the log's lines while it lives.
class LogCapture {
public:
    LogCapture() {
        std::lock_guard<std::mutex> lock(mutex_);
        text_.clear();
        plat::set_log_function([](const char* line) {
            std::lock_guard<std::mutex> lock(mutex_);
            text_ += line;
            grew_.notify_all();
        });
    }
    ~LogCapture() { plat::set_log_function(nullptr); }
    std::string text() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    // Waits until the log holds said (false after timeout_ms).
    bool logged(const std::string& said, int timeout_ms = 10000) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return grew_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                              [&] { return text_.find(said) != std::string::npos; });
    }

private:
    static inline std::mutex mutex_;
    static inline std::condition_variable grew_;
    static inline std::string text_;
};

// count messages, make(n) the n-th, from one player to another on a thread of its own, one every
// 50 us; a message refused while the sender keeps as much as it may is sent again. Stopped and
// joined on every way out of its scope.
class Stream {
public:
    Stream(Transport& t, PlayerId from, PlayerId to, uint32_t count,
           std::function<std::vector<uint8_t>(uint32_t)> make);
    void join() { thread_.join(); }
    // ok, or what the first send that failed returned.
    int failed() const { return failed_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> failed_{ok};
    ScopedThread thread_;
};

// Selects the first provider the transport lists; its result.
int select_first_provider(Transport& t);
// Selects the first provider, finds the test's one session of app and joins it with a player of
// that name: ok, or the first result that was not.
int join_session(Transport& t, const plat::Guid& app, const std::string& name, PlayerId& id);
// Waits up to timeout_ms for n messages; returns what came.
std::vector<Msg> take(Transport& t, size_t n, int timeout_ms = 10000);
// Takes messages until one for which last is true (up to timeout_ms); returns what came.
std::vector<Msg> take_until(Transport& t, const std::function<bool(const Msg&)>& last, int timeout_ms = 10000);
// Everything that arrives within ms.
std::vector<Msg> take_for(Transport& t, int ms);
// One search of timeout_ms; the sessions that answered in that time.
std::vector<SessionDesc> search(Transport& t, const plat::Guid& app, bool available_only, uint32_t timeout_ms);
// Searches until enough holds for the sessions found so far (or timeout_ms passes); those found.
std::vector<SessionDesc> search_until(Transport& t, const plat::Guid& app,
                                      const std::function<bool(const std::vector<SessionDesc>&)>& enough,
                                      uint32_t timeout_ms = 10000);
// Searches until the session with that instance shows (or timeout_ms passes).
std::optional<SessionDesc> find(Transport& t, const plat::Guid& app, const plat::Guid& instance,
                                uint32_t timeout_ms = 10000);

} // namespace nettest
