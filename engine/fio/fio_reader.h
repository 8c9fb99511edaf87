#pragma once
#include <cstdint>

#include "engine/uti/uti_string.h"
#include "platform/core/byte_order.h"

// Why a stored record that atend finds followed by more bytes is damaged, for people.
inline constexpr const char* fio_morefollows = "more follows its end";

// Input byte stream. Integers are int32 little-endian; strings are an int32 length and the
// characters. read() returns the number of bytes read (0 at the end, negative on an error); a
// reader may return fewer than asked before the end. A short read leaves an integer unchanged.
class fio_reader {
public:
    // 0, or -1 when the length could not be read or is negative (the string is then empty).
    virtual int readstring(uti_string& s) { return s.read(*this); }
    // 0, or -1 when fewer than 4 bytes could be read (v is then unchanged).
    virtual int readint(int& v) {
        unsigned char b[4];
        int got = 0;
        while (got < 4) {
            int r = read(b + got, 4 - got);
            if (r <= 0) break;
            got += r;
        }
        if (got != 4) return -1;
        v = static_cast<int>(plat::load_le32(b));
        return 0;
    }
    virtual int read(void* buffer, int length) = 0;
    // True when nothing follows the position: where a stored record ends, more is damage
    // (fio_morefollows). A reader that cannot tell otherwise reads a byte to see.
    virtual bool atend() {
        char more = 0;
        return read(&more, 1) <= 0;
    }
    // whence 0 = from the start, 1 = from the current position, 2 = from the end (each reader
    // has its own rule for the end); returns the new position.
    virtual int seek(int offset, int whence) = 0;

protected:
    // Never deleted through this interface.
    ~fio_reader() = default;
};
