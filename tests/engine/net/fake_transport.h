/*
 * Splits a fake network link into one shared state block and thin transport objects that each hold
 * a shared_ptr to it, so counters, results and queued messages outlive a transport that is
 * destroyed and replaced. A test writes result codes and lists into the state, the transport's
 * methods hand them back under the state's one mutex, and arrive() fills the queue that receive()
 * drains. The wake stored by create_player() joins the two sides: until the first player is made,
 * arrive() queues but wakes nobody. Closing an open session can block until release_closes(), so
 * the test decides when it ends. Callbacks run with the mutex released, as they may come back into
 * the state.
 */
#pragma once
// A scripted transport for the network manager's own paths: what it is asked to do is recorded,
// what it answers is set by the test, and messages are handed in as if they had arrived.
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/transport.h"

struct fake_state {
    struct sent {
        plat::net::PlayerId from, to;
        uint32_t flags;
        std::vector<uint8_t> bytes;
        bool chat;
        int transport = 0; // which one took it: 1 for the first made
    };
    struct incoming {
        plat::net::PlayerId from, to;
        std::vector<uint8_t> bytes;
        bool system;
    };

    // Guards the fields below against the receive and closing threads. It is not recursive and the
    // helper methods take it themselves, so they must not be called while it is held.
    std::mutex lock;
    int transports_made = 0;
    int transports_alive = 0;
    int connect_rc = plat::net::ok;
    int open_rc = plat::net::ok;
    int create_rc = plat::net::ok;
    int send_rc = plat::net::ok;
    int enum_players_rc = plat::net::ok;
    // Shared by all transports on this state: the first player created gets 100, the next 101,
    // even after a change of transport.
    plat::net::PlayerId next_id = 100;
    std::vector<plat::net::PlayerInfo> players_there;
    std::vector<plat::net::SessionDesc> sessions;
    std::vector<sent> sends;
    std::deque<incoming> queue;
    // Replaced by each successful create_player() and not cleared by close(), so the last one can
    // still be called after its transport is gone.
    plat::net::Wake wake;
    std::vector<uint8_t> selected;
    int opened_create = 0, opened_join = 0, closes = 0;
    plat::net::SessionDesc last_open;
    // A close of a transport with a session open waits, as for a computer that takes nothing,
    // until the test lets it end with close_rc.
    bool hold_closes = false;
    // Read after the wait ends, so it may still be changed while a close is held. A close with no
    // session open ignores it and answers ok.
    int close_rc = plat::net::ok;
    int closes_waiting = 0;
    std::condition_variable close_changed;

    // Lets every held close end (and those to come).
    void release_closes() {
        std::lock_guard<std::mutex> g(lock);
        hold_closes = false;
        close_changed.notify_all();
    }
    int waiting_closes() {
        std::lock_guard<std::mutex> g(lock);
        return closes_waiting;
    }
    // Transports that exist (a closing thread may end one at any moment).
    int alive() {
        std::lock_guard<std::mutex> g(lock);
        return transports_alive;
    }

    // Queues the messages and wakes the reader once for all of them.
    void arrive(std::vector<incoming> msgs) {
        plat::net::Wake w;
        {
            std::lock_guard<std::mutex> g(lock);
            for (auto& m : msgs) queue.push_back(std::move(m));
            w = wake;
        }
        // Called on a copy after unlocking: a wake that led to receive() on this thread would lock
        // the same mutex twice. An empty list of messages still wakes.
        if (w) w();
    }
    std::vector<sent> taken_sends() {
        std::lock_guard<std::mutex> g(lock);
        return sends;
    }
};

