/*
 * Turns session events into the byte messages that a machine queues for itself. Each encoder fills
 * a fresh vector through a WireWriter that holds a reference to it, so the order of the calls is
 * the layout a reader must follow.
 */
#include "platform/net/system_messages.h"

#include "platform/net/wire_writer.h"

namespace plat::net {

namespace {

// The leading 1 says that names follow, even when both are empty: an empty one is still written,
// as a zero length.
void write_name(WireWriter& w, const PlayerInfo& p) {
    w.u8(1);
    w.str(p.short_name);
    w.str(p.long_name);
}

} // namespace

std::vector<uint8_t> encode_create_player(const PlayerInfo& player, int32_t current_players) {
    std::vector<uint8_t> out;
    WireWriter w(out);
    w.u32(sys_create_player_or_group);
    w.u32(uint32_t(player.type));
    w.i32(player.id);
    w.i32(current_players);
    write_name(w, player);
    w.i32(0); // parent group
    w.u32(0); // flags
    w.i32(0); // no player data
    return out;
}

std::vector<uint8_t> encode_destroy_player(const PlayerInfo& player) {
    std::vector<uint8_t> out;
    WireWriter w(out);
    w.u32(sys_destroy_player_or_group);
    w.u32(uint32_t(player.type));
    w.i32(player.id);
    write_name(w, player);
    // Parent group and flags end this message; unlike a creation it carries no data size.
    w.i32(0);
    w.u32(0);
    return out;
}

std::vector<uint8_t> encode_session_lost() {
    std::vector<uint8_t> out;
    WireWriter(out).u32(sys_session_lost);
    return out;
}

std::vector<uint8_t> encode_host() {
    std::vector<uint8_t> out;
    WireWriter(out).u32(sys_host);
    return out;
}

std::vector<uint8_t> encode_chat(PlayerId from, PlayerId to, const std::string& text) {
    std::vector<uint8_t> out;
    WireWriter w(out);
    w.u32(sys_chat);
    w.u32(0);
    w.i32(from);
    w.i32(to);
    w.i32(0);
    w.str(text);
    return out;
}

} // namespace plat::net
