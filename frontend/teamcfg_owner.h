#pragma once
#include <cstdint>
#include "platform/core/guid.h"

// The teams, grids and players of a network game are named by GUIDs whose first four bytes hold
// the network player id of the computer that made them (the rest is random). Every computer can
// so tell whose an object is, also when the host passes the whole configuration on to a computer
// that joins later, and a computer can make objects only in its own name.
inline plat::Guid teamcfg_makeguid(int32_t owner) {
    plat::Guid g = plat::create_guid();
    g.Data1 = static_cast<uint32_t>(owner);
    return g;
}

inline int32_t teamcfg_ownerof(const plat::Guid& guid) { return static_cast<int32_t>(guid.Data1); }
