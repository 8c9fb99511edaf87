#include "frontend/net_message_teamcfg_setteamrules.h"
#include "frontend/teamcfg_netfields.h"
#include "frontend/teamcfg_payloadreader.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_teamcfg_setteamrules_maker g_setteamrules_maker;
} // namespace

int net_message_teamcfg_setteamrules::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, team);
    rules.save(blob);
    return teamcfg_finishpayload(blob, data, length);
}

int net_message_teamcfg_setteamrules::deserialize(const unsigned char* data, int length) {
    teamcfg_payloadreader r(data, length);
    r.readguid(team);
    r.readrules(rules);
    return r.finish();
}
