#pragma once

#include "engine/uti/uti_string.h"
#include "platform/core/guid.h"

// A session found by a search.
struct net_session {
    plat::Guid m_guid; // the session's instance
    int m_maxplayers = 0;
    int m_currentplayers = 0;
    uti_string m_name;
    uti_string m_password;
    // Hosted by another version of the game: it cannot be joined.
    bool m_otherversion = false;
};
