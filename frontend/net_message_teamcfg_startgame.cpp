#include "frontend/net_message_teamcfg_startgame.h"
#include "frontend/teamcfg_netfields.h"
#include "frontend/teamcfg_payloadreader.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_teamcfg_startgame_maker g_startgame_maker;
} // namespace

int net_message_teamcfg_startgame::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    blob.writeint(msleft);
    return game_finishpayload(blob, payloadsize, data, length);
}

int net_message_teamcfg_startgame::deserialize(const unsigned char* data, int length) {
    teamcfg_payloadreader r(data, length);
    r.readint(msleft);
    return r.finish();
}
