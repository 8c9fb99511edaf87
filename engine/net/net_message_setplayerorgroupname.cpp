/*
 * Decodes a rename of a player or group, keeping the short name only.
 */
#include "engine/net/net_message_setplayerorgroupname.h"

#include <cstdint>

#include "engine/net/net_payloadreader.h"

int net_message_setplayerorgroupname::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    return -1;
}

// The layout is the one the transport writes (platform/net/system_messages.h).
int net_message_setplayerorgroupname::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    uint32_t type, playertype;
    unsigned char hasname = 0;
    // This default remains when the message carries no names.
    uti_string name("unknown"), longname;
    r.readuint(type);
    r.readuint(playertype);
    r.readint(m_playerid);
    r.readbyte(hasname);
    if (hasname) {
        r.readstring(name);
        // The long name is discarded, yet a truncated one still fails the whole message.
        r.readstring(longname);
    }
    // m_name and m_isgroup keep their old values when the payload is incomplete.
    if (!r.ok()) return -1;
    m_isgroup = playertype == 0;
    m_name = name;
    return 0;
}
