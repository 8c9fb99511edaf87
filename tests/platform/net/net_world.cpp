/*
 * Lets transport tests build machines that can meet, crash them, move their clock and collect what
 * they receive. Messages are fetched by one receive step that does not wait for one to arrive; the
 * take functions repeat it against a real-time deadline, and the search functions gather sessions
 * through a callback that ends the enumeration. TestClock's copies, readers and holds work on one
 * shared state, so a test thread can steer the time a transport's threads see. Streams run on a
 * helper thread, while HostProcess drives a separate host through two pipes and signals.
 */
#include "net_world.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "platform/net/hub_transport.h"
#include "platform/net/system_messages.h"
#include "platform/net/wire_reader.h"

extern char** environ;

namespace nettest {

// The read's result is ignored on purpose: the preset value is what a message of under four bytes
// yields.
uint32_t Msg::type() const {
    WireReader r(bytes.data(), bytes.size());
    uint32_t t = 0xFFFFFFFFu;
    r.u32(t);
    return t;
}

// A creation carries one more int32 than a destruction between the id and the flag for names, so
// the type decides whether it is skipped. A message without names gives false, and id may already
// be written by then.
bool Msg::player(PlayerId& id, std::string& short_name) const {
    WireReader r(bytes.data(), bytes.size());
    uint32_t type, ptype;
    int32_t current;
    uint8_t has;
    std::string ln;
    if (!r.u32(type) || !r.u32(ptype) || !r.i32(id)) return false;
    if (type == sys_create_player_or_group && !r.i32(current)) return false;
    if (type != sys_create_player_or_group && type != sys_destroy_player_or_group) return false;
    return r.u8(has) && has && r.str(short_name, 1 << 20) && r.str(ln, 1 << 20);
}

// The whole layout must match, with nothing left over after the text. As in player, the output
// fields may be written even when the result is false.
bool Msg::chat(PlayerId& from_field, std::string& text) const {
    WireReader r(bytes.data(), bytes.size());
    uint32_t type, flags;
    int32_t to_player, to_group;
    return r.u32(type) && type == sys_chat && r.u32(flags) && r.i32(from_field) && r.i32(to_player) &&
           r.i32(to_group) && r.str(text, 1 << 20) && r.at_end();
}

namespace {

// Transports made by one HubWorld share its hub, which is how they meet; a second world has a hub
// of its own. crash casts without a check, so it must be given a transport from a HubWorld's make.
class HubWorld : public World {
public:
    std::unique_ptr<Transport> make() override { return std::make_unique<HubTransport>(hub_); }
    void crash(Transport& t) override { static_cast<HubTransport&>(t).crash(); }
    int quiet_ms() const override { return 0; }

private:
    std::shared_ptr<Hub> hub_ = std::make_shared<Hub>();
};

// Every transport gets the same configuration, and so the same loopback address. crash needs a
// SocketTransport, for the same unchecked cast.
class SocketWorld : public World {
public:
    explicit SocketWorld(const SocketConfig& c) : config_(c) {}
    std::unique_ptr<Transport> make() override { return std::make_unique<SocketTransport>(config_); }
    void crash(Transport& t) override { static_cast<SocketTransport&>(t).crash(); }
    int quiet_ms() const override { return 150; }

private:
    SocketConfig config_;
};

// Gives false both when nothing is there and when the receive fails, so callers just try again
// until their deadline. A 4096-byte message is first refused by the 256-byte buffer, which then
// grows to the size reported back, and the next pass takes it.
bool receive_one(Transport& t, Msg& m) {
    std::vector<uint8_t> buf(256);
    for (;;) {
        uint32_t size = uint32_t(buf.size());
        int rc = t.receive(&m.from, &m.to, buf.data(), &size, &m.system);
        if (rc == err_buffer_too_small) {
            buf.resize(size);
            continue;
        }
        if (rc != ok) return false;
        m.bytes.assign(buf.begin(), buf.begin() + size);
        return true;
    }
}

} // namespace

std::unique_ptr<World> make_hub_world() { return std::make_unique<HubWorld>(); }
std::unique_ptr<World> make_socket_world(const SocketConfig& config) { return std::make_unique<SocketWorld>(config); }

SocketConfig test_socket_config() {
    std::random_device rd;
    SocketConfig c;
    c.loopback_address = 0x7F000000u | (1u + rd() % 254u) << 16 | (rd() % 256u) << 8 | (1u + rd() % 254u);
    c.tcpip_address = c.loopback_address;
    c.port_count = 4;
    c.join_timeout_ms = 3000;
    c.keepalive_ms = 50;
    c.drop_after_ms = 600;
    return c;
}

void TestClock::advance(std::chrono::milliseconds by) {
    state_->ticks += std::chrono::duration_cast<std::chrono::steady_clock::duration>(by).count();
}

std::function<std::chrono::steady_clock::time_point()> TestClock::reader() const {
    // The returned function owns a share of the state, so it may outlive the TestClock it came
    // from.
    auto s = state_;
    return [s] {
        ++s->reads; // before the time is read, so that a read counted after an advance sees it
        {
            std::unique_lock<std::mutex> lock(s->mutex);
            if (s->held) {
                ++s->waiting;
                // Wakes wait_held, which waits on the same condition variable as the held readers;
                // both sides therefore recheck their own predicate.
                s->changed.notify_all();
                s->changed.wait(lock, [&] { return !s->held; });
                --s->waiting;
            }
        }
        // Loaded after the hold has ended, so a reader that was held sees every advance made
        // meanwhile.
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(s->ticks.load()));
    };
}

