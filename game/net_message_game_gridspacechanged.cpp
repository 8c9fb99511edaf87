/*
 * Carries a batch of cells of one grid as a flat payload. addspace copies cells into records one
 * at a time, serialize writes the header and the records, and deserialize reads them back. The
 * field lists of the two directions must keep the same order and agree with the size constants.
 */
#include "game/net_message_game_gridspacechanged.h"
#include "game/game_ball.h"
#include "game/game_grid.h"
#include "game/game_netfields.h"
#include "game/game_player.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_game_gridspacechanged_maker g_maker;
} // namespace

void net_message_game_gridspacechanged::addspace(const game_grid& source, int column, int row, const game_ball& cell) {
    // Each call overwrites the GUID, so a message can hold the cells of one grid only.
    grid = source.guid;
    space s;
    s.column = column;
    s.row = row;
    s.kind = cell.kind;
    s.xoffset = cell.xoffset;
    s.yoffset = cell.yoffset;
    s.explodecountdown = cell.explodecountdown;
    s.redrawcount = cell.redrawcount;
    s.shimmerframe = cell.shimmerframe;
    s.locked = cell.locked;
    s.fallspeed = cell.fallspeed;
    s.decoy = cell.decoy;
    s.fixed = cell.fixed ? 1 : 0;
    s.powerupcreated = cell.powerupcreated;
    s.poweruptimer = cell.poweruptimer;
    // Without an owner the record keeps its default GUID.
    if (cell.owner) s.owner = cell.owner->guid;
    spaces.push_back(s);
}

int net_message_game_gridspacechanged::serialize(unsigned char*& data, int& length) const {
    // Cleared first, so that the early return leaves no stale pointer or length behind.
    data = nullptr;
    length = 0;
    if (spaces.size() > static_cast<size_t>(maxspaces)) return -1;
    const int n = static_cast<int>(spaces.size());
    uti_byteblob blob;
    game_writeguid(blob, grid);
    blob.writeint(n);
    for (const space& s : spaces) {
        for (int32_t v : {s.column, s.row, s.kind, s.xoffset, s.yoffset, s.explodecountdown, s.redrawcount,
                          s.shimmerframe, s.locked, s.fallspeed, s.decoy, s.fixed, 0, s.powerupcreated, s.poweruptimer})
            blob.writeint(v);
        game_writeguid(blob, s.owner);
    }
    // Two records make 20 + 2 * 76 = 172 bytes.
    return game_finishpayload(blob, headersize + n * spacesize, data, length);
}

int net_message_game_gridspacechanged::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    plat::Guid g;
    int n = -1;
    game_readguid(r, g);
    r.readint(n);
    // The count is checked against the bytes that are there before anything is allocated.
    if (!r.ok() || n < 0 || n > maxspaces || r.remaining() != n * spacesize) return -1;
    // For a count of 2, exactly 152 bytes were left at this point. The records go into a local
    // vector, so a failed read leaves the message as it was.
    std::vector<space> read(static_cast<size_t>(n));
    for (space& s : read) {
        for (int32_t* v :
             {&s.column, &s.row, &s.kind, &s.xoffset, &s.yoffset, &s.explodecountdown, &s.redrawcount, &s.shimmerframe,
              &s.locked, &s.fallspeed, &s.decoy, &s.fixed, &s.reserved, &s.powerupcreated, &s.poweruptimer})
            r.readint(*v);
        // The word has to be read to reach the owner's GUID, but its value is dropped.
        s.reserved = 0;
        game_readguid(r, s.owner);
    }
    if (!r.ok()) return -1;
    grid = g;
    spaces = std::move(read);
    return 0;
}
