#include "engine/net/net_message_host.h"

#include <cstdint>

#include "engine/net/net_payloadreader.h"

int net_message_host::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    return -1;
}

// The layout is the one the transport writes (platform/net/system_messages.h).
int net_message_host::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    uint32_t type;
    return r.readuint(type) ? 0 : -1;
}
