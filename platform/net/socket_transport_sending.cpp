#include "platform/net/socket_transport_impl.h"

#include <cerrno>

#include "platform/core/log.h"
#include "platform/net/system_messages.h"

// Queues, flushes and the frames this machine sends; the host routes messages on.

namespace plat::net {

void SocketTransport::Impl::wake_io() {
    uint64_t one = 1;
    if (wake_fd >= 0) (void)!::write(wake_fd, &one, sizeof one);
}

void SocketTransport::Impl::poke() {
    if (std::this_thread::get_id() != io_id) wake_io();
}

void SocketTransport::Impl::drop(Conn* c, const char* why) {
    if (c->dead) return;
    c->dead = true;
    c->why = why;
    poke();
}

void SocketTransport::Impl::flush(Conn* c) {
    if (c->dead || c->connecting || c->peer_gone || c->given_up) return;
    while (!c->out.empty()) {
        std::vector<uint8_t>& f = c->out.front();
        ssize_t n = ::send(c->fd, f.data() + c->out_front, f.size() - c->out_front, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE || errno == ECONNRESET) {
                // A peer that is gone answers a send as it answers a read: the connection closed.
                // What it sent before it went is still in this machine's kernel and is read to its
                // end first (a leaving member's last messages), unless this machine is leaving too.
                c->why = "the connection closed";
                if (stopping)
                    drop(c, c->why);
                else
                    c->peer_gone = true;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                drop(c, "the connection broke");
            }
            break;
        }
        c->out_front += size_t(n);
        c->out_bytes -= size_t(n);
        c->handed += uint64_t(n);
        c->last_send = now();
        if (c->out_front == f.size()) {
            c->out.pop_front();
            c->out_front = 0;
            c->handed_frames.push_back(c->handed);
        }
    }
    if (c->handed_frames.size() >= ledger_prune_at) unacked(c);
}

size_t SocketTransport::Impl::unacked(Conn* c) {
    int n = 0;
    if (c->fd < 0 || ::ioctl(c->fd, SIOCOUTQ, &n) != 0 || n < 0) n = 0;
    size_t bytes = size_t(n);
    if (c->shut && bytes) --bytes; // the end takes one place in the stream
    const uint64_t taken = c->handed - std::min<uint64_t>(bytes, c->handed);
    while (!c->handed_frames.empty() && c->handed_frames.front() <= taken) c->handed_frames.pop_front();
    return bytes;
}

std::pair<size_t, size_t> SocketTransport::Impl::left_to_deliver(Conn* c) {
    const size_t in_kernel = unacked(c);
    return {c->handed_frames.size() + c->out.size(), in_kernel + c->out_bytes};
}

void SocketTransport::Impl::queue(Conn* c, std::vector<uint8_t> f) {
    // After this side's end nothing more can go: what is kept goes again by the next host.
    if (c->dead || c->shut) return;
    const bool over = c->out_bytes && c->out_bytes + f.size() > cfg.max_queue + c->allowance;
    c->out_bytes += f.size();
    c->out.push_back(std::move(f));
    if (over) {
        // A peer that does not take what it is sent must not hold everyone's memory. The frame
        // stays with the rest: a host given up on hands its queue to the next one.
        drop(c, "it stopped reading");
        return;
    }
    flush(c);
    if (!c->out.empty()) poke();
}

void SocketTransport::Impl::to_all_members(const std::vector<uint8_t>& f, const Conn* except) {
    for (auto& c : conns)
        if (c->kind == Conn::member && c.get() != except) queue(c.get(), f);
    for (auto& [id, deadline] : expected)
        if (!conn_of(id)) hold(id, f);
}

void SocketTransport::Impl::hold(int32_t member, std::vector<uint8_t> f) {
    if (lapsed.count(member)) return;
    size_t& n = held_bytes[member];
    if (n + f.size() > size_t(cfg.max_queue) + most_kept()) {
        // Taken out of the session by the timers: the caller may be walking the expected members.
        lapsed.insert(member);
        held.erase(member);
        held_bytes.erase(member);
        poke();
        return;
    }
    n += f.size();
    held[member].push_back(std::move(f));
}

void SocketTransport::Impl::kick(Conn* c, const char* why) {
    log_line("\nplat::net: member %d removed: %s", c->peer, why);
    // What waits is not for it any more; a frame begun is finished, or the kick would land inside it.
    c->out.erase(c->out.begin() + (c->out_front ? 1 : 0), c->out.end());
    c->out_bytes = c->out.empty() ? 0 : c->out.front().size() - c->out_front;
    queue(c, int_frame(f_kick, err_access_denied));
    drop(c, why);
}

void SocketTransport::Impl::refuse(Conn* c, int reason) {
    FrameBuilder f(f_join_nak);
    f.w().i32(reason);
    f.w().u16(protocol_version);
    queue(c, f.done());
    c->closing = true;
    c->deadline = now() + milliseconds(refuse_flush_ms);
}

std::vector<uint8_t> SocketTransport::Impl::relayed_frame(int32_t origin, uint32_t seq, PlayerId from, PlayerId to,
                                                          bool chat, const uint8_t* p, size_t n) {
    FrameBuilder f(chat ? f_chat : f_data);
    f.w().i32(origin);
    f.w().u32(seq);
    f.w().i32(from);
    f.w().i32(to);
    if (chat) f.w().i32(int32_t(n));
    f.w().bytes(p, n);
    return f.done();
}

std::vector<uint8_t> SocketTransport::Impl::created_frame(const PlayerRec& p) {
    FrameBuilder f(f_player_created);
    f.w().i32(p.info.id);
    f.w().i32(p.owner);
    f.w().str(p.info.short_name);
    f.w().str(p.info.long_name);
    return f.done();
}

void SocketTransport::Impl::route(int32_t origin, uint32_t seq, PlayerId from, PlayerId to, bool chat, const uint8_t* p,
                                  size_t n, const std::span<const int32_t>* only) {
    auto deliver = [&](int32_t member, PlayerId recipient) {
        if (only && std::find(only->begin(), only->end(), member) == only->end()) return;
        if (member == me) {
            if (!take_message(origin, seq, n)) return;
            inbox.push(from, recipient,
                       chat ? encode_chat(from, recipient, std::string(reinterpret_cast<const char*>(p), n))
                            : std::vector<uint8_t>(p, p + n),
                       chat);
            return;
        }
        if (Conn* c = conn_of(member)) {
            queue(c, relayed_frame(origin, seq, from, recipient, chat, p, n));
            note_routed(origin, member, seq);
        } else if (expected.count(member)) {
            hold(member, relayed_frame(origin, seq, from, recipient, chat, p, n));
            note_routed(origin, member, seq);
        }
    };
    if (to != all_players) {
        if (const PlayerRec* target = player(to)) deliver(target->owner, to);
        return;
    }
    for (const MemberRec& m : members) {
        if (m.id == origin) continue;
        if (const PlayerRec* first = first_player_of(m.id)) deliver(m.id, first->info.id);
    }
}

} // namespace plat::net
