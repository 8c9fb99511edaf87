/*
 * Passes on a grid's state: fill copies it from the grid, serialize writes the GUID and then the
 * state, and deserialize reads them in that order.
 */
#include "game/net_message_game_gridstatechanged.h"
#include "game/game_grid.h"
#include "game/game_netfields.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_game_gridstatechanged_maker g_gridstatechanged_maker;
} // namespace

void net_message_game_gridstatechanged::fill(const game_grid& source) {
    grid = source.guid;
    state = source.state;
}

int net_message_game_gridstatechanged::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, grid);
    blob.writeint(state);
    return game_finishpayload(blob, payloadsize, data, length);
}

int net_message_game_gridstatechanged::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    plat::Guid g;
    int s = 0;
    game_readguid(r, g);
    r.readint(s);
    // A payload that is too short or too long stops here, before grid and state are assigned, so
    // both keep their old values.
    if (!r.ok() || r.remaining() != 0) return -1;
    grid = g;
    state = s;
    return 0;
}