// The copies of a clock share one held flag, so releasing one of two holds on it lets the readers
// go for both.
TestClock::Hold::Hold(const TestClock& clock) : state_(clock.state_) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->held = true;
}

bool TestClock::Hold::wait_held(int timeout_ms) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return state_->waiting > 0; });
}

void TestClock::Hold::release() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->held = false;
    state_->changed.notify_all();
}

// Counts from the call: with 40 reads so far and n = 2 it returns at 42. A read counts before it
// can be held, so a held thread adds one. The deadline uses the real clock, since the test's may
// stand still. A huge n leaves done as the only condition.
bool TestClock::wait_reads(int64_t n, const std::function<bool()>& done, int timeout_ms) const {
    const int64_t until = state_->reads + n;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (state_->reads < until && !done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Returning false from the callback ends the listing after the first provider. With none listed,
// an empty connection is passed on and the transport's answer to it is returned.
int select_first_provider(Transport& t) {
    std::vector<uint8_t> conn;
    t.enum_connections(plat::Guid{}, [&](const Provider& p) {
        conn = p.connection;
        return false;
    });
    return t.initialize_connection(conn);
}

// last is called once per message, in order of arrival, so it may keep a count. The deadline is
// looked at only when nothing is waiting, so messages already there are taken even with a timeout
// of 0. After a timeout the final message does not satisfy last, which callers must check for
// themselves.
std::vector<Msg> take_until(Transport& t, const std::function<bool(const Msg&)>& last, int timeout_ms) {
    std::vector<Msg> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        Msg m;
        if (receive_one(t, m)) {
            got.push_back(std::move(m));
            if (last(got.back())) return got;
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) return got;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

std::vector<Msg> take(Transport& t, size_t n, int timeout_ms) {
    // The count below is 1 at the first message and would never equal 0, so the call would wait
    // out its whole timeout.
    if (n == 0) return {};
    size_t got = 0;
    return take_until(
        t, [&](const Msg&) { return ++got == n; }, timeout_ms);
}

// Never ends early: a quiet transport costs the full ms. With 0 it takes what is already there and
// stops at the first empty receive.
std::vector<Msg> take_for(Transport& t, int ms) {
    std::vector<Msg> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        Msg m;
        if (receive_one(t, m)) {
            got.push_back(std::move(m));
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

std::vector<SessionDesc> search(Transport& t, const plat::Guid& app, bool available_only, uint32_t timeout_ms) {
    std::vector<SessionDesc> found;
    t.enum_sessions(app, timeout_ms, available_only, [&](const SessionDesc* d, bool timed_out) {
        if (!timed_out) found.push_back(*d);
        return !timed_out;
    });
    return found;
}

std::vector<SessionDesc> search_until(Transport& t, const plat::Guid& app,
                                      const std::function<bool(const std::vector<SessionDesc>&)>& enough,
                                      uint32_t timeout_ms) {
    std::vector<SessionDesc> found;
    t.enum_sessions(app, timeout_ms, false, [&](const SessionDesc* d, bool timed_out) {
        if (timed_out) return false;
        found.push_back(*d);
        // Asked just after a session was added, so enough never sees an empty list; find relies on
        // that when it looks at the last element.
        return !enough(found);
    });
    return found;
}

std::optional<SessionDesc> find(Transport& t, const plat::Guid& app, const plat::Guid& instance, uint32_t timeout_ms) {
    std::vector<SessionDesc> found = search_until(
        t, app, [&](const std::vector<SessionDesc>& so_far) { return so_far.back().instance == instance; }, timeout_ms);
    // After a timeout the last session found may be a different one, so the match is tested again.
    if (found.empty() || found.back().instance != instance) return std::nullopt;
    return found.back();
}

// The thread uses t by reference, so the transport must outlive the stream. stop_ and failed_ are
// declared before thread_, so they exist before the thread starts and until it is joined. The
// pause after each message makes 3000 of them take at least 150 ms.
Stream::Stream(Transport& t, PlayerId from, PlayerId to, uint32_t count,
               std::function<std::vector<uint8_t>(uint32_t)> make)
    : thread_(
          [this, &t, from, to, count, make = std::move(make)] {
              for (uint32_t i = 0; i < count && !stop_;) {
                  const std::vector<uint8_t> m = make(i);
                  const int rc = t.send(from, to, send_guaranteed, m.data(), uint32_t(m.size()));
                  // Taken as a full backlog: i stays put and the same number is made and sent
                  // again, so no message is skipped or overtaken. make must therefore give the
                  // same bytes for the same number.
                  if (rc == err_send_too_big) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      continue;
                  }
                  if (rc != ok) {
                      failed_ = rc;
                      return;
                  }
                  ++i;
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
              }
          },
          [this] { stop_ = true; }) {}

int join_session(Transport& t, const plat::Guid& app, const std::string& name, PlayerId& id) {
    if (int rc = select_first_provider(t)) return rc;
    // Ends at the first session that answers, so found holds one session, or none after the
    // timeout.
    std::vector<SessionDesc> found = search_until(t, app, [](const auto&) { return true; });
    if (found.size() != 1) return err_no_connection; // the test's one session, or a fault
    if (int rc = t.open(found[0], OpenMode::join)) return rc;
    return t.create_player(&id, name, "", nullptr);
}

HostProcess::HostProcess(const SocketConfig& c, const plat::Guid& app, uint32_t session_flags) {
    int in[2], out[2];
    // Close-on-exec keeps the parent's ends out of the child. If the child inherited the write end
    // of its own input, that input would never end when the test goes away; the copies made by
    // dup2 below do stay open in it.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    std::vector<std::string> args = {std::string(MT_BINARY_DIR) + "/bin/socket_host",
                                     std::to_string(c.loopback_address), std::to_string(c.max_message),
                                     std::to_string(::getpid()), std::to_string(session_flags)};
    std::vector<char*> argv;
    // argv points into the strings of args, which must not change or go away before the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    if (::posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
    uint8_t bytes[plat::Guid::size];
    app.to_bytes(bytes);
    if (::write(to_, bytes, sizeof bytes) != ssize_t(sizeof bytes)) kill();
}

// Killing comes before closing the pipes: at the end of its input the host would otherwise close
// its session in an orderly way instead of dying.
HostProcess::~HostProcess() {
    kill();
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
}

bool HostProcess::opened() {
    std::string line;
    char ch;
    while (pid_ > 0) {
        pollfd p{from_, POLLIN, 0};
        // The 10 seconds apply to each byte, not to the whole line. A host that exits ends the
        // pipe, so the read returns 0 and this gives false at once.
        if (::poll(&p, 1, 10000) != 1 || ::read(from_, &ch, 1) != 1) return false;
        if (ch == '\n') return line == "hosting";
        line += ch;
    }
    return false;
}

bool HostProcess::stop() {
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child too, so the host is known to stand still
    // before the test goes on.
    return pid_ > 0 && ::kill(pid_, SIGSTOP) == 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
}

// SIGKILL also ends a host that is stopped. Waiting for it means that its sockets are closed on
// return, and clearing pid_ keeps a second call, such as the destructor's, from signalling a
// process that has since been given the same id.
void HostProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace nettest
