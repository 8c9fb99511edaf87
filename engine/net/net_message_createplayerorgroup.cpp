/*
 * Turns a creation notice into a player id, a group flag, a short name and a data block; the
 * second constructor fills all but the data directly.
 */
#include "engine/net/net_message_createplayerorgroup.h"

#include <cstdint>

#include "engine/net/net_payloadreader.h"

net_message_createplayerorgroup::net_message_createplayerorgroup(int playerid, bool isgroup, const uti_string& name)
    : m_name(name), m_isgroup(isgroup), m_playerid(playerid) {}

int net_message_createplayerorgroup::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    return -1;
}

// The layout is the one the transport writes (platform/net/system_messages.h).
int net_message_createplayerorgroup::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    uint32_t type, playertype;
    int current, parent, datasize;
    unsigned char hasname = 0;
    uint32_t flags;
    uti_string name("unknown"), longname;
    r.readuint(type);
    r.readuint(playertype);
    r.readint(m_playerid);
    r.readint(current);
    r.readbyte(hasname);
    // The two strings are present only when this byte is non-zero; reading them regardless would
    // take the parent id for a string length.
    if (hasname) {
        r.readstring(name);
        r.readstring(longname);
    }
    r.readint(parent);
    r.readuint(flags);
    r.readint(datasize);
    r.readblob(m_data, datasize);
    // playertype is used only after this test, since a failed read gives it no dependable value.
    if (!r.ok()) return -1;
    m_isgroup = playertype == 0;
    m_name = name;
    return 0;
}
