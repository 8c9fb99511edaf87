#pragma once

#include "engine/net/net_message.h"
#include "engine/uti/uti_string.h"

// System message 0x109: a chat text.
// The session makes it; the program never sends one.
class net_message_chat : public net_message {
public:
    // System messages are never sent: -1.
    int serialize(unsigned char*& data, int& length) const override;
    int deserialize(const unsigned char* data, int length) override;

    // The chatting player.
    int getfromplayer() const { return m_fromplayer; }
    int gettoplayer() const { return m_toplayer; }
    int gettogroup() const { return m_togroup; }
    const uti_string& gettext() const { return m_text; }

private:
    int m_fromplayer = 0;
    int m_toplayer = 0;
    int m_togroup = 0;
    uti_string m_text;
};
