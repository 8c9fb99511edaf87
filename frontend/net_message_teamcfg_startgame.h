#pragma once
#include <cstdint>
#include "engine/net/net_message_maker.h"
#include "frontend/teamcfg_netmessageid.h"

// The host's start countdown: the milliseconds left, int32 (4 bytes).
class net_message_teamcfg_startgame : public net_message {
public:
    static constexpr int payloadsize = 4;

    int32_t msleft = 0;

    int serialize(unsigned char*& data, int& length) const override;
    // Reads the fields in payload order; a field that does not fit is left as it was, and so
    // are the ones after it. -1 then, or unless the payload is exactly 4 bytes.
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_teamcfg_startgame_maker : public net_message_makerfor<net_message_teamcfg_startgame> {
public:
    net_message_teamcfg_startgame_maker() : net_message_makerfor(teamcfg_netmessageid_startgame) {}
};
