#pragma once

#include "engine/net/net_message.h"
#include "engine/uti/uti_string.h"

// System message 0x5: a player or group was destroyed (left the session, or its computer went).
// The session makes it; the program never sends one.
class net_message_destroyplayerorgroup : public net_message {
public:
    // System messages are never sent: -1.
    int serialize(unsigned char*& data, int& length) const override;
    int deserialize(const unsigned char* data, int length) override;

    int getplayerid() const { return m_playerid; }
    bool isgroup() const { return m_isgroup; }
    // A copy of the short name, "unknown" when it has none.
    uti_string getname() const { return m_name; }

private:
    int m_playerid = 0;
    bool m_isgroup = false;
    uti_string m_name;
};
