/*
 * Implements the raw operations of alStream on a POSIX file descriptor. open turns the mode into
 * open(2) flags and stream flags, measures the file and then starts the base stream; reads and
 * writes loop until the request is met, the file ends or an error occurs. fd_ is -1 while closed,
 * and the raw operations then do nothing and return 0.
 */
#include "music/alFileStream.h"

#include "platform/core/file_open.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

alFileStream::~alFileStream() { close(); }

int alFileStream::open(const char* path, int mode) {
    close();
    if (!path || !*path) return -1;
    // The two halves of the mode are independent: 6 is 2 + 4, so seekable reading that creates a
    // missing file.
    int access = mode & 3;
    int creation = mode & 12;
    int oflags = O_CLOEXEC | O_NOCTTY;
    int sflags = 0;
    switch (access) {
    case MODE_READ:
        oflags |= O_RDONLY;
        sflags = FLAG_READ;
        break;
    case MODE_APPEND:
        oflags |= O_WRONLY | O_APPEND;
        sflags = FLAG_WRITE;
        break;
    case MODE_READSEEK:
        oflags |= O_RDONLY;
        sflags = FLAG_READ | FLAG_SEEK;
        break;
    default:
        oflags |= O_RDWR;
        sflags = FLAG_READ | FLAG_WRITE | FLAG_SEEK | FLAG_RWFILE;
        break;
    }
    if (creation == CREATE_MISSING)
        oflags |= O_CREAT;
    else if (creation == CREATE_TRUNCATE)
        oflags |= O_CREAT | O_TRUNC;
    else if (creation == CREATE_EXCLUSIVE)
        oflags |= O_CREAT | O_EXCL;

    // A track read is a file: a pipe, a folder or a device under its name is refused at once.
    // What is written may go anywhere this user may write (/dev/null, a pipe).
    const bool writes = (sflags & FLAG_WRITE) != 0;
    const int fd = writes ? plat::open_output(path, oflags) : plat::open_regular(path, oflags);
    if (fd < 0) return -1;
    int64_t length = 0;
    // The size is found by seeking to the end and back. Appending skips this and starts with
    // length 0; a target that cannot seek makes lseek return -1 and also keeps 0.
    if (access != MODE_APPEND) {
        off_t end = lseek(fd, 0, SEEK_END);
        if (end > 0) length = end;
        lseek(fd, 0, SEEK_SET);
    }
    fd_ = fd;
    truncateonclose_ = 0;
    alStream::open(sflags, 0, length);
    return 0;
}

int alFileStream::rawclose() {
    int r = alStream::rawclose();
    if (fd_ >= 0) {
        // The cut is made at the stream's position and needs the descriptor, so it comes before
        // the close.
        if (truncateonclose_ && ftruncate(fd_, off_t(position_)) != 0) r = -1;
        if (::close(fd_) != 0 && errno != EINTR) r = -1;
    }
    fd_ = -1;
    truncateonclose_ = 0;
    return r;
}

int alFileStream::rawread(void* buffer, int length) {
    if (fd_ < 0 || length <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    int done = 0;
    while (done < length) {
        ssize_t r = ::read(fd_, out + done, size_t(length - done));
        // An interrupted call is repeated. An end or error after some bytes still returns the
        // bytes already gathered.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += int(r);
    }
    return done;
}

int alFileStream::rawpeek(void* buffer, int length) {
    int got = rawread(buffer, length);
    // Steps back by what was really read, which near the end can be less than was asked for.
    if (got > 0) lseek(fd_, -off_t(got), SEEK_CUR);
    return got;
}

int alFileStream::rawwrite(const void* buffer, int length) {
    if (fd_ < 0 || length <= 0) return 0;
    const char* in = static_cast<const char*>(buffer);
    int done = 0;
    while (done < length) {
        ssize_t r = ::write(fd_, in + done, size_t(length - done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += int(r);
    }
    return done;
}

int64_t alFileStream::rawseek(int64_t position) {
    if (fd_ < 0) return 0;
    off_t r = lseek(fd_, off_t(position < 0 ? 0 : position), SEEK_SET);
    // When the seek fails, the unchanged file position is returned, so the caller learns where the
    // file really stands.
    if (r < 0) r = lseek(fd_, 0, SEEK_CUR);
    return r < 0 ? 0 : int64_t(r);
}

int64_t alFileStream::control(int code, void* pointer, int64_t value) {
    if (code == CONTROL_SETTRUNCATEONCLOSE) {
        int old = truncateonclose_;
        // The flag stays 0 unless the stream was opened for reading and writing.
        truncateonclose_ = ((getflags() & FLAG_RWFILE) && value != 0) ? 1 : 0;
        return old;
    }
    if (code == CONTROL_TRUNCATEONCLOSE) return truncateonclose_;
    return alStream::control(code, pointer, value);
}
