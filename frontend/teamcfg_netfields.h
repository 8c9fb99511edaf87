#pragma once
#include "engine/uti/uti_byteblob.h"
#include "game/game_netfields.h"

// A finished payload of a length that depends on its texts and records, in a buffer from
// malloc; 0, or -1 when the blob ran out of memory on the way (it is then empty) or the copy
// cannot be made.
inline int teamcfg_finishpayload(const uti_byteblob& blob, unsigned char*& data, int& length) {
    data = nullptr;
    length = 0;
    if (blob.getsize() <= 0) return -1;
    return blob.getdata(data, length) == 0 ? 0 : -1;
}
