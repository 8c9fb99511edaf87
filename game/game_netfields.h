#pragma once
#include <cstdint>
#include "engine/net/net_payloadreader.h"
#include "engine/uti/uti_byteblob.h"
#include "platform/core/guid.h"

// The field kinds of the in-game payloads that the byte blob and the payload reader do not
// have: a GUID as its 16 stored bytes.
inline void game_writeguid(uti_byteblob& blob, const plat::Guid& guid) {
    uint8_t bytes[plat::Guid::size];
    guid.to_bytes(bytes);
    blob.writebytes(bytes, static_cast<int>(plat::Guid::size));
}

inline bool game_readguid(net_payloadreader& reader, plat::Guid& guid) {
    uint8_t bytes[plat::Guid::size];
    if (!reader.readbytes(bytes, static_cast<int>(plat::Guid::size))) return false;
    guid = plat::Guid::from_bytes(bytes);
    return true;
}

// The finished payload of the expected size in a buffer from malloc; 0, or -1 when the blob
// ran out of memory on the way or the copy cannot be made.
inline int game_finishpayload(const uti_byteblob& blob, int expected, unsigned char*& data, int& length) {
    data = nullptr;
    length = 0;
    if (blob.getsize() != expected) return -1;
    return blob.getdata(data, length) == 0 ? 0 : -1;
}
