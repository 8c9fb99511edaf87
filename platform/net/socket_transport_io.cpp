/*
 * Moves bytes between the sockets and the session state under one mutex, which run() gives up just
 * while it polls or sleeps after a failed poll. A normal pass takes new connections and searches,
 * reads and flushes what is ready, sends acknowledgements, then runs timers() and sweep(). drop()
 * merely marks a connection dead and sweep() frees it last, so pointers taken earlier in the pass
 * still hold. stop_io() switches the loop to draining, where drained() decides when it may end,
 * and undelivered() then counts what stayed behind, so it has to run before teardown() clears the
 * connections.
 */
#include "platform/net/socket_transport_impl.h"

#include <poll.h>
#include <cerrno>
#include <cstring>

#include "platform/core/log.h"

// The I/O thread: one poll over the listener, the search port and every connection.

namespace plat::net {

// Takes every waiting datagram in one go. Magic and version are read before the length check, so a
// foreign probe is recognised by its first fields, but it still needs the full size, this
// application and the host role to get an answer.
void SocketTransport::Impl::answer_searches() {
    uint8_t buf[512];
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(udp_fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        // The usual way out: with MSG_DONTWAIT an empty socket gives an error instead of blocking
        // the thread with the mutex held.
        if (n < 0) return;
        WireReader r(buf, size_t(n));
        uint32_t magic, nonce;
        uint16_t version;
        Guid app;
        if (!r.u32(magic) || magic != search_magic || !r.u16(version)) continue;
        // A probe of any version is answered, with this one's: its searcher then knows why it
        // cannot join.
        if (size_t(n) < probe_size || !r.u32(nonce) || !r.guid(app) || role != Role::host || app != desc.application)
            continue;
        // Nonce and version share one number: nonce 5 with version 3 gives 5 * 65536 + 3 = 327683.
        // Just the latest such pair is remembered.
        if (const uint64_t seen = uint64_t(nonce) << 16 | version;
            version != protocol_version && seen != foreign_search) {
            foreign_search = seen; // once a search, not once a probe
            log_line("\nplat::net: a search of protocol version %u met this host's version %u.", unsigned(version),
                     unsigned(protocol_version));
        }
        std::vector<uint8_t> out;
        WireWriter w(out);
        w.u32(answer_magic);
        w.u16(protocol_version);
        w.u32(nonce);
        w.guid(desc.application);
        w.guid(desc.instance);
        w.i32(desc.max_players);
        w.i32(int32_t(players.size()));
        w.u32(desc.flags);
        w.u16(my_port);
        w.str(desc.name.substr(0, answered_name));
        ::sendto(udp_fd, out.data(), out.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), len);
    }
}

void SocketTransport::Impl::accept_new(Clock::time_point now) {
    for (;;) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Dead or closing connections keep their kind and still count here until sweep() removes
        // them.
        size_t waiting = size_t(std::count_if(conns.begin(), conns.end(), [](const std::unique_ptr<Conn>& c) {
            return c->kind == Conn::pending || c->kind == Conn::rejoin_wait;
        }));
        // Over the limit the connection is accepted and closed at once. Left in the backlog, it
        // would keep the listener readable and poll would return without waiting.
        if (waiting >= max_pending || conns.size() >= max_members + max_pending) {
            ::close(fd);
            continue;
        }
        set_nodelay(fd);
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        c->peer_addr = ntohl(sa.sin_addr.s_addr);
        // Silence is measured from the accept, and the bucket starts with twice the limit: a
        // flood_limit of 100 gives 200 tokens.
        c->last_recv = c->last_send = c->refill = now;
        c->tokens = 2.0 * cfg.flood_limit;
        c->deadline = now + milliseconds(cfg.join_timeout_ms);
        conns.push_back(std::move(c));
    }
}

