// A stream over a file: sequential reading, appending, seekable reading, or a read/write file
// whose read buffer caches both ways.
#pragma once

#include "music/alStream.h"

class alFileStream : public alStream {
public:
    // Open modes: access in bits 0-1, creation in bits 2-3.
    enum : int {
        MODE_READ = 0,         // read only, sequential
        MODE_APPEND = 1,       // write only at the file's end
        MODE_READSEEK = 2,     // read only, seekable
        MODE_READWRITE = 3,    // read and write, seekable
        CREATE_NONE = 0,       // the file must exist
        CREATE_MISSING = 4,    // create when missing
        CREATE_TRUNCATE = 8,   // create when missing, truncate
        CREATE_EXCLUSIVE = 12, // create, fail when it exists
    };

    alFileStream() = default;
    ~alFileStream() override;

    // Closes what was open and opens `path`; 0, or -1 when the file does not open.
    int open(const char* path, int mode);

    enum : int {
        CONTROL_SETTRUNCATEONCLOSE = 36, // read/write files only; returns the old flag
        CONTROL_TRUNCATEONCLOSE = 37,
    };
    int64_t control(int code, void* pointer, int64_t value) override;

protected:
    int rawclose() override;
    int rawread(void* buffer, int length) override;
    int rawpeek(void* buffer, int length) override;
    int rawwrite(const void* buffer, int length) override;
    int64_t rawseek(int64_t position) override;

private:
    int fd_ = -1;
    int truncateonclose_ = 0;
};
