/*
 * Passes reads, writes and seeks on to a runtime file handle, which the destructor closes unless
 * it is attached.
 */
#include "engine/fio/fio_diskserializer.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

#include "platform/core/fdio.h"

fio_diskserializer::~fio_diskserializer() {
    if (m_handle != -1 && !m_attached) ::close(m_handle);
}

int fio_diskserializer::write(const void* buffer, int length) {
    // Also keeps a negative length from becoming a huge size_t.
    if (length <= 0) return 0;
    return static_cast<int>(plat::write_full(m_handle, buffer, static_cast<size_t>(length)));
}

int fio_diskserializer::read(void* buffer, int length) {
    if (length <= 0) return 0;
    return static_cast<int>(plat::read_full(m_handle, buffer, static_cast<size_t>(length)));
}

int fio_diskserializer::seek(int offset, int whence) {
    int how;
    switch (whence) {
    case 0: how = SEEK_SET; break;
    case 1: how = SEEK_CUR; break;
    case 2: how = SEEK_END; break;
    default: errno = EINVAL; return -1;
    }
    off_t r = ::lseek(m_handle, offset, how);
    // The result has to fit an int; the handle has already moved by then.
    if (r > INT_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    return static_cast<int>(r);
}

int fio_diskserializer::close() {
    if (m_handle == -1) return -1;
    int r = ::close(m_handle);
    // Cleared even if closing failed, so the destructor cannot close a number that is in use
    // again.
    m_handle = -1;
    return r;
}
