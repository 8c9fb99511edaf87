/*
 * Decodes the notice that puts one group inside another; the parent's id comes first.
 */
#include "engine/net/net_message_addgrouptogroup.h"

#include <cstdint>

#include "engine/net/net_payloadreader.h"

int net_message_addgrouptogroup::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    return -1;
}

// The layout is the one the transport writes (platform/net/system_messages.h).
int net_message_addgrouptogroup::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    uint32_t type;
    // Read only to step past the id, which constructmessage leaves in place below 4096.
    r.readuint(type);
    r.readint(m_parentid);
    r.readint(m_groupid);
    return r.ok() ? 0 : -1;
}
