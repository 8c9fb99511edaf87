#pragma once
#include <cstdint>
#include <vector>

#include "engine/uti/uti_string.h"
#include "platform/core/guid.h"

// A way of connecting (a service provider), as the transport listed it.
struct net_serviceprovider {
    plat::Guid m_guid;
    std::vector<uint8_t> m_connection; // our own copy of the provider's connection bytes
    uti_string m_shortname;
    uti_string m_longname;

    int getsize() const { return static_cast<int>(m_connection.size()); }
};
