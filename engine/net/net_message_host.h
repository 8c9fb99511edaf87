#pragma once

#include "engine/net/net_message.h"

// System message 0x101: this computer became the session's host.
// The session makes it; the program never sends one.
class net_message_host : public net_message {
public:
    // System messages are never sent: -1.
    int serialize(unsigned char*& data, int& length) const override;
    int deserialize(const unsigned char* data, int length) override;
};
