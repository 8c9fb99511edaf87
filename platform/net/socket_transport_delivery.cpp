#include "platform/net/socket_transport_impl.h"

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"

// Guaranteed delivery whoever hosts: messages numbered per sending member, kept by their sender
// until the members they went to acknowledge them, sent again to a new host, and dropped by a
// receiver that has had them already.

namespace plat::net {

void SocketTransport::Impl::destinations(PlayerId to, std::vector<int32_t>& out) {
    out.clear();
    if (to != all_players) {
        if (const PlayerRec* p = player(to); p && p->owner != me) out.push_back(p->owner);
        return;
    }
    for (const MemberRec& m : members)
        if (m.id != me && first_player_of(m.id)) out.push_back(m.id);
}

int SocketTransport::Impl::send_kept(PlayerId from, PlayerId to, bool chat, const uint8_t* p, size_t n) {
    destinations(to, dests);
    if (dests.empty()) return ok; // nobody else to reach
    const size_t cost = n + kept_overhead;
    if ((!kept.empty() && kept_bytes + cost > most_kept()) || last_seq == UINT32_MAX) {
        if (!refusing) {
            // Numbers run out only after 4 billion messages, with nothing kept perhaps.
            const std::vector<int32_t> waiting = kept.empty() ? std::vector<int32_t>() : pending(kept.front());
            log_line("\nplat::net: a message of %zu bytes was not sent: %zu bytes of this machine's messages are not "
                     "yet acknowledged, the oldest by member %d, which no host has removed yet",
                     n, kept_bytes, waiting.empty() ? 0 : waiting.front());
            refusing = true;
        }
        return err_send_too_big;
    }
    refusing = false;
    const Kept& k = keep(chat, from, to, p, n, dests);
    if (role == Role::host) {
        const std::span<const int32_t> only = k.members();
        route(me, k.seq, from, to, chat, p, n, &only);
    } else if (Conn* up = uplink(); up && !up->host_leaving) {
        queue(up, kept_frame(k));
    }
    // Otherwise it goes to the next host with everything else still kept.
    if (kept_bytes > max_kept()) claim_overdue();
    return ok;
}

void SocketTransport::Impl::forget_holdbacks() {
    claimed.clear();
    lags.clear();
    overdue.clear();
}

void SocketTransport::Impl::claim_overdue() {
    if (kept.empty() || kept_bytes <= max_kept()) return;
    Conn* up = role == Role::host ? nullptr : uplink();
    // A member's host hears it once that host has taken this machine back; a claim on its way to a
    // host that is going is made again to the next.
    if (role != Role::host && (!up || !up->acked || up->host_leaving)) return;
    const Kept& oldest = kept.front();
    for (int32_t m : pending(oldest)) {
        auto [it, fresh] = claimed.try_emplace(m, oldest.seq);
        if (!fresh && it->second == oldest.seq) continue;
        it->second = oldest.seq;
        log_line("\nplat::net: member %d holds back %zu bytes of this machine's messages, past the bound of %zu: it "
                 "has not acknowledged message %u",
                 m, kept_bytes, max_kept(), oldest.seq);
        if (role == Role::host) {
            note_overdue(me, m, oldest.seq);
        } else {
            FrameBuilder f(f_overdue);
            f.w().i32(m);
            f.w().u32(oldest.seq);
            queue(up, f.done());
        }
    }
}

void SocketTransport::Impl::note_routed(int32_t origin, int32_t member, uint32_t seq) {
    Lag& l = lags[{origin, member}];
    if (l.acked >= l.routed) l.since = now(); // it lacks one from here on
    l.routed = std::max(l.routed, seq);
}

void SocketTransport::Impl::note_acked(int32_t origin, int32_t member, uint32_t seq) {
    Lag& l = lags[{origin, member}];
    if (seq <= l.acked) return;
    l.acked = seq;
    l.since = now();
}

void SocketTransport::Impl::note_overdue(int32_t origin, int32_t member, uint32_t seq) {
    if (member == me || member == origin || !member_rec(member) || !member_rec(origin)) return;
    uint32_t& s = overdue[{origin, member}];
    s = std::max(s, seq);
}

void SocketTransport::Impl::remove_overdue(Clock::time_point t) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (auto it = overdue.begin(); it != overdue.end();) {
        const auto [origin, member] = it->first;
        const auto l = lags.find(it->first);
        // Said of a message this host never passed it, or one it has: nothing it holds back.
        if (!member_rec(member) || !member_rec(origin) || l == lags.end() || l->second.acked >= it->second ||
            l->second.routed < it->second) {
            it = overdue.erase(it);
            continue;
        }
        if (t - l->second.since >= milliseconds(cfg.keepalive_ms)) out.push_back(it->first);
        ++it;
    }
    for (const auto& [origin, member] : out) {
        if (!member_rec(member)) continue;
        log_line("\nplat::net: member %d removed: it acknowledged nothing of member %d's for %u ms while that member "
                 "kept more than its bound for it",
                 member, origin, cfg.keepalive_ms);
        if (Conn* c = conn_of(member)) {
            kick(c, "it held back what it was sent");
        } else {
            member_left(member, false);
        }
    }
}

