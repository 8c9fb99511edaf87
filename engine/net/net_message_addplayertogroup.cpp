/*
 * Decodes the notice that puts a player in a group, with the group's id ahead of the player's.
 */
#include "engine/net/net_message_addplayertogroup.h"

#include <cstdint>

#include "engine/net/net_payloadreader.h"

int net_message_addplayertogroup::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    return -1;
}

// The layout is the one the transport writes (platform/net/system_messages.h).
int net_message_addplayertogroup::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    uint32_t type;
    // The id is still in the buffer, so it must be consumed first.
    r.readuint(type);
    r.readint(m_groupid);
    r.readint(m_playerid);
    return r.ok() ? 0 : -1;
}
