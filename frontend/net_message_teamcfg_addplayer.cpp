#include "frontend/net_message_teamcfg_addplayer.h"
#include "frontend/teamcfg_netfields.h"
#include "frontend/teamcfg_payloadreader.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_teamcfg_addplayer_maker g_addplayer_maker;
} // namespace

int net_message_teamcfg_addplayer::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, player);
    game_writeguid(blob, grid);
    blob.writestring(name);
    return teamcfg_finishpayload(blob, data, length);
}

int net_message_teamcfg_addplayer::deserialize(const unsigned char* data, int length) {
    teamcfg_payloadreader r(data, length);
    r.readguid(player);
    r.readguid(grid);
    r.readtext(name);
    return r.finish();
}
