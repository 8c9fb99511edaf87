#pragma once

#include "engine/uti/uti_string.h"

class net_message_createplayerorgroup;

// A player of the session as the network manager lists it.
struct net_player {
    int m_id = 0; // the session's player id, the same on every computer
    uti_string m_shortname;
    uti_string m_longname;
    bool m_local = false;

    // From a create-player message: its id, both names its short name, not local.
    void setfrommessage(const net_message_createplayerorgroup& message);
};
