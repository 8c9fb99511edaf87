#pragma once

#include "engine/net/net_message.h"

// System message 0x106: a group was removed from a group.
// The session makes it; the program never sends one.
class net_message_deletegroupfromgroup : public net_message {
public:
    // System messages are never sent: -1.
    int serialize(unsigned char*& data, int& length) const override;
    int deserialize(const unsigned char* data, int length) override;

    int getgroupid() const { return m_groupid; }
    int getparentid() const { return m_parentid; }

private:
    int m_groupid = 0;
    int m_parentid = 0;
};
