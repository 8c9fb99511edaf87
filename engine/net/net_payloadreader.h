#pragma once
#include <cstdint>

#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_string.h"

// Reads the fields of a received payload, checking each against the bytes left. The first field
// that does not fit fails the reader, and every read after it fails too, so a reader can read
// all fields and test ok() once.
class net_payloadreader {
public:
    net_payloadreader(const unsigned char* data, int length);

    bool ok() const { return m_ok; }
    int remaining() const { return m_ok ? m_length - m_pos : 0; }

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
    bool take(int n);

    const unsigned char* m_data;
    int m_length;
    int m_pos = 0;
    bool m_ok;
};
