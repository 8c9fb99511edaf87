#include "frontend/net_message_teamcfg_removegrid.h"
#include "frontend/teamcfg_netfields.h"
#include "frontend/teamcfg_payloadreader.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_teamcfg_removegrid_maker g_removegrid_maker;
} // namespace

int net_message_teamcfg_removegrid::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, grid);
    return game_finishpayload(blob, payloadsize, data, length);
}

int net_message_teamcfg_removegrid::deserialize(const unsigned char* data, int length) {
    teamcfg_payloadreader r(data, length);
    r.readguid(grid);
    return r.finish();
}
