#pragma once
#include <cstdint>
#include "engine/net/net_message_maker.h"
#include "frontend/teamcfg_netmessageid.h"
#include "platform/core/guid.h"

// A team's or a grid's ready flag, from its computer. 20 bytes: the GUID, then ready as int32
// (1 ready, 0 not).
class net_message_teamcfg_setready : public net_message {
public:
    static constexpr int payloadsize = 20;

    plat::Guid object; // a team or a grid
    int32_t ready = 0;

    // The flag as received: its lowest byte.
    bool isready() const { return (ready & 0xff) != 0; }

    int serialize(unsigned char*& data, int& length) const override;
    // Reads the fields in payload order; a field that does not fit is left as it was, and so
    // are the ones after it. -1 then, or unless the payload is exactly 20 bytes.
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_teamcfg_setready_maker : public net_message_makerfor<net_message_teamcfg_setready> {
public:
    net_message_teamcfg_setready_maker() : net_message_makerfor(teamcfg_netmessageid_setready) {}
};
