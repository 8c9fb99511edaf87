#pragma once

#include "engine/net/net_message.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_string.h"

// System message 0x3: a player or group was created (joined the session).
// The session makes it; the program never sends one.
class net_message_createplayerorgroup : public net_message {
public:
    net_message_createplayerorgroup() = default;
    // A player the network manager lists when it joins a session.
    net_message_createplayerorgroup(int playerid, bool isgroup, const uti_string& name);

    // System messages are never sent: -1.
    int serialize(unsigned char*& data, int& length) const override;
    int deserialize(const unsigned char* data, int length) override;

    // The player data block, copied from the message.
    const uti_byteblob& getdata() const { return m_data; }
    // A copy of the short name, "unknown" when it has none.
    uti_string getname() const { return m_name; }
    // True for a group (player type 0).
    bool isgroup() const { return m_isgroup; }
    int getplayerid() const { return m_playerid; }

private:
    uti_byteblob m_data;
    uti_string m_name;
    bool m_isgroup = false;
    int m_playerid = 0;
};
