#include "frontend/net_message_teamcfg_addteam.h"
#include "frontend/teamcfg_netfields.h"
#include "frontend/teamcfg_payloadreader.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_teamcfg_addteam_maker g_addteam_maker;
} // namespace

int net_message_teamcfg_addteam::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, team);
    blob.writestring(name);
    blob.writestring(skinfile);
    return teamcfg_finishpayload(blob, data, length);
}

int net_message_teamcfg_addteam::deserialize(const unsigned char* data, int length) {
    teamcfg_payloadreader r(data, length);
    r.readguid(team);
    r.readtext(name);
    r.readtext(skinfile);
    return r.finish();
}
