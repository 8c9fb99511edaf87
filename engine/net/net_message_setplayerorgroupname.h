#pragma once

#include "engine/net/net_message.h"
#include "engine/uti/uti_string.h"

// System message 0x103: a player's or group's name changed.
// The session makes it; the program never sends one.
class net_message_setplayerorgroupname : public net_message {
public:
    // System messages are never sent: -1.
    int serialize(unsigned char*& data, int& length) const override;
    int deserialize(const unsigned char* data, int length) override;

    int getplayerid() const { return m_playerid; }
    // A copy of the new short name, "unknown" when it has none.
    uti_string getname() const { return m_name; }
    bool isgroup() const { return m_isgroup; }

private:
    int m_playerid = 0;
    uti_string m_name;
    bool m_isgroup = false;
};