class fake_transport : public plat::net::Transport {
public:
    explicit fake_transport(std::shared_ptr<fake_state> s) : s_(std::move(s)) {
        std::lock_guard<std::mutex> g(s_->lock);
        serial_ = ++s_->transports_made;
        ++s_->transports_alive;
    }
    ~fake_transport() override {
        std::lock_guard<std::mutex> g(s_->lock);
        --s_->transports_alive;
    }
    int enum_connections(const plat::Guid&, const std::function<bool(const plat::net::Provider&)>& cb) override {
        plat::net::Provider a{plat::Guid{1, 0, 0, {}}, {1, 2, 3}, "Fake one", "The first fake provider"};
        plat::net::Provider b{plat::Guid{2, 0, 0, {}}, {4, 5}, "Fake two", "The second fake provider"};
        if (cb(a)) cb(b);
        return plat::net::ok;
    }
    int initialize_connection(const std::vector<uint8_t>& c) override {
        std::lock_guard<std::mutex> g(s_->lock);
        s_->selected = c;
        return s_->connect_rc;
    }
    int enum_sessions(const plat::Guid&, uint32_t, bool,
                      const std::function<bool(const plat::net::SessionDesc*, bool)>& cb) override {
        std::vector<plat::net::SessionDesc> list;
        {
            std::lock_guard<std::mutex> g(s_->lock);
            list = s_->sessions;
        }
        for (auto& d : list)
            if (!cb(&d, false)) return plat::net::ok;
        // The end of the listing is a null session with true; a callback that stopped early does
        // not get it.
        cb(nullptr, true);
        return plat::net::ok;
    }
    int open(const plat::net::SessionDesc& d, plat::net::OpenMode mode) override {
        std::lock_guard<std::mutex> g(s_->lock);
        s_->last_open = d;
        (mode == plat::net::OpenMode::create ? s_->opened_create : s_->opened_join)++;
        opened_ = s_->open_rc == plat::net::ok;
        return s_->open_rc;
    }
    int enum_players(const std::function<bool(const plat::net::PlayerInfo&)>& cb) override {
        std::vector<plat::net::PlayerInfo> list;
        int rc;
        {
            std::lock_guard<std::mutex> g(s_->lock);
            list = s_->players_there;
            rc = s_->enum_players_rc;
        }
        if (rc != plat::net::ok) return rc;
        for (auto& p : list)
            if (!cb(p)) break;
        return plat::net::ok;
    }
    int create_player(plat::net::PlayerId* id, const std::string&, const std::string&, plat::net::Wake w) override {
        std::lock_guard<std::mutex> g(s_->lock);
        // A refusal comes before any write, so the caller's id and the stored wake stay as they
        // were.
        if (s_->create_rc != plat::net::ok) return s_->create_rc;
        *id = s_->next_id++;
        s_->wake = w;
        return plat::net::ok;
    }
    int receive(plat::net::PlayerId* from, plat::net::PlayerId* to, void* buf, uint32_t* size, bool* system) override {
        std::lock_guard<std::mutex> g(s_->lock);
        if (s_->queue.empty()) return plat::net::err_no_messages;
        auto& m = s_->queue.front();
        // The message stays queued when the buffer is missing or too small, so the caller can grow
        // it to the size reported and ask again.
        if (!buf || *size < m.bytes.size()) {
            *size = uint32_t(m.bytes.size());
            return plat::net::err_buffer_too_small;
        }
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!m.bytes.empty()) std::memcpy(buf, m.bytes.data(), m.bytes.size());
        *size = uint32_t(m.bytes.size());
        *from = m.from;
        *to = m.to;
        if (system) *system = m.system;
        s_->queue.pop_front();
        return plat::net::ok;
    }
    int send(plat::net::PlayerId from, plat::net::PlayerId to, uint32_t flags, const void* data,
             uint32_t size) override {
        std::lock_guard<std::mutex> g(s_->lock);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        // Recorded before the result is returned, so a send that fails through send_rc is in the
        // list too.
        s_->sends.push_back({from, to, flags, std::vector<uint8_t>(p, p + size), false, serial_});
        return s_->send_rc;
    }
    int send_chat(plat::net::PlayerId from, plat::net::PlayerId to, const std::string& text) override {
        std::lock_guard<std::mutex> g(s_->lock);
        s_->sends.push_back({from, to, 0, std::vector<uint8_t>(text.begin(), text.end()), true, serial_});
        return s_->send_rc;
    }
    int close() override {
        std::unique_lock<std::mutex> g(s_->lock);
        ++s_->closes;
        // The queue belongs to all transports on this state, so closing an old one also drops what
        // was meant for a newer one.
        s_->queue.clear();
        if (!opened_) return plat::net::ok;
        // Cleared before the wait, so a second close() returns at once instead of blocking as
        // well.
        opened_ = false;
        ++s_->closes_waiting;
        s_->close_changed.notify_all();
        // The wait gives up the mutex, so other transports and the test can go on using the state
        // while this close is held.
        s_->close_changed.wait(g, [this] { return !s_->hold_closes; });
        --s_->closes_waiting;
        s_->close_changed.notify_all();
        return s_->close_rc;
    }

private:
    std::shared_ptr<fake_state> s_;
    int serial_ = 0;
    bool opened_ = false; // a session is open on it
};
