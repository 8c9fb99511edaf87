#pragma once
#include "engine/net/net_message_maker.h"
#include "engine/uti/uti_string.h"
#include "frontend/teamcfg_netmessageid.h"
#include "game/game_gameresult.h"
#include "platform/core/guid.h"

class game_player;

// One player's final statistics after a network game, from the player's own computer: the
// player's GUID, the result record as stored (without its scenario name), then the portrait
// sprite file named in the player's player file, as a string.
class net_message_closure_stats : public net_message {
public:
    plat::Guid player;
    game_gameresult result; // reset (today, all counts 0) until filled
    uti_string portraitfile;

    // The player's GUID and a copy of its result; the portrait file comes from its player file.
    void fill(const game_player& source, const uti_string& portrait);

    int serialize(unsigned char*& data, int& length) const override;
    // Reads the fields in payload order; a field that does not fit is left as it was, and so
    // are the ones after it. -1 then, or when a text is longer than any name or bytes are left
    // over (the message is dropped).
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_closure_stats_maker : public net_message_makerfor<net_message_closure_stats> {
public:
    net_message_closure_stats_maker() : net_message_makerfor(teamcfg_netmessageid_closurestats) {}
};
