// A stream over bytes held in memory, seekable or not, whose raw operations can be made to
// come short: it stands in for files, sockets and full disks where a test needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/alStream.h"

class alMemoryStream : public alStream {
public:
    alMemoryStream() = default;
    ~alMemoryStream() override;

    // Opens over a copy of `data` with the given alStream flags (FLAG_READ, FLAG_WRITE,
    // FLAG_SEEK, FLAG_RWFILE); the length is `length`, or the data's size when -1.
    // Returns 0, or -1 for a negative size or flags that are neither readable nor writable.
    int open(const void* data, size_t size, int flags, int64_t length = -1);

    std::vector<unsigned char>& data() { return data_; }
    const std::vector<unsigned char>& data() const { return data_; }
    // Where the next raw operation acts.
    size_t rawposition() const { return pos_; }

    // At most this many bytes move in one raw read or write; 0 is no limit.
    void setrawlimits(int readlimit, int writelimit);
    // Raw writes stop once the data reaches this size (a full disk); -1 is no limit.
    void setcapacity(int64_t capacity) { capacity_ = capacity; }

    // The length asked of every raw read and raw write, in order.
    std::vector<int> rawreads;
    std::vector<int> rawwrites;

    // CONTROL_ATEND on a stream that cannot seek: the raw data is used up.
    int64_t control(int code, void* pointer, int64_t value) override;

protected:
    int rawread(void* buffer, int length) override;
    int rawpeek(void* buffer, int length) override;
    int rawwrite(const void* buffer, int length) override;
    int64_t rawseek(int64_t position) override;

private:
    std::vector<unsigned char> data_;
    size_t pos_ = 0;
    int readlimit_ = 0;
    int writelimit_ = 0;
    int64_t capacity_ = -1;
};
