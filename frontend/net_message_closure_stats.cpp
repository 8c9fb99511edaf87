#include "frontend/net_message_closure_stats.h"
#include "frontend/teamcfg_netfields.h"
#include "frontend/teamcfg_payloadreader.h"
#include "game/game_player.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_closure_stats_maker g_maker;
} // namespace

void net_message_closure_stats::fill(const game_player& source, const uti_string& portrait) {
    player = source.guid;
    result.copy(source.result);
    portraitfile = portrait;
}

int net_message_closure_stats::serialize(unsigned char*& data, int& length) const {
    uti_byteblob blob;
    game_writeguid(blob, player);
    if (result.save(blob) < 0) return -1;
    blob.writestring(portraitfile);
    return teamcfg_finishpayload(blob, data, length);
}

int net_message_closure_stats::deserialize(const unsigned char* data, int length) {
    teamcfg_payloadreader r(data, length);
    r.readguid(player);
    r.readresult(result);
    r.readtext(portraitfile);
    if (r.finish() < 0) return -1;
    // The record's own texts are as bounded as the names.
    for (const uti_string* s : {&result.date, &result.gamename, &result.gamecomment})
        if (s->getlength() > teamcfg_payloadreader::maxtext) return -1;
    return 0;
}
