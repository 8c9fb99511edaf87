#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/transport.h"

// What the transport queues for the session's own events. Every system message starts with its
// uint32 type (always below 4096, so it never looks like an own message). Little-endian; a string
// is an int32 length and its bytes; "name" is a u8 presence flag followed, when it is not 0, by
// the short and the long name.
//
//   type   event                       after the type
//   3      player or group created     u32 player type (1 player, 0 group), i32 id,
//                                      i32 current players, name, i32 parent group, u32 flags,
//                                      i32 data size, data
//   5      player or group destroyed   u32 player type, i32 id, name, i32 parent group, u32 flags
//   7      player added to group       i32 group, i32 player
//   0x21   player left group           i32 group, i32 player
//   0x31   session lost                -
//   0x101  this machine is now host    -
//   0x102  player or group data        u32 player type, i32 id, i32 data size, data
//   0x103  player or group name        u32 player type, i32 id, name
//   0x105  group added to group        i32 parent group, i32 group
//   0x106  group left group            i32 parent group, i32 group
//   0x109  chat                        u32 flags, i32 from player, i32 to player, i32 to group,
//                                      text
//
// The transports make only 3, 5, 0x31, 0x101 and 0x109 (the program has no groups and no player
// data); the others have a layout so that a reader can be written and tested for each.
namespace plat::net {

enum : uint32_t {
    sys_create_player_or_group = 0x003,
    sys_destroy_player_or_group = 0x005,
    sys_add_player_to_group = 0x007,
    sys_delete_player_from_group = 0x021,
    sys_session_lost = 0x031,
    sys_host = 0x101,
    sys_set_player_or_group_data = 0x102,
    sys_set_player_or_group_name = 0x103,
    sys_add_group_to_group = 0x105,
    sys_delete_group_from_group = 0x106,
    sys_chat = 0x109,
};

std::vector<uint8_t> encode_create_player(const PlayerInfo& player, int32_t current_players);
std::vector<uint8_t> encode_destroy_player(const PlayerInfo& player);
std::vector<uint8_t> encode_session_lost();
std::vector<uint8_t> encode_host();
std::vector<uint8_t> encode_chat(PlayerId from, PlayerId to, const std::string& text);

} // namespace plat::net
