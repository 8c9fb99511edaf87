#pragma once
#include <cstdint>
#include <vector>
#include "engine/net/net_message_maker.h"
#include "game/game_ballarray.h"
#include "game/game_netmessageid.h"
#include "platform/core/guid.h"

class game_ball;
class game_grid;

// Cells of a grid as its own machine has them: the grid's GUID, an int32 count, then one
// 76-byte record per cell.
class net_message_game_gridspacechanged : public net_message {
public:
    // One cell: fifteen int32 and the owner's GUID (all zero for none).
    struct space {
        int32_t column = 0;
        int32_t row = 0;
        int32_t kind = 0;
        int32_t xoffset = 0;
        int32_t yoffset = 0;
        int32_t explodecountdown = 0;
        int32_t redrawcount = 0;
        int32_t shimmerframe = 0;
        int32_t locked = 0;
        int32_t fallspeed = 0;
        int32_t decoy = 0;
        int32_t fixed = 0;    // 0 or 1
        int32_t reserved = 0; // written as 0, ignored when read
        int32_t powerupcreated = 0;
        int32_t poweruptimer = 0;
        plat::Guid owner;
    };
    static constexpr int headersize = 20;
    static constexpr int spacesize = 76;
    // No grid has more cells; a message never needs more records.
    static constexpr int maxspaces = game_ballarray::maxcolumns * game_ballarray::maxrows;

    plat::Guid grid;
    std::vector<space> spaces;

    // The grid's GUID, and one record more from the cell at (column, row).
    void addspace(const game_grid& source, int column, int row, const game_ball& cell);

    // -1 for more than maxspaces records.
    int serialize(unsigned char*& data, int& length) const override;
    // Replaces the records. -1 unless the count lies in 0..maxspaces and the records fill the
    // rest of the payload exactly.
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_game_gridspacechanged_maker : public net_message_makerfor<net_message_game_gridspacechanged> {
public:
    net_message_game_gridspacechanged_maker() : net_message_makerfor(game_netmessageid_gridspacechanged) {}
};
