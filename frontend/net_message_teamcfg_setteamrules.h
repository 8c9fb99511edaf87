#pragma once
#include <cstdint>
#include "engine/net/net_message_maker.h"
#include "frontend/teamcfg_netmessageid.h"
#include "game/game_rules.h"
#include "platform/core/guid.h"

class game_team;

// New rules for every grid of a team, from the team's computer: the team's GUID, then the
// rules as stored.
class net_message_teamcfg_setteamrules : public net_message {
public:
    plat::Guid team;
    game_rules rules; // the defaults with a fresh random table until filled

    // The team's GUID, and a copy of its first grid's rules when it has a grid (otherwise the
    // rules stay as they are).
    void setfromteam(const game_team& team);

    int serialize(unsigned char*& data, int& length) const override;
    // Reads the fields in payload order; a field that does not fit is left as it was, and so
    // are the ones after it. -1 then, or when the rules record is damaged or bytes are left
    // over (the message is dropped).
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_teamcfg_setteamrules_maker : public net_message_makerfor<net_message_teamcfg_setteamrules> {
public:
    net_message_teamcfg_setteamrules_maker() : net_message_makerfor(teamcfg_netmessageid_setteamrules) {}
};
