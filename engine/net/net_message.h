#pragma once

#include "engine/uti/uti_string.h"

// The base of everything that travels between the computers of a network game. Messages are
// owned by whoever holds them (the incoming queue, then the state that takes them) and deleted
// through this type.
class net_message {
public:
    net_message() = default;
    net_message(const net_message&) = default;
    net_message& operator=(const net_message&) = default;
    virtual ~net_message();

    // The payload, in a buffer from malloc that the caller frees (null when length is 0).
    // 0 or positive, or negative on failure. The base makes nothing.
    virtual int serialize(unsigned char*& data, int& length) const;
    // Fills the message from a received payload: 0, or negative when it does not parse (the
    // message is then dropped). The base reads nothing.
    virtual int deserialize(const unsigned char* data, int length);

    // The players that sent and received it, set by the network manager on arrival.
    int getfrom() const { return m_from; }
    int getto() const { return m_to; }
    void setfrom(int id) { m_from = id; }
    void setto(int id) { m_to = id; }

    // The readable name of the message's class ("net_message_chat"), for the log.
    uti_string getclassname() const;

private:
    int m_from = 0;
    int m_to = 0;
};
