/*
 * Moves whole buffers through a descriptor: both loops keep a running total, start the next call
 * just past the bytes already moved, and retry when a signal interrupts the call.
 */
#include "platform/core/fdio.h"

#include <cerrno>
#include <unistd.h>

namespace plat {

ssize_t read_full(int fd, void* buffer, size_t n) {
    size_t total = 0;
    while (total < n) {
        ssize_t r = ::read(fd, static_cast<char*>(buffer) + total, n - total);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return total > 0 ? static_cast<ssize_t>(total) : -1;
        if (r == 0) break;
        total += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(total);
}

ssize_t write_full(int fd, const void* buffer, size_t n) {
    size_t total = 0;
    while (total < n) {
        ssize_t r = ::write(fd, static_cast<const char*>(buffer) + total, n - total);
        if (r < 0 && errno == EINTR) continue;
        // Chunks written earlier stay written, though the -1 does not tell how many.
        if (r <= 0) return -1;
        total += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(total);
}

} // namespace plat