// Runs after the pass has read its sockets, so what just arrived counts before anyone is judged
// late. The loop walks conns directly, and drop() and kick() mark connections without removing
// them.
void SocketTransport::Impl::timers(Clock::time_point now) {
    const bool keepalive = desc.flags & session_keepalive;
    for (auto& cp : conns) {
        Conn* c = cp.get();
        if (c->dead) continue;
        // refuse() leads here: the connection stays until its last frame has gone to the kernel or
        // the flush deadline passes.
        if (c->closing) {
            if (c->out.empty() || now >= c->deadline) drop(c, "closed");
            continue;
        }
        switch (c->kind) {
        case Conn::pending:
            if (now >= c->deadline) drop(c, "it did not join in time");
            break;
        // refuse() sets closing and a new deadline, so later passes take the closing branch above
        // and do not refuse twice.
        case Conn::rejoin_wait:
            if (now >= c->deadline) refuse(c, err_no_connection);
            break;
        case Conn::member:
        case Conn::uplink:
            // Until the link is acknowledged its deadline alone decides; the silence and ping
            // rules below do not apply yet.
            if (!c->acked) {
                if (now >= c->deadline) drop(c, "the new host did not answer");
                break;
            }
            if (!keepalive) break;
            // Silent means that nothing came, not that nothing was read: a pass that waited for
            // the lock has an old poll, so what waits is read first.
            if (now - c->last_recv >= milliseconds(cfg.drop_after_ms)) read_from(c, now);
            if (c->dead || c->peer_gone) break;
            // Tested again because the read may have moved last_recv. With drop_after_ms 10000 and
            // keepalive_ms 2000, ten seconds without input ends the link, while two seconds
            // without output just causes a ping.
            if (now - c->last_recv >= milliseconds(cfg.drop_after_ms)) {
                if (c->kind == Conn::member)
                    kick(c, "it went silent");
                else
                    drop(c, "the host went silent");
            } else if (now - c->last_send >= milliseconds(cfg.keepalive_ms)) {
                queue(c, simple_frame(f_ping));
            }
            break;
        }
    }
    // The clock restarts whenever kept shrinks, say from 10 to 7, or while the host is being
    // replaced. Giving up takes drop_after_ms without either, and then wakes whoever waits on cv.
    if (awaiting_acks && !acks_given_up) {
        // No acknowledgement can come while there is no host to pass it.
        if (kept.size() < kept_seen || role == Role::migrating) {
            kept_seen = kept.size();
            kept_progress = now;
        } else if (now - kept_progress >= milliseconds(cfg.drop_after_ms)) {
            acks_given_up = true;
            cv.notify_all();
        }
    }
    if (role == Role::host) remove_overdue(now);
    claim_overdue(); // one that could not be made before this machine was taken back
    // Walks a copy, so the loop holds even if member_left() changes lapsed.
    for (const int32_t id : std::set<int32_t>(lapsed)) {
        log_line("\nplat::net: member %d is out: more waited for it to come back than is held", id);
        member_left(id, false);
    }
    for (auto it = expected.begin(); it != expected.end();) {
        if (now < it->second) {
            ++it;
            continue;
        }
        // The id is copied and the iterator moved on first, since member_left() may erase this
        // entry and so invalidate an iterator to it.
        int32_t id = it->first;
        ++it;
        log_line("\nplat::net: member %d did not come back", id);
        member_left(id, false);
    }
}

// Finishes a non-blocking connect. The result is in SO_ERROR, since a failed attempt can also
// report the socket as writable.
void SocketTransport::Impl::connected(Conn* c, short revents, Clock::time_point now) {
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err || (revents & (POLLERR | POLLHUP))) {
        drop(c, "the new host cannot be reached");
        return;
    }
    if (!(revents & POLLOUT)) return;
    c->connecting = false;
    // The silence clocks start at the connection, not at the attempt. flush() does nothing while
    // connecting is set, so frames queued meanwhile leave now.
    c->last_send = c->last_recv = now;
    flush(c);
}

