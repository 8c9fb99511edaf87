/*
 * Carries one powerup purchase between machines. fill takes the buyer's GUID from the player and
 * the rest from its arguments, and serialize and deserialize handle the six fields in one shared
 * order.
 */
#include "game/net_message_game_powerupused.h"
#include "game/game_netfields.h"
#include "game/game_player.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_game_powerupused_maker g_powerupused_maker;
} // namespace

void net_message_game_powerupused::fill(const game_player& buyer, const plat::Guid& targetgrid, int powerupkind,
                                        int where, int atcolumn, int seconds) {
    player = buyer.guid;
    kind = powerupkind;
    target = targetgrid;
    placement = where;
    column = atcolumn;
    timer = seconds;
}

int net_message_game_powerupused::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, player);
    blob.writeint(kind);
    game_writeguid(blob, target);
    blob.writeint(placement);
    blob.writeint(column);
    blob.writeint(timer);
    // The two GUIDs take 16 bytes each and the four integers 4 each, which gives the 48 of
    // payloadsize.
    return game_finishpayload(blob, payloadsize, data, length);
}

int net_message_game_powerupused::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    // A scratch message takes the values, so that a payload of the wrong length leaves this one
    // untouched. A new field has to be added to the reads and to the copies below.
    net_message_game_powerupused m;
    game_readguid(r, m.player);
    r.readint(m.kind);
    game_readguid(r, m.target);
    r.readint(m.placement);
    r.readint(m.column);
    r.readint(m.timer);
    if (!r.ok() || r.remaining() != 0) return -1;
    player = m.player;
    kind = m.kind;
    target = m.target;
    placement = m.placement;
    column = m.column;
    timer = m.timer;
    return 0;
}
