// What the decoder needs of the stream it reads its bit stream from.
#pragma once

#include <cstdint>

class alMpxSource {
public:
    virtual ~alMpxSource() = default;
    virtual int read(void* buffer, int length) = 0;
    virtual int peek(void* buffer, int length) = 0;
    virtual bool seekable() = 0;
    virtual int64_t seek(int64_t position) = 0;
    virtual int64_t position() = 0;
    virtual int64_t length() = 0;
    // True when nothing more can be read.
    virtual bool ended() = 0;
};
