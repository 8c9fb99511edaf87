/*
 * Carries a player's score: fill takes it from the player's result, serialize writes it after the
 * GUID, and deserialize reads the two back in that order.
 */
#include "game/net_message_game_scorechanged.h"
#include "game/game_netfields.h"
#include "game/game_player.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_game_scorechanged_maker g_scorechanged_maker;
} // namespace

void net_message_game_scorechanged::fill(const game_player& source) {
    player = source.guid;
    score = source.result.score;
}

int net_message_game_scorechanged::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, player);
    blob.writeint(score);
    return game_finishpayload(blob, payloadsize, data, length);
}

int net_message_game_scorechanged::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    plat::Guid g;
    int s = 0;
    game_readguid(r, g);
    r.readint(s);
    // Bytes left over fail just as missing ones do, and player and score are assigned only after
    // this test.
    if (!r.ok() || r.remaining() != 0) return -1;
    player = g;
    score = s;
    return 0;
}