const SocketTransport::Impl::Kept& SocketTransport::Impl::keep(bool chat, PlayerId from, PlayerId to, const uint8_t* p,
                                                               size_t n, std::span<const int32_t> members) {
    if (kept_blocks.empty() || kept_block_used + n > kept_blocks.back().size()) {
        std::vector<uint8_t> block = std::move(kept_spare);
        kept_spare = {};
        if (block.size() < std::max(n, kept_block)) block = std::vector<uint8_t>(std::max(n, kept_block));
        kept_blocks.push_back(std::move(block));
        kept_block_used = 0;
    }
    uint8_t* at = kept_blocks.back().data() + kept_block_used;
    if (n) std::memcpy(at, p, n);
    kept_block_used += n;
    Kept k{++last_seq,
           chat,
           from,
           to,
           std::span<const uint8_t>(at, n),
           kept_first_block + kept_blocks.size() - 1,
           uint32_t(members.size()),
           {},
           {}};
    if (members.size() <= std::size(k.few))
        std::copy(members.begin(), members.end(), k.few);
    else
        k.more.assign(members.begin(), members.end());
    kept_bytes += n + kept_overhead;
    kept.push_back(std::move(k));
    return kept.back();
}

void SocketTransport::Impl::drop_oldest() {
    kept_bytes -= kept.front().bytes.size() + kept_overhead;
    kept.pop_front();
    // A block goes once no message in it is kept; one of the usual size is kept for the next.
    const size_t first_needed = kept.empty() ? kept_first_block + kept_blocks.size() : kept.front().block;
    while (kept_first_block < first_needed && !kept_blocks.empty()) {
        if (kept_blocks.size() == 1) kept_block_used = 0;
        if (kept_blocks.front().size() == kept_block && kept_spare.empty()) kept_spare = std::move(kept_blocks.front());
        kept_blocks.pop_front();
        ++kept_first_block;
    }
}

void SocketTransport::Impl::clear_kept() {
    kept.clear();
    kept_first_block += kept_blocks.size();
    kept_blocks.clear();
    kept_block_used = 0;
    kept_bytes = 0;
}

std::vector<uint8_t> SocketTransport::Impl::kept_frame(const Kept& k) {
    FrameBuilder f(k.chat ? f_chat : f_data);
    f.w().u32(k.seq);
    f.w().i32(k.from);
    f.w().i32(k.to);
    if (k.chat) f.w().i32(int32_t(k.bytes.size()));
    f.w().bytes(k.bytes.data(), k.bytes.size());
    return f.done();
}

std::vector<uint8_t> SocketTransport::Impl::resend_frame(const Kept& k, const std::vector<int32_t>& to_members) {
    FrameBuilder f(f_resend);
    f.w().u32(k.seq);
    f.w().u8(k.chat ? 1 : 0);
    f.w().i32(k.from);
    f.w().i32(k.to);
    f.w().u32(uint32_t(to_members.size()));
    for (int32_t m : to_members) f.w().i32(m);
    f.w().bytes(k.bytes.data(), k.bytes.size());
    return f.done();
}

bool SocketTransport::Impl::lacks(int32_t member, const Kept& k) {
    if (!member_rec(member)) return false;
    const auto it = acked.find(member);
    return it == acked.end() || it->second < k.seq;
}

std::vector<int32_t> SocketTransport::Impl::pending(const Kept& k) {
    std::vector<int32_t> left;
    for (int32_t m : k.members())
        if (lacks(m, k)) left.push_back(m);
    return left;
}

bool SocketTransport::Impl::delivered(const Kept& k) {
    const std::span<const int32_t> to = k.members();
    return std::none_of(to.begin(), to.end(), [&](int32_t m) { return lacks(m, k); });
}

