#pragma once
#include <cstdint>
#include "engine/net/net_message_maker.h"
#include "frontend/teamcfg_netmessageid.h"
#include "platform/core/guid.h"

// A player its computer took out of the configuration: its GUID (16 bytes).
class net_message_teamcfg_removeplayer : public net_message {
public:
    static constexpr int payloadsize = 16;

    plat::Guid player;

    int serialize(unsigned char*& data, int& length) const override;
    // Reads the fields in payload order; a field that does not fit is left as it was, and so
    // are the ones after it. -1 then, or unless the payload is exactly 16 bytes.
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_teamcfg_removeplayer_maker : public net_message_makerfor<net_message_teamcfg_removeplayer> {
public:
    net_message_teamcfg_removeplayer_maker() : net_message_makerfor(teamcfg_netmessageid_removeplayer) {}
};