// Dead connections are first moved out of conns and then reported, so lost() may change conns
// without upsetting the walk. Each object lives until this function returns.
void SocketTransport::Impl::sweep() {
    std::vector<std::unique_ptr<Conn>> gone;
    for (auto it = conns.begin(); it != conns.end();) {
        if ((*it)->dead) {
            gone.push_back(std::move(*it));
            it = conns.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& c : gone) {
        close_fd(c->fd);
        lost(c.get());
    }
}

// Picks the shortest wait that some timer needs, between 2 and 250 ms. With keepalive_ms 400 and a
// larger drop_after_ms it is 400 / 4 = 100; open deadlines or awaited acknowledgements cut it to
// 20.
int SocketTransport::Impl::poll_timeout() const {
    int t = 250;
    if (desc.flags & session_keepalive)
        t = int(std::min<uint32_t>(std::min(cfg.keepalive_ms, cfg.drop_after_ms) / 4, 250));
    if (awaiting_acks) t = std::min(t, 20);
    if (!acks_due.empty()) t = std::min(t, std::max(ms_left(owed_by), 1));
    for (const auto& c : conns)
        if (c->closing || c->kind == Conn::pending || !c->acked) t = std::min(t, 20);
    return std::max(t, 2);
}

void SocketTransport::Impl::run() {
    std::unique_lock<std::mutex> lock(mu);
    // Lets poke() skip the wake-up when this thread itself queues a frame; the next poll is built
    // from the new state anyway.
    io_id = std::this_thread::get_id();
    std::vector<pollfd> fds;
    std::vector<Conn*> owners;
    for (;;) {
        if (stopping && (!lingering || drained())) break;
        fds.clear();
        owners.clear();
        // The wake descriptor must stay at index 0, which is read by number below. fds and owners
        // grow together, with a null owner for whatever is not a connection.
        fds.push_back({wake_fd, POLLIN, 0});
        owners.push_back(nullptr);
        const int listen_at = listen_fd >= 0 && !stopping ? int(fds.size()) : -1;
        if (listen_at >= 0) {
            fds.push_back({listen_fd, POLLIN, 0});
            owners.push_back(nullptr);
        }
        const int udp_at = udp_fd >= 0 && !stopping ? int(fds.size()) : -1;
        if (udp_at >= 0) {
            fds.push_back({udp_fd, POLLIN, 0});
            owners.push_back(nullptr);
        }
        for (auto& c : conns) {
            if (c->dead || c->given_up) continue;
            // After the other side's end the socket stays readable for good, so asking for POLLIN
            // again would make the loop spin.
            short ev = c->ended_in ? 0 : POLLIN;
            if (c->connecting || (!c->out.empty() && !c->peer_gone)) ev |= POLLOUT;
            // Closing, one that only waits for its kernel to be taken is looked at each pass.
            if (!ev) continue;
            fds.push_back({c->fd, ev, 0});
            owners.push_back(c.get());
        }
        const int timeout = stopping ? 10 : poll_timeout();
        // Released so that other threads can queue and change state during the wait; a write to
        // wake_fd ends the poll early.
        lock.unlock();
        int n = ::poll(fds.data(), nfds_t(fds.size()), timeout);
        lock.lock();
        if (n < 0 && errno != EINTR) {
            log_line("\nplat::net: poll failed (%s)", std::strerror(errno));
            lock.unlock();
            std::this_thread::sleep_for(milliseconds(10));
            lock.lock();
        }
        const auto now = this->now();
        if (fds[0].revents) {
            uint64_t v;
            // Emptied so the next poll can sleep. wake_fd has to be non-blocking, as the loop ends
            // when a read finds nothing.
            while (::read(wake_fd, &v, sizeof v) > 0) {
            }
        }
        // Stopping passes skip timers() and sweep(), so dead connections stay in conns with their
        // queues for undelivered() to count.
        if (stopping) {
            for (size_t i = 0; i < fds.size(); ++i) {
                Conn* c = owners[i];
                const short re = fds[i].revents;
                if (!c || c->dead || !re) continue;
                if (c->connecting) {
                    connected(c, re, now);
                    continue;
                }
                if (re & POLLOUT) flush(c);
                if (!c->dead && (re & (POLLIN | POLLHUP | POLLERR))) read_while_stopping(c);
            }
            send_acks(true);
            continue;
        }
        // The descriptors are checked again because another thread may have closed them while the
        // lock was free.
        if (listen_at >= 0 && listen_fd >= 0 && (fds[size_t(listen_at)].revents & POLLIN)) accept_new(now);
        if (udp_at >= 0 && udp_fd >= 0 && (fds[size_t(udp_at)].revents & POLLIN)) answer_searches();
        for (size_t i = 0; i < fds.size(); ++i) {
            Conn* c = owners[i];
            short re = fds[i].revents;
            if (!c || c->dead || !re) continue;
            if (c->connecting) {
                connected(c, re, now);
                continue;
            }
            if (re & (POLLIN | POLLHUP | POLLERR)) read_from(c, now);
            if (!c->dead && (re & POLLOUT)) flush(c);
        }
        // Acknowledgements go together, for many messages at a time.
        send_acks();
        timers(now);
        sweep();
    }
}

// One look at whether all output has been taken. It reads, flushes, ends the sending side and then
// counts, so relayed frames are queued before the end is sent. Connections given up or gone do not
// hold it back.
bool SocketTransport::Impl::drained() {
    // What the members sent before this look is handed on before any end goes out behind it.
    for (auto& cp : conns)
        if (!cp->dead && !cp->given_up && !cp->ended_in && !cp->connecting) read_while_stopping(cp.get());
    bool done = true;
    for (auto& cp : conns) {
        Conn* c = cp.get();
        if (c->dead || c->given_up || c->peer_gone) continue;
        flush(c);
        // One no longer polled (its end came and nothing is left to send) shows a reset only here.
        int err = 0;
        socklen_t len = sizeof err;
        if (!c->dead && ::getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err)
            drop(c, "the connection broke");
        if (c->dead) continue;
        if (c->out.empty() && !c->shut) {
            ::shutdown(c->fd, SHUT_WR);
            c->shut = true;
        }
        // Queue plus kernel: 300 bytes here and 200 unacknowledged make 500. A fall to 400 counts
        // as progress; staying at 400 for drop_after_ms means giving up.
        const size_t left = c->out_bytes + unacked(c);
        if (left == 0) continue;
        // Read after the look: a flush that went on while the other side took more counts then.
        const auto t = now();
        if (left < c->left_seen)
            c->progress = t;
        else if (t - c->progress >= milliseconds(cfg.drop_after_ms)) {
            give_up(c);
            continue;
        }
        c->left_seen = left;
        done = false;
    }
    return done;
}

void SocketTransport::Impl::give_up(Conn* c) {
    // Counted before the close, because unacked() can no longer ask the kernel once the descriptor
    // is gone.
    std::tie(c->lost_frames, c->lost_bytes) = left_to_deliver(c);
    c->given_up = true;
    // Reset, so that its kernel does not go on sending what is said to be lost.
    linger reset{1, 0};
    ::setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close_fd(c->fd);
}

SocketTransport::Impl::Reading SocketTransport::Impl::receive(Conn* c,
                                                              const std::function<bool(const uint8_t*, size_t)>& take) {
    // The cap keeps one busy peer from holding up the rest. It is tested before each read, so a
    // pass can exceed it by less than one chunk; what remains makes poll report the socket again.
    for (size_t total = 0; total < read_per_pass;) {
        const ssize_t n = ::recv(c->fd, chunk, read_chunk, MSG_DONTWAIT);
        if (n > 0) {
            total += size_t(n);
            if (!take(chunk, size_t(n))) return Reading::stopped;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return Reading::ended;
        return errno == EAGAIN || errno == EWOULDBLOCK ? Reading::more : Reading::broke;
    }
    return Reading::more;
}

void SocketTransport::Impl::read_while_stopping(Conn* c) {
    // The host still relays what members send. Other input is read and discarded, since closing a
    // TCP socket with unread bytes can send a reset that destroys data still on its way.
    const bool relay = role == Role::host && c->kind == Conn::member;
    const Reading got = receive(c, [&](const uint8_t* p, size_t n) {
        if (relay) c->in.insert(c->in.end(), p, p + n);
        return true;
    });
    // Frames are handled before the read result, so messages that came just ahead of an end or a
    // break are still passed on.
    if (relay) take_frames(c);
    if (c->dead) return;
    switch (got) {
    case Reading::ended: c->ended_in = true; break; // it still takes what is on its way
    case Reading::broke: drop(c, "the connection broke"); break;
    default: break;
    }
}

void SocketTransport::Impl::start_io() {
    stopping = false;
    io = std::thread([this] { run(); });
}

// The lock is released before join(), because run() needs it to leave poll and finish. Without a
// running thread it returns ok at once.
int SocketTransport::Impl::stop_io(bool linger) {
    {
        std::lock_guard<std::mutex> lock(mu);
        if (!io.joinable()) return ok;
        stopping = true;
        lingering = linger;
    }
    wake_io();
    io.join();
    std::lock_guard<std::mutex> lock(mu);
    stopping = false;
    lingering = false;
    io_id = std::thread::id();
    return linger ? undelivered() : ok;
}

// Dead connections count too. A timeout outranks a lost connection: err_timeout overwrites any
// earlier result, while err_connection_lost is set just over ok.
int SocketTransport::Impl::undelivered() {
    int rc = ok;
    for (const auto& cp : conns) {
        Conn* c = cp.get();
        auto [frames, bytes] = c->given_up ? std::pair(c->lost_frames, c->lost_bytes) : left_to_deliver(c);
        if (!frames && !bytes) continue;
        // A message begun is not delivered: the other side cannot use a part of it.
        if (c->given_up) {
            log_line("\nplat::net: closing, %zu messages for member %d (%zu bytes not taken) were not delivered: "
                     "it took nothing for %u ms.",
                     frames, c->peer, bytes, cfg.drop_after_ms);
            rc = err_timeout;
        } else {
            log_line("\nplat::net: closing, %zu messages for member %d (%zu bytes not taken) were not delivered: %s.",
                     frames, c->peer, bytes, *c->why ? c->why : "the other side ended first");
            if (rc == ok) rc = err_connection_lost;
        }
    }
    for (const auto& [id, frames] : held)
        if (!frames.empty()) {
            log_line("\nplat::net: closing, %zu messages for member %d, which had not come back, were not delivered.",
                     frames.size(), id);
            if (rc == ok) rc = err_connection_lost;
        }
    return rc;
}

// The I/O thread must have been joined first: it keeps raw connection pointers across poll, and
// this frees them. Waiters on cv are woken to find the role idle.
void SocketTransport::Impl::teardown() {
    std::lock_guard<std::mutex> lock(mu);
    for (auto& c : conns) close_fd(c->fd);
    conns.clear();
    close_fd(listen_fd);
    close_fd(udp_fd);
    role = Role::idle;
    members.clear();
    players.clear();
    expected.clear();
    held.clear();
    held_bytes.clear();
    lapsed.clear();
    create_done.clear();
    create_names.clear();
    clear_kept();
    last_seq = 0;
    acked.clear();
    had.clear();
    acks_due.clear();
    refusing = awaiting_acks = acks_given_up = lost_undelivered = false;
    forget_holdbacks();
    owed_count = owed_bytes = 0;
    owed_now = false;
    me = host_member = migrate_to = 0;
    my_port = 0;
    cv.notify_all();
}

} // namespace plat::net
