#include "frontend/net_message_teamcfg_removeteam.h"
#include "frontend/teamcfg_netfields.h"
#include "frontend/teamcfg_payloadreader.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_teamcfg_removeteam_maker g_removeteam_maker;
} // namespace

int net_message_teamcfg_removeteam::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, team);
    return game_finishpayload(blob, payloadsize, data, length);
}

int net_message_teamcfg_removeteam::deserialize(const unsigned char* data, int length) {
    teamcfg_payloadreader r(data, length);
    r.readguid(team);
    return r.finish();
}
