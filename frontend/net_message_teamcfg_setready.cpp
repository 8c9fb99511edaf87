#include "frontend/net_message_teamcfg_setready.h"
#include "frontend/teamcfg_netfields.h"
#include "frontend/teamcfg_payloadreader.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_teamcfg_setready_maker g_setready_maker;
} // namespace

int net_message_teamcfg_setready::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, object);
    blob.writeint(ready);
    return game_finishpayload(blob, payloadsize, data, length);
}

int net_message_teamcfg_setready::deserialize(const unsigned char* data, int length) {
    teamcfg_payloadreader r(data, length);
    r.readguid(object);
    r.readint(ready);
    return r.finish();
}