bool SocketTransport::Impl::take_message(int32_t origin, uint32_t seq, size_t size) {
    uint32_t& h = had[origin];
    const bool fresh = seq > h;
    acks_due[origin][me] = std::max(h, seq);
    if (!fresh) {
        // A message had twice was sent again because its acknowledgement was lost: say so again.
        owed_now = true;
        return false;
    }
    h = seq;
    if (!owed_count++) owed_by = Clock::now() + ack_delay;
    owed_bytes += size;
    return true;
}

void SocketTransport::Impl::on_ack(int32_t member, uint32_t seq) {
    // Only what was sent can be acknowledged, and only by a member of the session.
    if (seq > last_seq || member == me || !member_rec(member)) return;
    if (role == Role::host) note_acked(me, member, seq);
    uint32_t& a = acked[member];
    if (seq <= a) return;
    a = seq;
    prune();
}

void SocketTransport::Impl::prune() {
    const size_t before = kept.size();
    while (!kept.empty() && delivered(kept.front())) drop_oldest();
    if (kept.size() != before) cv.notify_all();
}

void SocketTransport::Impl::remove_member(int32_t id, bool chose) {
    members.erase(std::remove_if(members.begin(), members.end(), [&](const MemberRec& m) { return m.id == id; }),
                  members.end());
    // What it had not acknowledged may never have reached it: said here, and by the close.
    const auto a = acked.find(id);
    const uint32_t had_up_to = a == acked.end() ? 0 : a->second;
    size_t count = 0, bytes = 0;
    for (const Kept& k : kept) {
        const std::span<const int32_t> to = k.members();
        if (k.seq <= had_up_to || std::find(to.begin(), to.end(), id) == to.end()) continue;
        ++count;
        bytes += k.bytes.size();
    }
    if (count) {
        log_line("\nplat::net: %zu messages for member %d (%zu bytes) are not known to have arrived: it left the "
                 "session first.",
                 count, id, bytes);
        if (!chose) lost_undelivered = true;
    }
    acked.erase(id);
    had.erase(id);
    acks_due.erase(id);
    for (auto& [origin, by] : acks_due) by.erase(id);
    claimed.erase(id);
    std::erase_if(lags, [&](const auto& l) { return l.first.first == id || l.first.second == id; });
    std::erase_if(overdue, [&](const auto& o) { return o.first.first == id || o.first.second == id; });
    prune();
}

void SocketTransport::Impl::send_acks(bool now) {
    if (acks_due.empty()) return;
    if (!now && !owed_now && owed_count < ack_every && owed_bytes < ack_bytes && Clock::now() < owed_by) return;
    owed_count = owed_bytes = 0;
    owed_now = false;
    std::map<int32_t, std::map<int32_t, uint32_t>> due;
    due.swap(acks_due);
    if (role == Role::host) {
        // Each sending member hears who has its messages (the host's own are acknowledged as they
        // come); one that is not connected now hears again when what it sends again is had again.
        for (auto& [origin, by] : due)
            if (Conn* c = conn_of(origin); c && !by.empty()) queue(c, ack_frame(by));
        return;
    }
    // Nothing goes behind a member's leave.
    Conn* up = uplink();
    if (!up || stopping) return;
    std::vector<std::pair<int32_t, uint32_t>> mine;
    for (auto& [origin, by] : due)
        if (auto it = by.find(me); it != by.end()) mine.emplace_back(origin, it->second);
    if (!mine.empty()) queue(up, ack_frame(mine));
}

int SocketTransport::Impl::await_leave() {
    std::unique_lock<std::mutex> lock(mu);
    // What the wait is for is looked at afresh as the role changes on the way: a member that
    // became host while it waited has taken on those still coming back, and waits for them.
    auto settled = [&] {
        switch (role) {
        case Role::idle: return true;
        case Role::host: return expected.empty();
        default: return kept.empty() || acks_given_up;
        }
    };
    if (settled()) return ok;
    awaiting_acks = true;
    acks_given_up = false;
    kept_seen = SIZE_MAX;
    poke();
    cv.wait(lock, settled);
    awaiting_acks = false;
    if (role == Role::idle || role == Role::host || !acks_given_up || kept.empty()) return ok;
    std::map<int32_t, size_t> waiting;
    for (const Kept& k : kept)
        for (int32_t m : pending(k)) ++waiting[m];
    for (auto [m, count] : waiting)
        log_line("\nplat::net: closing, %zu messages for member %d are not known to have arrived: nothing was "
                 "acknowledged for %u ms.",
                 count, m, cfg.drop_after_ms);
    return err_timeout;
}

} // namespace plat::net
