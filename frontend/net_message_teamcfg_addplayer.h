#pragma once
#include <cstdint>
#include "engine/net/net_message_maker.h"
#include "engine/uti/uti_string.h"
#include "frontend/teamcfg_netmessageid.h"
#include "platform/core/guid.h"

// A player this computer made, on a grid of any computer: its GUID, the grid's GUID, then its
// name as a string.
class net_message_teamcfg_addplayer : public net_message {
public:
    plat::Guid player;
    plat::Guid grid;
    uti_string name;

    int serialize(unsigned char*& data, int& length) const override;
    // Reads the fields in payload order; a field that does not fit is left as it was, and so
    // are the ones after it. -1 then, or when a text is longer than any name or bytes are
    // left over (the message is dropped).
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_teamcfg_addplayer_maker : public net_message_makerfor<net_message_teamcfg_addplayer> {
public:
    net_message_teamcfg_addplayer_maker() : net_message_makerfor(teamcfg_netmessageid_addplayer) {}
};
