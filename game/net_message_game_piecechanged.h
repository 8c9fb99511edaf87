#pragma once
#include <cstdint>
#include <vector>
#include "engine/net/net_message_maker.h"
#include "game/game_ballarray.h"
#include "game/game_netmessageid.h"
#include "platform/core/guid.h"

class game_piece;
class game_player;

// A player's piece, sent by its own machine at every new piece: the player's GUID, the piece's
// width and height (int32), which piece (one byte: 0 the next one, anything else the current
// one), an int32 count, then one (column, row, kind) entry of three int32 per ball.
class net_message_game_piecechanged : public net_message {
public:
    struct entry {
        int32_t column = 0;
        int32_t row = 0;
        int32_t kind = 0;
    };
    static constexpr int headersize = 29;
    static constexpr int entrysize = 12;

    plat::Guid player;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t which = 0;
    std::vector<entry> entries;

    // The player's GUID, the piece's size and which, and one entry for every cell that holds a
    // ball, columns from the left and each column from the top.
    void fill(const game_player& owner, const game_piece& piece, int whichpiece);

    int serialize(unsigned char*& data, int& length) const override;
    // Replaces the entries. -1 unless width and height fit a ball array, the count lies in
    // 0..width x height and the entries fill the rest of the payload exactly.
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_game_piecechanged_maker : public net_message_makerfor<net_message_game_piecechanged> {
public:
    net_message_game_piecechanged_maker() : net_message_makerfor(game_netmessageid_piecechanged) {}
};
