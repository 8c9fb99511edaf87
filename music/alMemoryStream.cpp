/*
 * Backs the raw operations with a byte vector and a position shared by reads, seeks and seekable
 * writes. A raw read is a peek that then moves the position, so the read limit cuts both alike.
 * Requested lengths are logged before the limits apply.
 */
#include "music/alMemoryStream.h"

#include <algorithm>
#include <cstring>

// Closed here because the base destructor can no longer reach this class's raw overrides.
alMemoryStream::~alMemoryStream() { close(); }

int alMemoryStream::open(const void* data, size_t size, int flags, int64_t length) {
    close();
    if (!(flags & (FLAG_READ | FLAG_WRITE)) || (size > 0 && !data)) return -1;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    data_.assign(bytes, bytes + size);
    pos_ = 0;
    // The logs start afresh, while the raw limits and the capacity carry over from before the
    // open.
    rawreads.clear();
    rawwrites.clear();
    alStream::open(flags & (FLAG_READ | FLAG_WRITE | FLAG_SEEK | FLAG_RWFILE), 0, length < 0 ? int64_t(size) : length);
    return 0;
}

void alMemoryStream::setrawlimits(int readlimit, int writelimit) {
    readlimit_ = std::max(0, readlimit);
    writelimit_ = std::max(0, writelimit);
}

int64_t alMemoryStream::control(int code, void* pointer, int64_t value) {
    if (code == CONTROL_ATEND && !(getflags() & FLAG_SEEK)) return pos_ >= data_.size() ? 1 : 0;
    return alStream::control(code, pointer, value);
}

int alMemoryStream::rawread(void* buffer, int length) {
    rawreads.push_back(length);
    int got = rawpeek(buffer, length);
    pos_ += size_t(got);
    return got;
}

int alMemoryStream::rawpeek(void* buffer, int length) {
    if (length <= 0 || pos_ >= data_.size()) return 0;
    size_t n = std::min(size_t(length), data_.size() - pos_);
    if (readlimit_ > 0) n = std::min(n, size_t(readlimit_));
    std::memcpy(buffer, data_.data() + pos_, n);
    return int(n);
}

int alMemoryStream::rawwrite(const void* buffer, int length) {
    rawwrites.push_back(length);
    if (length <= 0) return 0;
    // Without FLAG_SEEK, writes append and leave the position to the reads.
    size_t at = (getflags() & FLAG_SEEK) ? pos_ : data_.size();
    size_t n = size_t(length);
    if (writelimit_ > 0) n = std::min(n, size_t(writelimit_));
    // With a capacity of 10, writing 5 bytes at 8 moves 2, and at 10 none.
    if (capacity_ >= 0) n = at >= size_t(capacity_) ? 0 : std::min(n, size_t(capacity_) - at);
    if (n == 0) return 0;
    if (at + n > data_.size()) data_.resize(at + n);
    std::memcpy(data_.data() + at, buffer, n);
    if (getflags() & FLAG_SEEK) pos_ = at + n;
    return int(n);
}

int64_t alMemoryStream::rawseek(int64_t position) {
    // A position past the end is kept: reads there give 0, and a seekable write fills the gap with
    // zero bytes.
    pos_ = size_t(std::max<int64_t>(0, position));
    return int64_t(pos_);
}
