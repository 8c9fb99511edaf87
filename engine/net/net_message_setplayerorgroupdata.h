#pragma once

#include "engine/net/net_message.h"
#include "engine/uti/uti_byteblob.h"

// System message 0x102: a player's or group's data changed.
// The session makes it; the program never sends one.
class net_message_setplayerorgroupdata : public net_message {
public:
    // System messages are never sent: -1.
    int serialize(unsigned char*& data, int& length) const override;
    int deserialize(const unsigned char* data, int length) override;

    // The new data, copied from the message.
    const uti_byteblob& getdata() const { return m_data; }
    int getplayerid() const { return m_playerid; }
    bool isgroup() const { return m_isgroup; }

private:
    uti_byteblob m_data;
    int m_playerid = 0;
    bool m_isgroup = false;
};
