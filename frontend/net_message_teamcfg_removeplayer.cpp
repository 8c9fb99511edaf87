#include "frontend/net_message_teamcfg_removeplayer.h"
#include "frontend/teamcfg_netfields.h"
#include "frontend/teamcfg_payloadreader.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_teamcfg_removeplayer_maker g_removeplayer_maker;
} // namespace

int net_message_teamcfg_removeplayer::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, player);
    return game_finishpayload(blob, payloadsize, data, length);
}

int net_message_teamcfg_removeplayer::deserialize(const unsigned char* data, int length) {
    teamcfg_payloadreader r(data, length);
    r.readguid(player);
    return r.finish();
}
