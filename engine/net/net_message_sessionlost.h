#pragma once

#include "engine/net/net_message.h"

// System message 0x31: the connection to the session was lost.
// The session makes it; the program never sends one.
class net_message_sessionlost : public net_message {
public:
    // System messages are never sent: -1.
    int serialize(unsigned char*& data, int& length) const override;
    int deserialize(const unsigned char* data, int length) override;
};
