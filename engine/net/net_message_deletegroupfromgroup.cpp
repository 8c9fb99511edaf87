/*
 * Decodes the notice that takes a group out of its parent, the parent's id coming first.
 */
#include "engine/net/net_message_deletegroupfromgroup.h"

#include <cstdint>

#include "engine/net/net_payloadreader.h"

int net_message_deletegroupfromgroup::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    return -1;
}

// The layout is the one the transport writes (platform/net/system_messages.h).
int net_message_deletegroupfromgroup::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    uint32_t type;
    r.readuint(type);
    r.readint(m_parentid);
    r.readint(m_groupid);
    // On -1 m_parentid may already be set, so the message must not be used.
    return r.ok() ? 0 : -1;
}
