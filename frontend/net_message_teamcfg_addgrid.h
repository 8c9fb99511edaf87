#pragma once
#include <cstdint>
#include "engine/net/net_message_maker.h"
#include "frontend/teamcfg_netmessageid.h"
#include "game/game_rules.h"
#include "platform/core/guid.h"

// A grid this computer made, on a team of any computer: its GUID, the team's GUID, then its
// rules as stored.
class net_message_teamcfg_addgrid : public net_message {
public:
    plat::Guid grid;
    plat::Guid team;
    game_rules rules; // the defaults with a fresh random table until filled

    int serialize(unsigned char*& data, int& length) const override;
    // Reads the fields in payload order; a field that does not fit is left as it was, and so
    // are the ones after it. -1 then, or when the rules record is damaged or bytes are left
    // over (the message is dropped).
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_teamcfg_addgrid_maker : public net_message_makerfor<net_message_teamcfg_addgrid> {
public:
    net_message_teamcfg_addgrid_maker() : net_message_makerfor(teamcfg_netmessageid_addgrid) {}
};
