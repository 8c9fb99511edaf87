#pragma once
#include <cstdint>

#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_string.h"
#include "platform/net/wire_reader.h"

// Reads the fields of a received payload, checking each against the bytes left. The first field
// that does not fit fails the reader, and every read after it fails too, so a reader can read
// all fields and test ok() once. The engine's types over the transport's one bounded reader.
class net_payloadreader {
public:
    net_payloadreader(const unsigned char* data, int length);

    bool ok() const { return m_reader.ok(); }
    int remaining() const { return static_cast<int>(m_reader.left()); }

    bool readint(int& v);
    bool readuint(uint32_t& v);
    bool readbyte(unsigned char& v);
    // An int32 length and that many bytes; a negative length or one past the end fails. The
    // text ends at its first zero byte, as every stored string does.
    bool readstring(uti_string& s);
    // count bytes into the blob (replacing its contents).
    bool readblob(uti_byteblob& blob, int count);
    bool readbytes(void* out, int count);

private:
    // The next count bytes, or null (failing the reader) when they are not all there.
    const unsigned char* take(int count);

    plat::net::WireReader m_reader;
};
