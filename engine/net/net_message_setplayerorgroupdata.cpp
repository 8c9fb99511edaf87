/*
 * Decodes a change to the data block of a player or group, whose size arrives just ahead of its
 * bytes.
 */
#include "engine/net/net_message_setplayerorgroupdata.h"

#include <cstdint>

#include "engine/net/net_payloadreader.h"

int net_message_setplayerorgroupdata::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    return -1;
}

// The layout is the one the transport writes (platform/net/system_messages.h).
int net_message_setplayerorgroupdata::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    uint32_t type, playertype;
    int size;
    r.readuint(type);
    r.readuint(playertype);
    r.readint(m_playerid);
    r.readint(size);
    r.readblob(m_data, size);
    // On failure m_playerid may already have changed, while m_isgroup is set only from a complete
    // payload.
    if (!r.ok()) return -1;
    m_isgroup = playertype == 0;
    return 0;
}
