/*
 * Decodes a chat notice into its sender, its two target fields and its text.
 */
#include "engine/net/net_message_chat.h"

#include <cstdint>

#include "engine/net/net_payloadreader.h"

int net_message_chat::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    return -1;
}

// The layout is the one the transport writes (platform/net/system_messages.h).
int net_message_chat::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    uint32_t type, flags;
    r.readuint(type);
    // Not kept, but dropping this read would shift each later field by four bytes.
    r.readuint(flags);
    r.readint(m_fromplayer);
    r.readint(m_toplayer);
    r.readint(m_togroup);
    r.readstring(m_text);
    return r.ok() ? 0 : -1;
}
