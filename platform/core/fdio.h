#pragma once
#include <cstddef>
#include <sys/types.h>

namespace plat {

// Reads up to n bytes from a descriptor, going on after partial reads and interruptions. The
// bytes read (fewer only at the end of the file or after an error), or -1 when nothing could be
// read because the first read failed.
ssize_t read_full(int fd, void* buffer, size_t n);

// Writes all n bytes, going on after partial writes and interruptions. n, or -1 on failure.
ssize_t write_full(int fd, const void* buffer, size_t n);

} // namespace plat
