#pragma once
#include <cstdint>

#include "engine/uti/uti_string.h"
#include "platform/core/byte_order.h"

// Output byte stream, in the encoding of fio_reader. write() returns a negative value on
// failure, anything else on success.
class fio_writer {
public:
    // 0, or -1 when the stream reported a failure.
    virtual int writestring(const uti_string& s) { return s.write(*this); }
    // The result of write().
    virtual int writeint(int v) {
        unsigned char b[4];
        plat::store_le32(b, static_cast<uint32_t>(v));
        return write(b, 4);
    }
    virtual int write(const void* buffer, int length) = 0;

protected:
    // Never deleted through this interface.
    ~fio_writer() = default;
};
