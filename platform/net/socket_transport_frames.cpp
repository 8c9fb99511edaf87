/*
 * Takes what arrives on a connection, cuts it into frames and acts on each. read_from gathers the
 * bytes in the connection's buffer, take_frames cuts out whole frames, and on_frame picks a
 * handler by the kind of connection: a join or rejoin while it is pending, a member's frames at
 * the host, the host's frames at a member. The handlers update the member and player tables, push
 * messages to the inbox, queue answers and note acknowledgements for send_acks to pass on. A frame
 * that does not parse costs the sender its connection, or the session when the host sent it.
 */
#include "platform/net/socket_transport_impl.h"

#include <cerrno>

#include "platform/core/log.h"
#include "platform/net/system_messages.h"

// What comes in: joins, rejoins, a member's frames at the host and the host's at a member.

namespace plat::net {

// Magic and version are read before anything else, so a join of another version gets
// err_other_version instead of failing as malformed. Nothing in the session changes until every
// check has passed.
void SocketTransport::Impl::on_join(Conn* c, WireReader& r) {
    uint32_t magic;
    uint16_t version, port;
    Guid app, instance;
    ProofCheck check;
    if (!r.u32(magic) || magic != session_magic || !r.u16(version)) {
        drop(c, "not a join");
        return;
    }
    // What follows the version is that version's own.
    if (version != protocol_version) {
        log_line("\nplat::net: a join of protocol version %u met this machine's version %u: refused.",
                 unsigned(version), unsigned(protocol_version));
        refuse(c, err_other_version);
        return;
    }
    if (!r.guid(app) || !r.guid(instance) || !r.u16(port) || !r.bytes(check) || !r.at_end()) {
        drop(c, "not a join");
        return;
    }
    if (role != Role::host || app != desc.application || instance != desc.instance) {
        refuse(c, err_no_connection);
        return;
    }
    if (full() || members.size() >= max_members) {
        refuse(c, err_no_new_players);
        return;
    }
    // The address is the one the connection came from; only the port and the proof check are the
    // joiner's own word.
    MemberRec m{next_member, c->peer_addr, port, check};
    // The member is added before the answer is written, so the list it receives includes itself.
    add_member(m);
    c->kind = Conn::member;
    c->peer = m.id;
    FrameBuilder f(f_join_ack);
    WireWriter& w = f.w();
    w.i32(m.id);
    w.i32(me);
    w.guid(desc.application);
    w.guid(desc.instance);
    w.i32(desc.max_players);
    w.u32(desc.flags);
    w.str(desc.name);
    w.i32(next_player);
    w.i32(next_member);
    w.u32(uint32_t(members.size()));
    for (const MemberRec& x : members) write_member(w, x);
    w.u32(uint32_t(players.size()));
    for (const PlayerRec& p : players) {
        w.i32(p.info.id);
        w.i32(p.owner);
        w.str(p.info.short_name);
        w.str(p.info.long_name);
    }
    // The newcomer gets the whole table in one frame; the others hear only of the one new member,
    // and it is left out of that news.
    queue(c, f.done());
    FrameBuilder j(f_member_joined);
    write_member(j.w(), m);
    to_all_members(j.done(), c);
    log_line("\nplat::net: member %d joined", m.id);
}

// Takes the raw body rather than a reader because a rejoin that comes too early is stored whole
// and has to be parsed again from its start.
void SocketTransport::Impl::on_rejoin(Conn* c, const uint8_t* body, size_t n) {
    WireReader r(body, n);
    uint32_t magic, count;
    uint16_t version;
    Guid app, instance;
    Proof proof;
    int32_t id;
    // The count is checked here because the vector below is sized by it.
    if (!r.u32(magic) || !r.u16(version) || !r.guid(app) || !r.guid(instance) || !r.i32(id) || !r.bytes(proof) ||
        !r.u32(count) || magic != session_magic || version != protocol_version || count > max_players_per_member) {
        drop(c, "not a rejoin");
        return;
    }
    // All names are read before any is used, so a rejoin malformed near its end leaves the player
    // table untouched.
    std::vector<PlayerInfo> own(count);
    for (PlayerInfo& p : own)
        if (!r.i32(p.id) || !r.str(p.short_name, max_name) || !r.str(p.long_name, max_name) || p.id <= 0) {
            drop(c, "not a rejoin");
            return;
        }
    if (!r.at_end()) {
        drop(c, "not a rejoin");
        return;
    }
    if ((role == Role::member || role == Role::migrating) && c->kind == Conn::pending) {
        // It saw the host go before this machine did.
        c->kind = Conn::rejoin_wait;
        // The body is copied because take_frames removes the frame from the buffer once this
        // returns. Frames behind it stay in the buffer, unread.
        c->held_rejoin.assign(body, body + n);
        c->deadline = now() + milliseconds(cfg.join_timeout_ms);
        return;
    }
    // Only the member itself can prove it is that member: the others were told what checks its
    // proof, never the proof. One that cannot is refused, and the member keeps its place.
    const MemberRec* m = member_rec(id);
    // The order matters: the proof can be checked only once the member is known to exist. The
    // caller gets the same code whichever check fails, and the reason goes only to the log.
    const char* refused = nullptr;
    if (role != Role::host || app != desc.application || instance != desc.instance)
        refused = "it is not for this machine's session";
    else if (!m)
        refused = "no such member is in the session";
    else if (!proves(proof, m->check))
        refused = "it could not prove it is that member";
    else if (!expected.count(id))
        refused = "that member is not waited for";
    else if (lapsed.count(id))
        refused = "more waited for it than is held";
    if (refused) {
        log_line("\nplat::net: a rejoin as member %d was refused: %s", id, refused);
        refuse(c, err_no_connection);
        return;
    }
    // Once erased, a second rejoin as the same member is refused as not waited for. await_leave at
    // a host ends its wait when this set is empty.
    expected.erase(id);
    cv.notify_all(); // a close may wait for it
    c->kind = Conn::member;
    c->peer = id;
    for (const PlayerInfo& p : own) {
        // Players the table already has are skipped, so in the usual case this loop adds nothing.
        if (player(p.id) || players_of(id) >= max_players_per_member) continue;
        // A creation the old host had not passed on before it went.
        add_player(PlayerInfo{p.id, player_type_player, p.short_name, p.long_name}, id, true);
        inbox.push(all_players, all_players, encode_create_player(players.back().info, int32_t(players.size())), true);
        to_all_members(created_frame(players.back()), c);
    }
    // The answer goes ahead of the held frames, so the member has left its migrating state before
    // it handles the backlog.
    queue(c, simple_frame(f_rejoin_ack));
    // Acknowledgements of its messages on their way to the old host went with it.
    if (auto h = had.find(id); h != had.end()) {
        // Repeats the highest number had from this member, so that it can drop the messages it
        // still keeps up to there. owed_now makes send_acks skip its count, size and time
        // thresholds.
        acks_due[id][me] = h->second;
        owed_now = true;
    }
    // With nothing held, the lookup yields 0 and the loop below runs over an empty list; the
    // erasures then clear the entries these lookups made.
    c->allowance = held_bytes[id];
    for (auto& f : held[id]) queue(c, std::move(f));
    held.erase(id);
    held_bytes.erase(id);
    log_line("\nplat::net: member %d rejoined", id);
}

// Runs at the host. In the switch, return means the frame was dealt with, while break leads to the
// kick at the end, so a new case must return on success.
void SocketTransport::Impl::on_member_frame(Conn* c, uint8_t type, WireReader& r) {
    // A host that is leaving only hands messages on.
    if (stopping && type != f_data && type != f_chat && type != f_resend && type != f_ack) return;
    const auto t = now();
    double rate = double(cfg.flood_limit);
    // The allowance refills at flood_limit bytes a second and holds at most two seconds' worth.
    // With the default of 33554432, a member silent for half a second regains 16777216 bytes and
    // can never save up more than 67108864.
    c->tokens = std::min(2 * rate, c->tokens + rate * std::chrono::duration<double>(t - c->refill).count());
    c->refill = t;
    // Each frame costs at least 64 bytes, so a stream of empty pings uses up the allowance too.
    c->tokens -= double(std::max<size_t>(r.left(), 64));
    if (c->tokens < 0) {
        kick(c, "it sent too much too fast");
        return;
    }
    switch (type) {
    case f_create_req: {
        uint32_t seq;
        std::string sn, ln;
        if (!r.u32(seq) || !r.str(sn, max_name) || !r.str(ln, max_name) || !r.at_end()) break;
        FrameBuilder ack(f_create_ack);
        ack.w().u32(seq);
        // A refusal is answered rather than ignored, because the member's create_player waits for
        // this number. The id of 0 is not looked at there.
        if (full() || players_of(c->peer) >= max_players_per_member) {
            ack.w().i32(err_no_new_players);
            ack.w().i32(0);
            queue(c, ack.done());
            return;
        }
        // The player is added first, as the id in the answer and the player count in the system
        // message are read from the table afterwards.
        add_player(PlayerInfo{next_player, player_type_player, sn, ln}, c->peer, true);
        const PlayerRec& p = players.back();
        ack.w().i32(ok);
        ack.w().i32(p.info.id);
        queue(c, ack.done());
        to_all_members(created_frame(p), c);
        inbox.push(all_players, all_players, encode_create_player(p.info, int32_t(players.size())), true);
        return;
    }
    case f_data:
    case f_chat:
    case f_resend: {
        uint32_t seq, listed = 0;
        uint8_t chat = type == f_chat;
        PlayerId from, to;
        std::vector<int32_t> only;
        if (!r.u32(seq) || (type == f_resend && (!r.u8(chat) || chat > 1)) || !r.i32(from) || !r.i32(to)) break;
        if (type == f_resend) {
            if (!r.u32(listed) || listed > max_members) break;
            // These reads are not checked one by one; a list cut short is caught by r.ok() below.
            only.resize(listed);
            for (int32_t& m : only) r.i32(m);
        }
        if (type == f_chat) {
            int32_t len;
            // Only f_chat carries an inner length, which must match the rest of the frame exactly.
            // A resend marks chat with its flag byte and has no such length, so route gets the
            // bare text either way.
            if (!r.i32(len) || len < 0 || size_t(len) != r.left()) break;
        }
        if (!r.ok() || r.left() > cfg.max_message) break;
        const PlayerRec* sender = player(from);
        if (!sender || sender->owner != c->peer) {
            kick(c, "it sent in another machine's name");
            return;
        }
        // Gaps are allowed, repeats and steps back are not: after 5, a 9 passes, but then another
        // 9 or a 7 gets the member kicked. The count belongs to the connection, apart from the
        // per-member numbers in had.
        if (seq <= c->last_seq) {
            kick(c, "it numbered its messages out of order");
            return;
        }
        c->last_seq = seq;
        const std::span<const int32_t> listed_members = only;
        // A resend names the members that still lack the message; for a first send the null leaves
        // the choice to route.
        route(c->peer, seq, from, to, chat, r.here(), r.left(), type == f_resend ? &listed_members : nullptr);
        return;
    }
    case f_ack:
        // Each sending member hears who has its messages; this machine's own are done here.
        if (!read_acks(r, [&](int32_t origin, uint32_t seq) {
                if (origin == me) {
                    on_ack(c->peer, seq);
                } else if (origin != c->peer && member_rec(origin)) {
                    // An acknowledgement covers everything up to its number, so the highest wins:
                    // a 5 after a 7 changes nothing. send_acks later passes these on to the
                    // origin.
                    uint32_t& due = acks_due[origin][c->peer];
                    due = std::max(due, seq);
                    owed_now = true; // the member waited already
                    note_acked(origin, c->peer, seq);
                }
            }))
            break;
        return;
    // This only records the claim. remove_overdue compares it with what was routed and
    // acknowledged, and removes the member only after keepalive_ms without progress.
    case f_overdue: {
        int32_t member;
        uint32_t seq;
        if (!r.i32(member) || !r.u32(seq) || !r.at_end()) break;
        // Only of what it sent; whether the member holds it back, this host sees for itself.
        if (seq <= c->last_seq) note_overdue(c->peer, member, seq);
        return;
    }
    // A ping needs no action: read_from has already noted the time its bytes came in, which is
    // what shows the peer is alive.
    case f_ping:
        if (r.at_end()) return;
        break;
    case f_leave:
        c->said_leave = true;
        drop(c, "it left");
        return;
    default: break;
    }
    kick(c, "it sent a frame that does not parse");
}

// The member's side of the link. As at the host, return means handled, but here break ends the
// session, since a member has no other source for its state.
void SocketTransport::Impl::on_host_frame(Conn* c, uint8_t type, WireReader& r) {
    switch (type) {
    case f_create_ack: {
        uint32_t seq;
        int32_t result, id;
        if (!r.u32(seq) || !r.i32(result) || !r.i32(id) || !r.at_end()) break;
        if (result == ok) {
            if (id <= 0 || player(id)) break;
            // The host sends back only an id, so the names come from what this machine stored
            // under the request's number. An answer to no known request counts as malformed.
            auto it = create_names.find(seq);
            if (it == create_names.end()) break;
            add_player(PlayerInfo{id, player_type_player, it->second.first, it->second.second}, me);
        }
        create_names.erase(seq);
        // The player is in the table before the result is posted and the waiting thread woken, so
        // the caller finds it there.
        create_done[seq] = {result, id};
        cv.notify_all();
        return;
    }
    case f_player_created: {
        PlayerInfo p;
        int32_t owner;
        if (!r.i32(p.id) || !r.i32(owner) || !r.str(p.short_name, max_name) || !r.str(p.long_name, max_name) ||
            !r.at_end() || p.id <= 0)
            break;
        // A player already known is ignored without complaint, so hearing of one twice announces
        // it once.
        if (player(p.id) || owner == me) return;
        add_player(p, owner, true);
        inbox.push(all_players, all_players, encode_create_player(p, int32_t(players.size())), true);
        return;
    }
    case f_player_destroyed: {
        int32_t id;
        if (!r.i32(id) || !r.at_end()) break;
        if (PlayerRec* p = player(id)) {
            if (p->owner == me) return; // never ours: this machine says when its players go
            // The message must be built before the erase, as p points into the vector.
            inbox.push(all_players, all_players, encode_destroy_player(p->info), true);
            players.erase(players.begin() + (p - players.data()));
        }
        return;
    }
    case f_member_joined: {
        MemberRec m;
        if (!read_member(r, m) || !r.at_end()) break;
        if (m.id != me && members.size() < max_members) add_member(m);
        return;
    }
    case f_member_left: {
        int32_t id;
        uint8_t chose;
        if (!r.i32(id) || !r.u8(chose) || chose > 1 || !r.at_end()) break;
        // Removing the member also prunes kept messages that were waiting for it alone, which can
        // free room for new sends.
        if (id != me) remove_member(id, chose);
        return;
    }
    case f_data:
    case f_chat: {
        int32_t origin;
        uint32_t seq;
        PlayerId from, to;
        std::string text;
        if (!r.i32(origin) || !r.u32(seq) || !r.i32(from) || !r.i32(to)) break;
        if (type == f_chat && (!r.str(text, cfg.max_message) || !r.at_end())) break;
        const PlayerRec* target = player(to);
        const PlayerRec* sender = player(from);
        // This comes before take_message, so a message nobody here can receive is not itself
        // marked as had. A later accepted one with a higher number covers it all the same.
        if (!target || target->owner != me || !sender || sender->owner != origin || origin == me) return;
        // One of the two sizes is zero: 100 bytes of data count as 100 + 0, a chat of 12 bytes as
        // 0 + 12. A message had before stops here and never reaches the inbox twice.
        if (!take_message(origin, seq, r.left() + text.size())) return;
        if (type == f_chat)
            inbox.push(from, to, encode_chat(from, to, text), true);
        else
            inbox.push(from, to, std::vector<uint8_t>(r.here(), r.here() + r.left()), false);
        return;
    }
    case f_ack:
        if (!read_acks(r, [&](int32_t member, uint32_t seq) { on_ack(member, seq); })) break;
        return;
    case f_ping:
        if (r.at_end()) return;
        break;
    case f_migrate: {
        int32_t id;
        if (!r.i32(id) || !r.at_end()) break;
        migrate_to = id;
        c->host_leaving = true; // what is sent from here on waits for the next host
        return;
    }
    case f_kick: session_lost("the host removed this machine"); return;
    case f_rejoin_ack:
        // Valid once per connection; a second one falls through and ends the session. Setting
        // acked also lets claim_overdue send its claims to this host.
        if (!c->acked && r.at_end()) {
            c->acked = true;
            role = Role::member;
            log_line("\nplat::net: rejoined the session at member %d", host_member);
            cv.notify_all();
            return;
        }
        break;
    case f_join_nak:
        if (!c->acked) {
            session_lost("the new host refused this machine");
            return;
        }
        break;
    default: break;
    }
    session_lost("the host sent a frame that does not parse");
}

// The kind is looked up for each frame, so frames that arrive in the same read as an accepted join
// are already handled as a member's.
void SocketTransport::Impl::on_frame(Conn* c, uint8_t type, const uint8_t* body, size_t n) {
    WireReader r(body, n);
    switch (c->kind) {
    case Conn::pending:
        if (type == f_join_req)
            on_join(c, r);
        else if (type == f_rejoin)
            on_rejoin(c, body, n);
        else
            drop(c, "it did not join");
        break;
    case Conn::member: on_member_frame(c, type, r); break;
    case Conn::uplink: on_host_frame(c, type, r); break;
    case Conn::rejoin_wait: drop(c, "it did not wait for the answer"); break;
    }
}

void SocketTransport::Impl::read_from(Conn* c, Clock::time_point now) {
    const Reading got = receive(c, [&](const uint8_t* p, size_t n) {
        c->in.insert(c->in.end(), p, p + n);
        c->last_recv = now;
        // Frames are not taken out of the buffer while a rejoin waits, so without this bound it
        // would grow for as long as the peer kept sending.
        if (c->kind == Conn::rejoin_wait && c->in.size() > cfg.max_queue) {
            drop(c, "it sent too much before it was taken back");
            return false;
        }
        return true;
    });
    if (got == Reading::stopped) return;
    // Whole frames are handled before a closed connection is dropped, so a leave or a last message
    // sent just before the close still counts.
    take_frames(c);
    if (got == Reading::ended || got == Reading::broke) drop(c, "the connection closed");
}

// A frame is a 4-byte little-endian length, a type byte and the body, with the length covering
// type and body. A ping has length 1 and takes 5 bytes; a length of 5 means a 4-byte body and 9
// bytes in all.
void SocketTransport::Impl::take_frames(Conn* c) {
    size_t off = 0;
    // Behind a rejoin held for later come frames that only the new host may take: they wait in
    // the buffer until it is taken back (or refused).
    while (!c->dead && !c->closing && c->kind != Conn::rejoin_wait && c->in.size() - off >= 4) {
        const uint8_t* h = c->in.data() + off;
        uint32_t len = load_le32(h);
        if (len == 0 || len > max_frame()) {
            if (c->kind == Conn::member)
                kick(c, "it sent a frame of a size that is not allowed");
            else if (c->kind == Conn::uplink)
                session_lost("the host sent a frame of a size that is not allowed");
            else
                drop(c, "bad frame");
            break;
        }
        // The rest of this frame has not arrived: it stays in the buffer until the next read.
        if (c->in.size() - off - 4 < len) break;
        on_frame(c, h[4], h + 5, len - 1);
        off += 4 + size_t(len);
    }
    // Handled frames are removed in one go after the loop, not one by one, which would shift the
    // remaining bytes each time. The min keeps the range valid should the buffer have shrunk while
    // a frame was handled.
    if (!c->dead) c->in.erase(c->in.begin(), c->in.begin() + ptrdiff_t(std::min(off, c->in.size())));
}

} // namespace plat::net
